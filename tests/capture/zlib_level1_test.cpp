// The frames' deflate writes, byte for byte, what zlib writes at level 1 (deflateInit(1) and one
// deflate(Z_FINISH) call): on inputs built to reach each of its rules, and on frames of the
// show. A few streams are pinned by size and CRC as well, so that they stay the same where the
// zlib at hand is not one known to write these bytes.
#include "tools/common/zlib_level1.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/machine.h"
#include "show/program.h"
#include "tests/support/null_frontend.h"
#include "tools/common/frame_image.h"

namespace tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The zlib whose level-1 streams these are: 1.2.13 (and its patch releases). Elsewhere only the
// pinned streams are checked.
constexpr bool kZlibWritesTheseBytes = ZLIB_VERNUM >= 0x12d0 && ZLIB_VERNUM < 0x12e0;

Bytes Zlib(const Bytes& in) {
  z_stream stream{};
  EXPECT_EQ(deflateInit(&stream, 1), Z_OK);
  Bytes out(compressBound(static_cast<uLong>(in.size())));
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Bytes Ours(const Bytes& in) {
  Bytes out;
  EXPECT_TRUE(ZlibLevel1(in.data(), in.size(), out)) << in.size() << " bytes";
  return out;
}

Bytes Inflate(const Bytes& packed, std::size_t size) {
  Bytes out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, packed.data(), static_cast<uLong>(packed.size())),
            Z_OK);
  out.resize(length);
  return out;
}

std::uint32_t Crc(const Bytes& bytes) {
  return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes Random(std::size_t size, unsigned seed, int alphabet = 256) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(random() % alphabet);
  return out;
}

// Bytes in which no three-byte string comes twice (a de Bruijn sequence over 41 values), so
// every byte is a literal: `size` symbols exactly.
Bytes Unmatched(std::size_t size) {
  constexpr int k = 41;
  Bytes out;
  std::vector<int> a(4 * k, 0);
  std::function<void(int, int)> build = [&](int t, int p) {
    if (out.size() >= size) return;
    if (t > 3) {
      if (3 % p == 0) {
        for (int j = 1; j <= p && out.size() < size; ++j)
          out.push_back(static_cast<std::uint8_t>(a[j]));
      }
      return;
    }
    a[t] = a[t - p];
    build(t + 1, p);
    for (int j = a[t - p] + 1; j < k; ++j) {
      a[t] = j;
      build(t + 1, t);
    }
  };
  build(1, 1);
  return out;
}

// `text` at `at` in unmatched bytes (whose values are all below 41).
Bytes Plant(Bytes base, std::size_t at, const Bytes& text) {
  std::copy(text.begin(), text.end(), base.begin() + static_cast<std::ptrdiff_t>(at));
  return base;
}

const Bytes kNine = {200, 201, 202, 203, 204, 205, 206, 207, 208};
const Bytes kNineOther = {200, 201, 202, 99, 99, 99, 99, 99, 99};  // the same first three

struct Case {
  const char* name;
  Bytes input;
};

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {7}},
      {"two bytes", {7, 7}},
      {"three bytes", {7, 7, 7}},
      {"four equal bytes: a match of three", {7, 7, 7, 7}},
      {"all zeros", Bytes(64200, 0)},
      {"random bytes: stored blocks", Random(40000, 1)},
      {"random bytes of a few values", Random(30000, 2, 5)},
      // 16,383 symbols close a block; one more, or an empty last block, after.
      {"one symbol short of a block", Unmatched(16382)},
      {"exactly one block, then an empty last one", Unmatched(16383)},
      {"one symbol into the second block", Unmatched(16384)},
      {"exactly three blocks", Unmatched(3 * 16383)},
      {"the largest input taken", Random(kLevel1LargestInput, 3, 16)},
  };
  // Runs just short of, at, and past the longest match (258).
  for (int run : {257, 258, 259, 600}) {
    Bytes b = Unmatched(2000);
    std::fill(b.begin() + 500, b.begin() + 500 + run, 250);
    cases.push_back({"a run reaching the longest match", b});
  }
  // The hash keeps only the low 5 bits of a string's first byte: strings that start with the
  // same byte but for its top 3 bits share a chain, and only the 4 latest links are followed.
  for (int colliders : {3, 4, 5}) {
    Bytes b = Unmatched(3000);
    b = Plant(b, 100, kNine);
    for (int i = 0; i < colliders; ++i) {
      Bytes other = kNine;
      other[0] = static_cast<std::uint8_t>(kNine[0] ^ (0x20 * (i + 1)));
      b = Plant(b, 200 + 20 * static_cast<std::size_t>(i), other);
    }
    b = Plant(b, 2000, kNine);
    cases.push_back({"colliding hashes and the four-link chain", b});
  }
  // The chain's head may lie 32,506 bytes back, no link behind it may; position 0 never
  // matches.
  for (std::size_t distance : {32505u, 32506u, 32507u}) {
    cases.push_back({"a head at the farthest distance",
                     Plant(Plant(Unmatched(40000), 1000, kNine), 1000 + distance, kNine)});
    cases.push_back({"a link at the farthest distance",
                     Plant(Plant(Plant(Unmatched(40000), 1000, kNine), 20000, kNineOther),
                           1000 + distance, kNine)});
  }
  cases.push_back({"a match with position 0", Plant(Plant(Unmatched(5000), 0, kNine), 100, kNine)});
  cases.push_back({"a match with position 1", Plant(Plant(Unmatched(5000), 1, kNine), 100, kNine)});
  // Every kind of block in turn: text-like, then noise, then runs.
  Bytes mixed = Random(20000, 4, 3);
  const Bytes noise = Random(20000, 5);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  mixed.insert(mixed.end(), 20000, 9);
  cases.push_back({"stored, fixed and dynamic blocks in one stream", mixed});
  return cases;
}

TEST(ZlibLevel1, WritesWhatZlibWritesAtLevel1) {
  if (!kZlibWritesTheseBytes)
    GTEST_SKIP() << "zlib " ZLIB_VERSION
                    " is not one known to write "
                    "zlib 1.2.13's level-1 bytes";
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.input.size()) + " bytes");
    const Bytes ours = Ours(c.input);
    EXPECT_EQ(ours, Zlib(c.input));
    EXPECT_EQ(Inflate(ours, c.input.size()), c.input);
  }
}

// Streams fixed once and for all, whatever the zlib at hand: a header and an empty block, the
// block boundaries, and matches at the window's edge.
TEST(ZlibLevel1, PinnedStreams) {
  EXPECT_EQ(Ours({}), (Bytes{0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  const std::vector<Case> cases = Cases();
  for (const auto& [index, size, crc] :
       {std::tuple{5, 303u, 0x05ce4381u}, std::tuple{9, 10258u, 0x02500c30u},
        std::tuple{17, 1696u, 0x4b668b26u}, std::tuple{21, 24867u, 0x64509b0du},
        std::tuple{28, 27767u, 0xc950dbfbu}}) {
    SCOPED_TRACE(cases[index].name);
    const Bytes ours = Ours(cases[index].input);
    EXPECT_EQ(ours.size(), size);
    EXPECT_EQ(Crc(ours), crc);
  }
}

// Larger inputs would slide zlib's window: they are left to zlib.
TEST(ZlibLevel1, LeavesInputsThatWouldSlideTheWindowToZlib) {
  const Bytes in(kLevel1LargestInput + 1, 5);
  Bytes out = {1, 2};
  EXPECT_FALSE(ZlibLevel1(in.data(), in.size(), out));
  EXPECT_EQ(out, (Bytes{1, 2}));
}

TEST(ZlibLevel1, Adler32IsZlibs) {
  for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 5552u, 5553u, 100000u}) {
    const Bytes in = Random(size, static_cast<unsigned>(size), 256);
    const Bytes ones(size, 0xff);  // the largest sums
    EXPECT_EQ(Adler32(in.data(), in.size()), adler32(1, in.data(), static_cast<uInt>(in.size())))
        << size;
    EXPECT_EQ(Adler32(ones.data(), ones.size()),
              adler32(1, ones.data(), static_cast<uInt>(ones.size())))
        << size;
  }
}

// A frame every 500 of the whole show, as the PNG's image data holds them (each row after its
// filter byte).
TEST(ZlibLevel1, FramesOfTheShowAreZlibs) {
  if (!kZlibWritesTheseBytes)
    GTEST_SKIP() << "zlib " ZLIB_VERSION
                    " is not one known to write "
                    "zlib 1.2.13's level-1 bytes";
  std::vector<Bytes> rows;
  std::vector<std::int64_t> indices;
  test_support::NullFrontend frontend;
  frontend.keepAudio = false;
  frontend.onFrame = [&](const platform::ScannedFrame& frame) {
    if (frame.index % 500 != 0 || frame.mode != platform::kGraphicsMode) return;
    const IndexedImage image = FrameImage(frame);
    Bytes raw;
    UnfilteredRows(image.pixels.data(), image.width, image.height, raw);
    rows.push_back(std::move(raw));
    indices.push_back(frame.index);
  };
  platform::Machine pc;
  pc.SetFrontend(&frontend);
  pc.Run(show::RunIntro);
  ASSERT_GE(rows.size(), 20u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Ours(rows[i]), Zlib(rows[i])) << "frame " << indices[i];
  }
}

}  // namespace
}  // namespace tools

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
#include <utility>
#include <vector>

#include "tests/support/show_frame_rows.h"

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

// The first distance of each of the distance codes 0..16 (code 16: 257..384), and the first
// length of each of the length codes 5..20 (symbols 262..277).
constexpr std::size_t kFirstDistance[18] = {1,  2,  3,  4,  5,  7,   9,   13,  17,
                                            25, 33, 49, 65, 97, 129, 193, 257, 385};
constexpr std::size_t kFirstLength[16] = {8,  9,  10, 11, 13, 15, 17, 19,
                                          23, 27, 31, 35, 43, 51, 59, 67};

// `counts[i]` times each i, in a shuffled order (the same with every standard library).
std::vector<std::size_t> Shuffled(const std::vector<std::size_t>& counts, std::mt19937& random) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < counts.size(); ++i) out.insert(out.end(), counts[i], i);
  for (std::size_t i = out.size() - 1; i > 0; --i) std::swap(out[i], out[random() % (i + 1)]);
  return out;
}

// One block whose two trees would both be 16 deep, one more than deflate allows, so that the
// longest codes of each must be cut to 15 bits: Fibonacci counts, the rarest at the bottom of
// the tree. Distance codes 0..16 are used 1, 1, 2, 3, 5, ..., 1,597 times; the end of the block
// once, then the length codes 20 down to 5 1, 2, 3, ..., 987 and 1,598 times (one more, as
// many lengths as distances), beside literals of only 32 values (each about 270 times, heavy
// enough to leave the chain of rare codes whole). Random literals, then units of two (more
// where the distance wanted reaches back into them) and a copy of the length wanted (8 bytes
// or more, which the matcher takes at the first candidate) from an earlier literal's position
// at a distance of the code wanted, each source copied once so that it is still the latest
// position entered with its hash. A single stray match would put a leaf beside the rarest codes
// and halve the tree's depth: no two literals' positions start the same three bytes, and no
// copy runs on past its length.
Bytes DeepTrees() {
  std::mt19937 random(12);
  std::vector<std::size_t> fibonacci = {1, 1};
  while (fibonacci.size() < 17) fibonacci.push_back(fibonacci.back() + fibonacci.end()[-2]);
  const std::vector<std::size_t> codes = Shuffled(fibonacci, random);
  std::vector<std::size_t> lengthCounts(fibonacci.rbegin(), fibonacci.rend() - 1);
  ++lengthCounts[0];  // as many copies as distances
  const std::vector<std::size_t> lengths = Shuffled(lengthCounts, random);
  const auto literal = [&] { return static_cast<std::uint8_t>(random() % 32); };
  Bytes out;
  std::vector<bool> seen(1 << 24);  // the three bytes at a literal's position, as a number
  const auto string = [&](std::size_t at) {
    return std::size_t{out[at]} << 16 | std::size_t{out[at + 1]} << 8 | out[at + 2];
  };
  std::vector<std::size_t> sources;  // literals' positions not copied from yet
  constexpr std::size_t kPrefix = 400;
  for (std::size_t at = 0; at < kPrefix; ++at) {
    sources.push_back(at);
    do {
      out.resize(at);
      out.push_back(literal());
    } while (at >= 2 && seen[string(at - 2)]);
    if (at >= 2) seen[string(at - 2)] = true;
  }
  std::size_t runOn = 0;  // the byte after the last copy's source, which the next must not be
  for (std::size_t unit = 0; unit < codes.size(); ++unit) {
    const std::size_t code = codes[unit], length = kFirstLength[lengths[unit]];
    const std::size_t first = out.size();
    // Two literals, or more where the distance wanted reaches back into them.
    std::size_t literals = 0, from = 0;
    for (bool found = false; !found;) {
      sources.push_back(first + literals++);
      const auto source = std::find_if(sources.begin(), sources.end(), [&](std::size_t at) {
        const std::size_t distance = first + literals - at;
        return distance >= kFirstDistance[code] && distance < kFirstDistance[code + 1];
      });
      if (literals < 2 || source == sources.end()) continue;
      from = *source;
      sources.erase(source);
      found = true;
    }
    // The strings at this unit's literals (and at the prefix's last two) new and distinct.
    const std::size_t checkFrom = first == kPrefix ? first - 2 : first;
    std::vector<std::size_t> strings;
    do {
      out.resize(first);
      for (std::size_t i = 0; i < literals; ++i) out.push_back(literal());
      for (std::size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
      strings.clear();
      for (std::size_t at = checkFrom; at < first + literals; ++at) strings.push_back(string(at));
      std::sort(strings.begin(), strings.end());
    } while ((first > kPrefix && out[first] == out[runOn]) ||
             std::adjacent_find(strings.begin(), strings.end()) != strings.end() ||
             std::any_of(strings.begin(), strings.end(), [&](std::size_t s) { return seen[s]; }));
    for (std::size_t s : strings) seen[s] = true;
    runOn = from + length;
  }
  return out;
}

// Each byte value i `counts[i]` times, in a shuffled order: a block of literals (bar a chance
// match or two) with these frequencies, for the ties of the tree's heap.
Bytes WithCounts(const std::vector<std::size_t>& counts, unsigned seed) {
  std::mt19937 random(seed);
  const std::vector<std::size_t> values = Shuffled(counts, random);
  return Bytes(values.begin(), values.end());
}

// Frequency vectors full of ties: between leaves, and between leaves and inner nodes as frequent
// but deeper, which sort after them; by value i.
std::vector<std::pair<const char*, std::vector<std::size_t>>> TiedCounts() {
  std::vector<std::pair<const char*, std::vector<std::size_t>>> out = {
      {"every byte value equally often", std::vector<std::size_t>(256, 40)},
      {"three byte values equally often", {600, 600, 600}},
  };
  std::vector<std::size_t> pairs(256), powers(256), steps(256), mixed(256);
  for (std::size_t i = 0; i < 256; ++i) {
    pairs[i] = i / 2 + 1;
    powers[i] = std::size_t{1} << (i % 8);
    steps[i] = i < 128 ? 1 : i < 192 ? 2 : i < 224 ? 4 : 8;  // each step the sum of the last two
    mixed[i] = i % 3 == 0 ? 0 : (i * 37 % 5) + 1;
  }
  out.push_back({"byte values in pairs equally often", pairs});
  out.push_back({"byte values at the powers of two, each eight times over", powers});
  out.push_back({"pairs of leaves as frequent as the leaves after them", steps});
  out.push_back({"five frequencies, a third of the values unused", mixed});
  return out;
}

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
  cases.push_back({"both trees cut to 15 bits", DeepTrees()});
  // Links of the same length, the first of them taken: two of five bytes, and two of eight or
  // more behind a head of three. Each string planted after a byte of its own, so that no match
  // starts before it.
  const auto led = [](std::uint8_t lead, const Bytes& text) {
    Bytes out = {lead};
    out.insert(out.end(), text.begin(), text.end());
    return out;
  };
  const Bytes kFiveOf = {200, 201, 202, 203, 204, 99};
  const Bytes kFiveOfOther = {200, 201, 202, 203, 204, 98};
  cases.push_back(
      {"the first of two links equally long",
       Plant(Plant(Plant(Unmatched(3000), 99, led(210, kFiveOf)), 199, led(211, kFiveOfOther)),
             1999, led(212, kNine))});
  cases.push_back(
      {"the first of two long links behind a shorter head",
       Plant(Plant(Plant(Plant(Unmatched(3000), 99, led(210, kNine)), 199, led(211, kNine)), 299,
                   led(212, kNineOther)),
             1999, led(213, kNine))});
  // In the last eight bytes, the same rules followed one link at a time.
  for (std::size_t distance : {32505u, 32506u}) {
    const Bytes five(kNine.begin(), kNine.begin() + 5);
    cases.push_back({"the last bytes matched, a link at the farthest distance",
                     Plant(Plant(Plant(Unmatched(1005 + distance), 999, led(210, kNine)), 19999,
                                 led(211, kNineOther)),
                           999 + distance, led(212, five))});
  }
  // Ties in the trees' heap, which decide their codes.
  for (const auto& [name, counts] : TiedCounts()) {
    cases.push_back({name, WithCounts(counts, static_cast<unsigned>(counts.size()))});
  }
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
// block boundaries, matches at the window's edge, and trees cut to 15 bits.
TEST(ZlibLevel1, PinnedStreams) {
  EXPECT_EQ(Ours({}), (Bytes{0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  const std::vector<Case> cases = Cases();
  for (const auto& [index, size, crc] :
       {std::tuple{5, 303u, 0x05ce4381u}, std::tuple{9, 10258u, 0x02500c30u},
        std::tuple{17, 1696u, 0x4b668b26u}, std::tuple{21, 24867u, 0x64509b0du},
        std::tuple{28, 27767u, 0xc950dbfbu}, std::tuple{29, 13290u, 0xad1c1774u}}) {
    SCOPED_TRACE(cases[index].name);
    const Bytes ours = Ours(cases[index].input);
    EXPECT_EQ(ours.size(), size);
    EXPECT_EQ(Crc(ours), crc);
  }
}

// Reads a deflate stream's bits, LSB first.
class BitReader {
 public:
  BitReader(const Bytes& bytes, std::size_t byte) : bytes_(bytes), bit_(8 * byte) {}
  unsigned Get(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i, ++bit_) {
      value |= static_cast<unsigned>((bytes_.at(bit_ / 8) >> (bit_ % 8)) & 1) << i;
    }
    return value;
  }

 private:
  const Bytes& bytes_;
  std::size_t bit_;
};

// A canonical Huffman code from its lengths, decoded a bit at a time.
class Decoder {
 public:
  explicit Decoder(const std::vector<int>& lengths) {
    for (int length : lengths) ++counts_[length];
    for (int length = 1; length <= 15; ++length) {
      for (std::size_t n = 0; n < lengths.size(); ++n) {
        if (lengths[n] == length) symbols_.push_back(static_cast<int>(n));
      }
    }
  }
  int Decode(BitReader& bits) const {
    int code = 0, first = 0, index = 0;
    for (int length = 1; length <= 15; ++length) {
      code |= static_cast<int>(bits.Get(1));
      if (code - first < counts_[length])
        return symbols_[static_cast<std::size_t>(index + code - first)];
      index += counts_[length];
      first = (first + counts_[length]) << 1;
      code <<= 1;
    }
    ADD_FAILURE() << "not a code";
    return 0;
  }

 private:
  int counts_[16] = {};
  std::vector<int> symbols_;  // by length, then by value
};

// The first block of a zlib stream, a dynamic one: its two trees' code lengths and how often
// each of their codes comes in its symbols.
struct DynamicBlock {
  bool last = false;
  std::vector<int> literalLengths, distanceLengths;
  std::vector<std::uint32_t> literalCounts, distanceCounts;
};

DynamicBlock ReadDynamicBlock(const Bytes& stream) {
  DynamicBlock block;
  BitReader bits(stream, 2);
  block.last = bits.Get(1) == 1;
  EXPECT_EQ(bits.Get(2), 2u) << "not a dynamic block";
  const unsigned literals = bits.Get(5) + 257, distances = bits.Get(5) + 1;
  const unsigned lengthCodes = bits.Get(4) + 4;
  constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::vector<int> codeLengths(19, 0);
  for (unsigned i = 0; i < lengthCodes; ++i) codeLengths[kOrder[i]] = static_cast<int>(bits.Get(3));
  const Decoder lengthDecoder(codeLengths);
  std::vector<int> lengths;
  while (lengths.size() < literals + distances) {
    const int code = lengthDecoder.Decode(bits);
    if (code < 16) {
      lengths.push_back(code);
    } else if (code == 16) {
      EXPECT_FALSE(lengths.empty()) << "a repeat of no length";
      const int previous = lengths.empty() ? 0 : lengths.back();
      lengths.insert(lengths.end(), 3 + bits.Get(2), previous);
    } else {
      lengths.insert(lengths.end(), code == 17 ? 3 + bits.Get(3) : 11 + bits.Get(7), 0);
    }
  }
  EXPECT_EQ(lengths.size(), literals + distances) << "a repeat past the lengths";
  block.literalLengths.assign(lengths.begin(), lengths.begin() + literals);
  block.distanceLengths.assign(lengths.begin() + literals, lengths.begin() + literals + distances);
  block.literalCounts.assign(literals, 0);
  block.distanceCounts.assign(distances, 0);
  const Decoder literal(block.literalLengths), distance(block.distanceLengths);
  for (int symbol = literal.Decode(bits); symbol != 256; symbol = literal.Decode(bits)) {
    ++block.literalCounts.at(static_cast<std::size_t>(symbol));
    if (symbol < 256) continue;
    const int lengthCode = symbol - 257;
    bits.Get(lengthCode < 8 || lengthCode == 28 ? 0 : lengthCode / 4 - 1);
    const int distanceCode = distance.Decode(bits);
    ++block.distanceCounts.at(static_cast<std::size_t>(distanceCode));
    bits.Get(distanceCode < 4 ? 0 : distanceCode / 2 - 1);
  }
  ++block.literalCounts[256];
  return block;
}

// The depth of a Huffman tree of these frequencies with no limit on its codes' lengths, the
// shallower of equal frequencies taken first.
int UnlimitedDepth(const std::vector<std::uint32_t>& frequencies) {
  std::vector<std::pair<std::uint64_t, int>> nodes;  // frequency, depth: a min-heap
  for (std::uint32_t f : frequencies) {
    if (f != 0) nodes.emplace_back(f, 0);
  }
  const auto after = std::greater<>();
  std::make_heap(nodes.begin(), nodes.end(), after);
  while (nodes.size() > 1) {
    std::pop_heap(nodes.begin(), nodes.end(), after);
    const auto a = nodes.back();
    nodes.pop_back();
    std::pop_heap(nodes.begin(), nodes.end(), after);
    const auto b = nodes.back();
    nodes.back() = {a.first + b.first, std::max(a.second, b.second) + 1};
    std::push_heap(nodes.begin(), nodes.end(), after);
  }
  return nodes.empty() ? 0 : nodes.front().second;
}

// Trees that would be deeper than 15 are cut to 15 and stay complete codes (their lengths'
// Kraft sums exactly 1), as zlib's repair leaves them; the stream itself is checked against
// zlib's in the table above.
TEST(ZlibLevel1, CutsTreesDeeperThan15Bits) {
  const DynamicBlock block = ReadDynamicBlock(Ours(DeepTrees()));
  EXPECT_TRUE(block.last) << "one block";
  for (const auto& [tree, counts, lengths] :
       {std::tuple{"literal/length", &block.literalCounts, &block.literalLengths},
        std::tuple{"distance", &block.distanceCounts, &block.distanceLengths}}) {
    SCOPED_TRACE(tree);
    EXPECT_GE(std::count_if(counts->begin(), counts->end(), [](std::uint32_t n) { return n != 0; }),
              17);
    EXPECT_GT(UnlimitedDepth(*counts), 15);
    EXPECT_EQ(*std::max_element(lengths->begin(), lengths->end()), 15);
    std::uint32_t kraft = 0;  // in units of 2^-15
    for (int length : *lengths) {
      if (length != 0) kraft += 1u << (15 - length);
    }
    EXPECT_EQ(kraft, 1u << 15);
  }
}

// Larger inputs would slide zlib's window: they are left to zlib.
TEST(ZlibLevel1, LeavesInputsThatWouldSlideTheWindowToZlib) {
  const Bytes in(kLevel1LargestInput + 1, 5);
  Bytes out = {1, 2};
  EXPECT_FALSE(ZlibLevel1(in.data(), in.size(), out));
  EXPECT_EQ(out, (Bytes{1, 2}));
}

// Both forms: the one this processor runs and the portable one.
TEST(ZlibLevel1, Adler32IsZlibs) {
  for (const auto sum : {&Adler32, &PortableAdler32}) {
    for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 5536u, 5552u, 5553u, 5568u, 100000u}) {
      const Bytes in = Random(size, static_cast<unsigned>(size), 256);
      const Bytes ones(size, 0xff);  // the largest sums
      const char* form = sum == &Adler32 ? "dispatched" : "portable";
      EXPECT_EQ(sum(in.data(), in.size()), adler32(1, in.data(), static_cast<uInt>(in.size())))
          << form << ", " << size;
      EXPECT_EQ(sum(ones.data(), ones.size()),
                adler32(1, ones.data(), static_cast<uInt>(ones.size())))
          << form << ", " << size;
    }
  }
}

// A frame every 500 of the whole show, as the PNG's image data holds them (each row after its
// filter byte).
TEST(ZlibLevel1, FramesOfTheShowAreZlibs) {
  if (!kZlibWritesTheseBytes)
    GTEST_SKIP() << "zlib " ZLIB_VERSION
                    " is not one known to write "
                    "zlib 1.2.13's level-1 bytes";
  const std::vector<test_support::FrameRows> frames =
      test_support::ShowFrameRows([](std::int64_t index) { return index % 500 == 0; });
  ASSERT_GE(frames.size(), 20u);
  for (const test_support::FrameRows& frame : frames) {
    EXPECT_EQ(Ours(frame.rows), Zlib(frame.rows)) << "frame " << frame.index;
  }
}

}  // namespace
}  // namespace tools

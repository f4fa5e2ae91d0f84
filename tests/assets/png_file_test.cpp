// The PNG reader the asset check and the tests use: a file damaged or incomplete in any way
// the format forbids is refused with the reason, and a header that promises more than its data
// can hold is refused before the memory is taken.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/png.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Big32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A chunk with its length and a true CRC.
Bytes Chunk(const std::string& type, const Bytes& data) {
  Bytes chunk = Big32(static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, chunk.data() + 4, static_cast<uInt>(data.size() + 4));
  const Bytes tail = Big32(static_cast<std::uint32_t>(crc));
  chunk.insert(chunk.end(), tail.begin(), tail.end());
  return chunk;
}

// Where the chunk of `type` begins (its length field).
std::size_t ChunkAt(const Bytes& png, const std::string& type) {
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == type) return at;
    at += 12 + length;
  }
  return png.size();
}

std::size_t ChunkEnd(const Bytes& png, const std::string& type) {
  const std::size_t at = ChunkAt(png, type);
  return at + 12 + (png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
}

// A 16×4 indexed picture with a palette of three entries and a pixel of each value.
tools::IndexedImage Small() {
  tools::IndexedImage image;
  image.width = 16;
  image.height = 4;
  image.pixels.assign(64, 1);
  image.pixels[5] = 2;
  image.palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
  return image;
}

TEST(PngFile, ReadsBackWhatIsWritten) {
  tools::IndexedImage image;
  std::string error;
  ASSERT_TRUE(tools::DecodeIndexedPng(tools::EncodePng(Small()), image, error)) << error;
  EXPECT_EQ(image.pixels, Small().pixels);
  EXPECT_EQ(image.palette, Small().palette);
  tools::PngHeader header;
  ASSERT_TRUE(tools::ReadPngHeader(tools::EncodePng(Small()), header, error)) << error;
  EXPECT_EQ(header.width, 16u);
  EXPECT_EQ(header.height, 4u);
  EXPECT_EQ(header.colourType, 3);
}

// The image data is what compress2 makes of the rows at the level asked for, image after image
// on one thread (the encoder keeps its deflate stream from one image to the next), whatever
// came before: other sizes, other contents, other levels.
TEST(PngFile, TheImageDataIsCompress2sOwnAtEveryLevelImageAfterImage) {
  struct Case {
    int width, height, level;
    std::uint32_t seed;
  };
  const Case cases[] = {{320, 200, 1, 1}, {320, 200, 1, 2}, {16, 4, 6, 3},   {720, 400, 1, 4},
                        {1, 1, 9, 5},     {320, 200, 0, 6}, {320, 200, 1, 2}};
  for (const Case& c : cases) {
    tools::IndexedImage image = Small();
    image.width = c.width;
    image.height = c.height;
    image.pixels.resize(static_cast<std::size_t>(c.width) * c.height);
    std::uint32_t state = c.seed;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      image.pixels[i] = static_cast<std::uint8_t>(i % 97 < 60 ? i / 32 % 3 : (state >> 24) % 3);
    }
    Bytes rows;
    for (int y = 0; y < c.height; ++y) {
      rows.push_back(0);
      rows.insert(rows.end(), image.pixels.begin() + y * c.width,
                  image.pixels.begin() + (y + 1) * c.width);
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(size);
    ASSERT_EQ(
        compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), c.level),
        Z_OK);
    packed.resize(size);
    const Bytes png = tools::EncodePng(image, c.level);
    const std::size_t at = ChunkAt(png, "IDAT");
    ASSERT_LT(at, png.size()) << c.seed;
    EXPECT_EQ(Bytes(png.begin() + at + 8, png.begin() + ChunkEnd(png, "IDAT") - 4), packed)
        << c.width << "×" << c.height << " at level " << c.level;
  }
}

TEST(PngFile, RefusesWhatTheFormatForbidsNamingTheFault) {
  struct Case {
    const char* fault;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"not a PNG file", [](Bytes& png) { png[1] = 'X'; }},
      {"chunk IDAT at byte", [](Bytes& png) { png[ChunkAt(png, "IDAT") + 9] ^= 1; }},
      {"chunk IHDR at byte 8 fails its CRC", [](Bytes& png) { png[20] ^= 0x80; }},
      {"the file ends before IEND", [](Bytes& png) { png.resize(ChunkAt(png, "IEND")); }},
      {"truncated chunk", [](Bytes& png) { png.resize(ChunkAt(png, "IDAT") + 20); }},
      {"no palette (PLTE)",
       [](Bytes& png) {
         png.erase(png.begin() + ChunkAt(png, "PLTE"), png.begin() + ChunkEnd(png, "PLTE"));
       }},
      {"IHDR is not the first chunk",
       [](Bytes& png) {
         const Bytes text = Chunk("tEXt", {'a', 0, 'b'});
         png.insert(png.begin() + 8, text.begin(), text.end());
       }},
      {"unexpected critical chunk QQQQ",
       [](Bytes& png) {
         const Bytes unknown = Chunk("QQQQ", {1, 2, 3});
         png.insert(png.begin() + ChunkAt(png, "IEND"), unknown.begin(), unknown.end());
       }},
      {"IDAT chunks are not one after another",
       [](Bytes& png) {
         const Bytes split = Chunk("tEXt", {'a', 0, 'b'});
         const Bytes more = Chunk("IDAT", {});
         const std::size_t end = ChunkEnd(png, "IDAT");
         png.insert(png.begin() + end, more.begin(), more.end());
         png.insert(png.begin() + end, split.begin(), split.end());
       }},
      {"PLTE twice",
       [](Bytes& png) {
         const Bytes plte = Chunk("PLTE", {0, 0, 0});
         png.insert(png.begin() + ChunkAt(png, "IDAT"), plte.begin(), plte.end());
       }},
      {"has value 2, past the palette's 2 entries",
       [](Bytes& png) {
         // The palette cut to two entries, its CRC made true again.
         const std::size_t at = ChunkAt(png, "PLTE");
         const Bytes plte = Chunk("PLTE", Bytes(png.begin() + at + 8, png.begin() + at + 14));
         png.erase(png.begin() + at, png.begin() + ChunkEnd(png, "PLTE"));
         png.insert(png.begin() + at, plte.begin(), plte.end());
       }},
      // 16384×16384 promised by a few hundred bytes: refused before 268 MB are taken.
      {"corrupt image data (too short)",
       [](Bytes& png) {
         const Bytes side = Big32(16384);
         Bytes ihdr(png.begin() + 16, png.begin() + 29);
         std::copy(side.begin(), side.end(), ihdr.begin());
         std::copy(side.begin(), side.end(), ihdr.begin() + 4);
         const Bytes chunk = Chunk("IHDR", ihdr);
         std::copy(chunk.begin(), chunk.end(), png.begin() + 8);
       }},
  };
  for (const Case& c : cases) {
    Bytes png = tools::EncodePng(Small());
    c.spoil(png);
    tools::IndexedImage image;
    std::string error;
    EXPECT_FALSE(tools::DecodeIndexedPng(png, image, error)) << c.fault;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.fault << ": " << error;
  }
}

}  // namespace

// Minimal PNG reading and writing for the tools: 8-bit indexed images with a palette (the
// pictures, the capture's frames) and 8-bit RGB (contact sheets). Built on zlib.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;                  // width × height palette indices
  std::vector<std::array<std::uint8_t, 3>> palette;  // up to 256 entries, 8-bit components
  // A pixel's width to its height, to record (pHYs), e.g. 5:6 for a 320×200 frame shown at
  // 4:3; 0 = none.
  int aspectX = 0, aspectY = 0;
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 3
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 4: red, green, blue, opacity (straight)
};

// The image data as it goes into deflate: each row of `rowBytes` after a filter byte 0 (none).
void UnfilteredRows(const std::uint8_t* pixels, int rowBytes, int height,
                    std::vector<std::uint8_t>& raw);

// An indexed picture held elsewhere: what EncodePng reads of an IndexedImage, without a copy.
struct IndexedPixels {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;                  // width × height palette indices
  std::span<const std::array<std::uint8_t, 3>> palette;  // up to 256 entries
  int aspectX = 0, aspectY = 0;                          // as in IndexedImage
};

// Encode to PNG bytes. zlibLevel: 0 (stored) to 9.
std::vector<std::uint8_t> EncodePng(const IndexedPixels& image, int zlibLevel = 6);
std::vector<std::uint8_t> EncodePng(const IndexedImage& image, int zlibLevel = 6);
std::vector<std::uint8_t> EncodePng(const RgbImage& image, int zlibLevel = 6);
std::vector<std::uint8_t> EncodePng(const RgbaImage& image, int zlibLevel = 6);

// What IHDR, the first chunk, says: enough to refuse a picture before decoding it.
struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
};

// Reads the signature and IHDR (checked against its CRC). False with the reason in `error`.
bool ReadPngHeader(const std::vector<std::uint8_t>& bytes, PngHeader& header, std::string& error);

// Decode an 8-bit (or smaller bit depth) indexed PNG, non-interlaced, of at most `largestSide`
// pixels each way. The whole file is checked as the format requires: every chunk's CRC, IHDR
// first, a PLTE before the image data, IEND last, no critical chunk unknown, the image data
// inflating to exactly the rows, no pixel past the palette. On failure returns false and says
// why in `error`.
bool DecodeIndexedPng(const std::vector<std::uint8_t>& bytes, IndexedImage& image,
                      std::string& error, std::uint32_t largestSide = 16384);

}  // namespace tools

#include "tools/common/png.h"

#include <zlib.h>

#include <cstring>

namespace tools {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t GetBig32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4],
              const std::vector<std::uint8_t>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(data.size() + 4));
  PutBig32(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> Header(int width, int height, std::uint8_t colourType) {
  std::vector<std::uint8_t> ihdr;
  PutBig32(ihdr, static_cast<std::uint32_t>(width));
  PutBig32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});  // depth 8, deflate, filter 0, no interlace
  return ihdr;
}

// Rows with filter byte 0, deflated.
std::vector<std::uint8_t> ImageData(const std::uint8_t* pixels, int rowBytes, int height,
                                    int level) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), pixels + static_cast<std::size_t>(y) * rowBytes,
               pixels + static_cast<std::size_t>(y + 1) * rowBytes);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
  packed.resize(size);
  return packed;
}

std::vector<std::uint8_t> Finish(std::vector<std::uint8_t> out) {
  PutChunk(out, "IEND", {});
  return out;
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undo the per-row filters in place; bpp is bytes per complete pixel (1 for indexed).
bool Unfilter(std::vector<std::uint8_t>& raw, std::size_t rowBytes, int height, int bpp,
              std::vector<std::uint8_t>& out) {
  out.assign(rowBytes * height, 0);
  std::vector<std::uint8_t> previous(rowBytes, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t filter = raw[y * (rowBytes + 1)];
    const std::uint8_t* in = &raw[y * (rowBytes + 1) + 1];
    std::uint8_t* row = &out[y * rowBytes];
    for (std::size_t x = 0; x < rowBytes; ++x) {
      const int a = x >= static_cast<std::size_t>(bpp) ? row[x - bpp] : 0;
      const int b = previous[x];
      const int c = x >= static_cast<std::size_t>(bpp) ? previous[x - bpp] : 0;
      int v = in[x];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: v += Paeth(a, b, c); break;
        default: return false;
      }
      row[x] = static_cast<std::uint8_t>(v);
    }
    std::memcpy(previous.data(), row, rowBytes);
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const IndexedImage& image, int zlibLevel) {
  std::vector<std::uint8_t> out(kSignature, kSignature + 8);
  PutChunk(out, "IHDR", Header(image.width, image.height, 3));
  std::vector<std::uint8_t> plte;
  for (const auto& entry : image.palette) plte.insert(plte.end(), entry.begin(), entry.end());
  if (plte.empty()) plte = {0, 0, 0};
  PutChunk(out, "PLTE", plte);
  if (image.aspectX > 0 && image.aspectY > 0) {
    std::vector<std::uint8_t> phys;
    PutBig32(phys, static_cast<std::uint32_t>(image.aspectX));
    PutBig32(phys, static_cast<std::uint32_t>(image.aspectY));
    phys.push_back(0);  // unit unknown: an aspect ratio only
    PutChunk(out, "pHYs", phys);
  }
  PutChunk(out, "IDAT", ImageData(image.pixels.data(), image.width, image.height, zlibLevel));
  return Finish(std::move(out));
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image, int zlibLevel) {
  std::vector<std::uint8_t> out(kSignature, kSignature + 8);
  PutChunk(out, "IHDR", Header(image.width, image.height, 2));
  PutChunk(out, "IDAT", ImageData(image.pixels.data(), image.width * 3, image.height, zlibLevel));
  return Finish(std::move(out));
}

bool DecodeIndexedPng(const std::vector<std::uint8_t>& bytes, IndexedImage& image,
                      std::string& error) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  std::vector<std::uint8_t> packed;
  int depth = 0, colourType = -1, interlace = 0;
  image = IndexedImage{};
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = GetBig32(&bytes[at]);
    if (length > bytes.size() - at - 12) {
      error = "truncated chunk";
      return false;
    }
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const std::uint8_t* data = &bytes[at + 8];
    if (type == "IHDR" && length >= 13) {
      image.width = static_cast<int>(GetBig32(data));
      image.height = static_cast<int>(GetBig32(data + 4));
      depth = data[8];
      colourType = data[9];
      interlace = data[12];
    } else if (type == "PLTE") {
      for (std::uint32_t i = 0; i + 2 < length; i += 3) {
        image.palette.push_back({data[i], data[i + 1], data[i + 2]});
      }
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (colourType != 3) {
    error = "not an indexed-colour PNG (colour type " + std::to_string(colourType) + ")";
    return false;
  }
  if (interlace != 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) {
    error = "unsupported PNG layout (interlaced or bit depth " + std::to_string(depth) + ")";
    return false;
  }
  if (image.width <= 0 || image.height <= 0 || image.width > 16384 || image.height > 16384) {
    error = "bad image size";
    return false;
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * depth + 7) / 8;
  std::vector<std::uint8_t> raw((rowBytes + 1) * image.height);
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      size != raw.size()) {
    error = "corrupt image data";
    return false;
  }
  std::vector<std::uint8_t> rows;
  if (!Unfilter(raw, rowBytes, image.height, 1, rows)) {
    error = "bad row filter";
    return false;
  }
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x) * depth;
      const std::uint8_t byte = rows[y * rowBytes + bit / 8];
      const int shift = 8 - depth - static_cast<int>(bit % 8);
      image.pixels[static_cast<std::size_t>(y) * image.width + x] =
          static_cast<std::uint8_t>((byte >> shift) & ((1 << depth) - 1));
    }
  }
  return true;
}

}  // namespace tools

#include "tools/common/png.h"

#include <zlib.h>

#include <array>
#include <cstring>

#include "tools/common/zlib_level1.h"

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

// Appends a chunk of `type` whose data `fill` appends to `out`: its length and CRC found
// after, so that the data is written where it stays.
template <class Fill>
void PutChunkFilled(std::vector<std::uint8_t>& out, const char type[4], Fill fill) {
  const std::size_t lengthAt = out.size();
  PutBig32(out, 0);
  out.insert(out.end(), type, type + 4);
  fill(out);
  const std::size_t length = out.size() - lengthAt - 8;
  for (int i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  const uLong crc = crc32(0L, out.data() + lengthAt + 4, static_cast<uInt>(length + 4));
  PutBig32(out, static_cast<std::uint32_t>(crc));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4],
              const std::vector<std::uint8_t>& data) {
  PutChunkFilled(out, type, [&](std::vector<std::uint8_t>& to) {
    to.insert(to.end(), data.begin(), data.end());
  });
}

std::vector<std::uint8_t> Header(int width, int height, std::uint8_t colourType) {
  std::vector<std::uint8_t> ihdr;
  PutBig32(ihdr, static_cast<std::uint32_t>(width));
  PutBig32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});  // depth 8, deflate, filter 0, no interlace
  return ihdr;
}

// A deflate stream kept by each thread and reset for each image: the same bytes as compress2
// (the same parameters), without taking and giving back its quarter megabyte of tables every
// time.
class Deflater {
 public:
  Deflater() = default;
  ~Deflater() {
    if (level_ >= 0) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Appends the stream of `raw` to `out`; nothing when zlib cannot start one.
  void Pack(const std::vector<std::uint8_t>& raw, int level, std::vector<std::uint8_t>& out) {
    // Level 1 (the frames) through a deflate of our own that writes the same bytes faster.
    if (level == 1 && ZlibLevel1(raw.data(), raw.size(), out)) return;
    if (level != level_) {
      if (level_ >= 0) deflateEnd(&stream_);
      stream_ = z_stream{};
      level_ = deflateInit(&stream_, level) == Z_OK ? level : -1;
    } else {
      deflateReset(&stream_);
    }
    if (level_ < 0) return;
    const std::size_t start = out.size();
    out.resize(start + compressBound(static_cast<uLong>(raw.size())));
    stream_.next_in = const_cast<Bytef*>(raw.data());
    stream_.avail_in = static_cast<uInt>(raw.size());
    stream_.next_out = out.data() + start;
    stream_.avail_out = static_cast<uInt>(out.size() - start);
    deflate(&stream_, Z_FINISH);  // the bound holds it all: one call finishes
    out.resize(start + stream_.total_out);
  }

 private:
  z_stream stream_{};
  int level_ = -1;  // the stream's level; -1 before the first image
};

// The IDAT chunk: the rows with filter byte 0, deflated straight into `out`.
void PutImageData(std::vector<std::uint8_t>& out, const std::uint8_t* pixels, int rowBytes,
                  int height, int level) {
  thread_local std::vector<std::uint8_t> raw;
  thread_local Deflater deflater;
  UnfilteredRows(pixels, rowBytes, height, raw);
  PutChunkFilled(out, "IDAT",
                 [&](std::vector<std::uint8_t>& to) { deflater.Pack(raw, level, to); });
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

void UnfilteredRows(const std::uint8_t* pixels, int rowBytes, int height,
                    std::vector<std::uint8_t>& raw) {
  raw.resize(static_cast<std::size_t>(rowBytes + 1) * height);
  std::uint8_t* at = raw.data();
  for (int y = 0; y < height; ++y) {
    *at++ = 0;
    if (rowBytes > 0) std::memcpy(at, pixels + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    at += rowBytes;
  }
}

std::vector<std::uint8_t> EncodePng(const IndexedPixels& image, int zlibLevel) {
  // Room for the chunks around the image data and for the stream at its worst (the rows
  // stored, a few bytes a block), so that the file is built in one piece of memory.
  const std::size_t rows = static_cast<std::size_t>(image.width + 1) * image.height;
  std::vector<std::uint8_t> out(kSignature, kSignature + 8);
  out.reserve(1024 + rows + rows / 8);
  PutChunk(out, "IHDR", Header(image.width, image.height, 3));
  PutChunkFilled(out, "PLTE", [&](std::vector<std::uint8_t>& to) {
    for (const auto& entry : image.palette) to.insert(to.end(), entry.begin(), entry.end());
    if (image.palette.empty()) to.insert(to.end(), {0, 0, 0});
  });
  if (image.aspectX > 0 && image.aspectY > 0) {
    // Pixels per unit along x, then along y: a unit holds fewer of the wider pixels, so a
    // pixel w wide and h tall is h per unit across and w per unit down.
    std::vector<std::uint8_t> phys;
    PutBig32(phys, static_cast<std::uint32_t>(image.aspectY));
    PutBig32(phys, static_cast<std::uint32_t>(image.aspectX));
    phys.push_back(0);  // unit unknown: an aspect ratio only
    PutChunk(out, "pHYs", phys);
  }
  PutImageData(out, image.pixels, image.width, image.height, zlibLevel);
  return Finish(std::move(out));
}

std::vector<std::uint8_t> EncodePng(const IndexedImage& image, int zlibLevel) {
  return EncodePng(IndexedPixels{image.width, image.height, image.pixels.data(), image.palette,
                                 image.aspectX, image.aspectY},
                   zlibLevel);
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image, int zlibLevel) {
  std::vector<std::uint8_t> out(kSignature, kSignature + 8);
  PutChunk(out, "IHDR", Header(image.width, image.height, 2));
  PutImageData(out, image.pixels.data(), image.width * 3, image.height, zlibLevel);
  return Finish(std::move(out));
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image, int zlibLevel) {
  std::vector<std::uint8_t> out(kSignature, kSignature + 8);
  PutChunk(out, "IHDR", Header(image.width, image.height, 6));
  PutImageData(out, image.pixels.data(), image.width * 4, image.height, zlibLevel);
  return Finish(std::move(out));
}

namespace {

// The chunks of a PNG file in order, each checked against its CRC, as the format requires:
// IHDR first, PLTE (once) before the image data, the IDAT chunks one after another, IEND last.
// Any other chunk whose name starts with a capital letter is one the image needs to be shown
// right ("critical"), which this reader does not know: refused. Ancillary chunks are skipped.
class ChunkReader {
 public:
  ChunkReader(const std::vector<std::uint8_t>& bytes, std::string& error)
      : bytes_(bytes), error_(error) {}

  bool Header(PngHeader& header) {
    if (bytes_.size() < 8 || std::memcmp(bytes_.data(), kSignature, 8) != 0) {
      return Fail("not a PNG file (no PNG signature)");
    }
    if (!Next() || type_ != "IHDR")
      return error_.empty() ? Fail("IHDR is not the first chunk") : false;
    if (length_ != 13) return Fail("IHDR of " + std::to_string(length_) + " bytes, not 13");
    header.width = GetBig32(data_);
    header.height = GetBig32(data_ + 4);
    header.depth = data_[8];
    header.colourType = data_[9];
    header.interlace = data_[12];
    if (data_[10] != 0 || data_[11] != 0) return Fail("unknown compression or filter method");
    return true;
  }

  // The chunks after IHDR up to IEND: the palette and the image data joined.
  bool Body(std::vector<std::array<std::uint8_t, 3>>& palette, std::vector<std::uint8_t>& packed) {
    bool seenPalette = false, inData = false, dataEnded = false;
    while (Next()) {
      if (type_ == "IEND") return !packed.empty() || Fail("no image data (IDAT)");
      if (type_ == "IDAT") {
        if (dataEnded) return Fail("IDAT chunks are not one after another");
        inData = true;
        packed.insert(packed.end(), data_, data_ + length_);
        continue;
      }
      dataEnded = inData;
      if (type_ == "PLTE") {
        if (seenPalette || inData) return Fail("PLTE twice or after the image data");
        if (length_ % 3 != 0 || length_ == 0 || length_ > 768) {
          return Fail("PLTE of " + std::to_string(length_) + " bytes, not 1 to 256 entries");
        }
        for (std::uint32_t i = 0; i < length_; i += 3) {
          palette.push_back({data_[i], data_[i + 1], data_[i + 2]});
        }
        seenPalette = true;
      } else if (type_ == "IHDR" || (type_[0] >= 'A' && type_[0] <= 'Z')) {
        return Fail("unexpected critical chunk " + type_);
      }
    }
    return error_.empty() ? Fail("the file ends before IEND (truncated)") : false;
  }

 private:
  // The next chunk into type_, data_, length_; false at the end of the bytes or on a fault.
  bool Next() {
    if (at_ == bytes_.size()) return false;
    if (bytes_.size() - at_ < 12) return Fail("truncated chunk");
    length_ = GetBig32(&bytes_[at_]);
    if (length_ > bytes_.size() - at_ - 12) return Fail("truncated chunk");
    type_.assign(reinterpret_cast<const char*>(&bytes_[at_ + 4]), 4);
    data_ = &bytes_[at_ + 8];
    const uLong crc = crc32(0L, &bytes_[at_ + 4], static_cast<uInt>(length_ + 4));
    if (GetBig32(data_ + length_) != static_cast<std::uint32_t>(crc)) {
      return Fail("chunk " + type_ + " at byte " + std::to_string(at_) +
                  " fails its CRC (the file is damaged)");
    }
    at_ += 12 + length_;
    return true;
  }

  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }

  const std::vector<std::uint8_t>& bytes_;
  std::string& error_;
  std::size_t at_ = 8;
  std::string type_;
  const std::uint8_t* data_ = nullptr;
  std::uint32_t length_ = 0;
};

bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

bool ReadPngHeader(const std::vector<std::uint8_t>& bytes, PngHeader& header, std::string& error) {
  return ChunkReader(bytes, error).Header(header);
}

bool DecodeIndexedPng(const std::vector<std::uint8_t>& bytes, IndexedImage& image,
                      std::string& error, std::uint32_t largestSide) {
  ChunkReader chunks(bytes, error);
  PngHeader header;
  if (!chunks.Header(header)) return false;
  if (header.colourType != 3) {
    return Fail(
        error, "not an indexed-colour PNG (colour type " + std::to_string(header.colourType) + ")");
  }
  const int depth = header.depth;
  if (header.interlace != 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) {
    return Fail(error,
                "unsupported PNG layout (interlaced or bit depth " + std::to_string(depth) + ")");
  }
  if (header.width == 0 || header.height == 0 || header.width > largestSide ||
      header.height > largestSide) {
    return Fail(error, "bad image size " + std::to_string(header.width) + "×" +
                           std::to_string(header.height));
  }
  image = IndexedImage{};
  image.width = static_cast<int>(header.width);
  image.height = static_cast<int>(header.height);
  std::vector<std::uint8_t> packed;
  if (!chunks.Body(image.palette, packed)) return false;
  if (image.palette.empty()) return Fail(error, "no palette (PLTE), which indexed colour needs");
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * depth + 7) / 8;
  const std::size_t rawBytes = (rowBytes + 1) * image.height;
  // Deflate packs at most 1,032 bytes into one: more than that from this data is a lie of the
  // header, found before the memory is taken.
  if (rawBytes / 1032 > packed.size()) return Fail(error, "corrupt image data (too short)");
  std::vector<std::uint8_t> raw(rawBytes);
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      size != raw.size()) {
    return Fail(error, "corrupt image data");
  }
  std::vector<std::uint8_t> rows;
  if (!Unfilter(raw, rowBytes, image.height, 1, rows)) return Fail(error, "bad row filter");
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x) * depth;
      const std::uint8_t byte = rows[y * rowBytes + bit / 8];
      const int shift = 8 - depth - static_cast<int>(bit % 8);
      const auto value = static_cast<std::uint8_t>((byte >> shift) & ((1 << depth) - 1));
      if (value >= image.palette.size()) {
        return Fail(error, "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") has value " + std::to_string(value) + ", past the palette's " +
                               std::to_string(image.palette.size()) + " entries");
      }
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = value;
    }
  }
  return true;
}

}  // namespace tools

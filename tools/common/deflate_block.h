// One deflate block, written exactly as zlib 1.2.13 writes it: the block's symbols and their
// frequencies in, its Huffman trees built with zlib's heap, depth tie-break and bit-length
// repair, then the cheapest of a stored, a fixed-code or a dynamic-code block out, to the bit.
//
// The bits go out through a 64-bit buffer into memory that has 8 bytes of room past the last
// byte the stream needs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tools::deflate {

constexpr int kLiterals = 256;
constexpr int kEndOfBlock = 256;
constexpr int kLiteralCodes = 286;  // 256 literals, the end of block, 29 length codes
constexpr int kDistanceCodes = 30;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kBlockSymbols = 16383;  // a block is flushed when it holds this many symbols

constexpr std::uint8_t kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtraBits[kDistanceCodes] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                             4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                             9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The first length less kMinMatch and the first distance less one of each code, and the code of
// each length less kMinMatch and of each distance less one (below 256 as it is, above as
// 256 + distance / 128).
struct CodeTables {
  std::uint16_t lengthBase[29] = {};
  std::uint16_t distanceBase[kDistanceCodes] = {};
  std::uint8_t lengthCode[256] = {};
  std::uint8_t distanceCode[512] = {};
};

constexpr CodeTables MakeCodeTables() {
  CodeTables t;
  int length = 0;
  for (int code = 0; code < 28; ++code) {
    t.lengthBase[code] = static_cast<std::uint16_t>(length);
    for (int n = 0; n < (1 << kLengthExtraBits[code]); ++n) {
      t.lengthCode[length++] = static_cast<std::uint8_t>(code);
    }
  }
  // Length 258 has two codes, 284 with all five extra bits set and 285: 285 is the shorter.
  t.lengthBase[28] = 255;
  t.lengthCode[255] = 28;
  int distance = 0;
  for (int code = 0; code < 16; ++code) {
    t.distanceBase[code] = static_cast<std::uint16_t>(distance);
    for (int n = 0; n < (1 << kDistanceExtraBits[code]); ++n) {
      t.distanceCode[distance++] = static_cast<std::uint8_t>(code);
    }
  }
  distance >>= 7;
  for (int code = 16; code < kDistanceCodes; ++code) {
    t.distanceBase[code] = static_cast<std::uint16_t>(distance << 7);
    for (int n = 0; n < (1 << (kDistanceExtraBits[code] - 7)); ++n) {
      t.distanceCode[256 + distance++] = static_cast<std::uint8_t>(code);
    }
  }
  return t;
}

inline constexpr CodeTables kCodeTables = MakeCodeTables();

// Deflate's length code (0..28) of a match length less kMinMatch (0..255); the entry of
// kCodeTables.distanceCode for a distance less one (0..32767), and that distance's code (0..29).
inline int LengthCode(int lengthLess3) { return kCodeTables.lengthCode[lengthLess3]; }
inline unsigned DistanceSlot(unsigned distanceLess1) {
  return distanceLess1 < 256 ? distanceLess1 : 256 + (distanceLess1 >> 7);
}
inline int DistanceCode(int distanceLess1) {
  return kCodeTables.distanceCode[DistanceSlot(static_cast<unsigned>(distanceLess1))];
}

// LSB-first bits, as deflate packs them.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* out) : out_(out) {}

  // Up to 56 bits at once.
  void Put(std::uint64_t bits, int count) {
    buffer_ |= bits << filled_;
    filled_ += count;
    Store(buffer_);
    out_ += filled_ >> 3;
    buffer_ >>= filled_ & ~7;  // at most 56: 7 bits held before and 56 put
    filled_ &= 7;
  }
  // Pads the last byte with zero bits.
  void AlignToByte() {
    if (filled_ > 0) ++out_;
    buffer_ = 0;
    filled_ = 0;
  }
  // Whole bytes after AlignToByte.
  void PutBytes(const std::uint8_t* bytes, std::size_t count) {
    if (count > 0) std::memcpy(out_, bytes, count);
    out_ += count;
  }
  std::uint8_t* end() const { return out_; }

 private:
  void Store(std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out_, &value, 8);
    } else {
      for (int i = 0; i < 8; ++i) out_[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }

  std::uint8_t* out_;
  std::uint64_t buffer_ = 0;  // bits not yet whole bytes, from bit 0
  int filled_ = 0;            // 0..7 between calls
};

// A block's symbols as they are found, with their frequencies counted on the way.
struct BlockSymbols {
  // Each symbol as it is sent: the byte of a literal or the match length less kMinMatch (bits
  // 0..7), 1 for a match (bit 8), the distance code (bits 9..13; kNoDistanceCode for a literal)
  // and the distance's extra bits (from bit 14).
  std::uint32_t symbols[kBlockSymbols];
  int count = 0;
  std::uint32_t literalFrequency[kLiteralCodes] = {};  // literals, end of block, lengths
  std::uint32_t distanceFrequency[kDistanceCodes] = {};

  static constexpr std::uint32_t kNoDistanceCode = kDistanceCodes;
  static constexpr int kDistanceCodeShift = 9, kDistanceExtraShift = 14;

  void Reset() {
    count = 0;
    std::memset(literalFrequency, 0, sizeof literalFrequency);
    std::memset(distanceFrequency, 0, sizeof distanceFrequency);
  }
  // True once the block is full and must be written.
  bool Literal(std::uint8_t byte) {
    symbols[count++] = byte | kNoDistanceCode << kDistanceCodeShift;
    ++literalFrequency[byte];
    return count == kBlockSymbols;
  }
  bool Match(int distance, int length) {
    const int distanceLess1 = distance - 1;
    const int code = DistanceCode(distanceLess1);
    const auto extra = static_cast<std::uint32_t>(distanceLess1 - kCodeTables.distanceBase[code]);
    symbols[count++] = extra << kDistanceExtraShift |
                       static_cast<std::uint32_t>(code) << kDistanceCodeShift | 0x100 |
                       static_cast<std::uint32_t>(length - kMinMatch);
    ++literalFrequency[kLiterals + 1 + LengthCode(length - kMinMatch)];
    ++distanceFrequency[code];
    return count == kBlockSymbols;
  }
};

// Writes the block (its input bytes `stored`, `storedLength` of them, for a stored block), the
// final one when `last`, and resets `block` for the next.
void WriteBlock(BlockSymbols& block, const std::uint8_t* stored, std::size_t storedLength,
                bool last, BitWriter& bits);

}  // namespace tools::deflate

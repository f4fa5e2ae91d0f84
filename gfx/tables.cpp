#include "gfx/tables.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace gfx {
namespace {

constexpr int kSineByteEntries = 65535;  // entries 0..65,534; byte 65,535 stays as it is
constexpr int kSineWordEntries = 32767;  // entries 0..32,766; word 32,767 stays as it is
constexpr int kRippleEntries = 64384;    // exactly the module's area

// 42D09B8Ah and 4162C34Ch exactly.
static_assert(static_cast<double>(kSineWordTerm.divisor) == 0x1.a13714p+6);
static_assert(static_cast<double>(kSineWordTerm.amplitude) == 0x1.c58698p+3);

// The byte form and the ripple run their index backwards: v is 65,535 − k read as signed,
// so −(k + 1) up to k = 32,767, then 65,535 − k.
std::int16_t BackwardPhase(int k) { return static_cast<std::int16_t>(65535 - k); }

// A sine table's bytes as its builder leaves them, and the last entry's value, which the
// builder leaves in scratchInt (each entry passes through it as it is rounded).
struct TableImage {
  std::array<std::uint8_t, memory::kWindowBytes> bytes{};
  std::size_t size = 0;
  std::int16_t last = 0;

  // Entries 0..entries − 1 of `entryBytes` bytes each, little-endian, the low bits of entry(k).
  template <typename Entry>
  TableImage(int entries, int entryBytes, Entry entry) {
    for (int k = 0; k < entries; ++k) {
      last = static_cast<std::int16_t>(entry(k));
      for (int b = 0; b < entryBytes; ++b) {
        bytes[size++] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(last) >> (8 * b));
      }
    }
  }

  void CopyInto(memory::AreaView area, memory::ShowState& state) const {
    std::memcpy(area.data(), bytes.data(), size);
    state.scratchInt = last;
  }
};

const TableImage& SineBytesImage() {
  static const TableImage image(kSineByteEntries, 1,
                                [](int k) { return SineTerm(kSineByteTerm, BackwardPhase(k)); });
  return image;
}

const TableImage& SineWordsImage() {
  static const TableImage image(kSineWordEntries, 2, [](int k) {
    return SineTerm(kSineWordTerm, static_cast<std::int16_t>(32767 - k));  // v always positive
  });
  return image;
}

const TableImage& RippleImage() {
  static const TableImage image(kRippleEntries, 1,
                                [](int k) { return SwingTerm(kRippleTerm, BackwardPhase(k)); });
  return image;
}

}  // namespace

void BuildRowOffsets(memory::Arena& arena) {
  // Rows 205..300 wrap (row 205 is 64): the offset that 16-bit address arithmetic reaches.
  for (int y = 0; y < memory::kRowOffsetCount; ++y) {
    arena.data.RowOffsets[y] = static_cast<std::uint16_t>(y * memory::kPictureWidth);
  }
}

void BuildSineBytes(memory::Arena& arena) {
  SineBytesImage().CopyInto(arena.WaveBuffer(), arena.state());
}

void BuildSineWords(memory::Arena& arena) {
  SineWordsImage().CopyInto(arena.WaveBuffer(), arena.state());
}

void BuildRippleTable(memory::Arena& arena) {
  RippleImage().CopyInto(arena.ModuleImage(), arena.state());
}

}  // namespace gfx

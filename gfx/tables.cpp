#include "gfx/tables.h"

#include <cstdint>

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

}  // namespace

void BuildRowOffsets(memory::Arena& arena) {
  // Rows 205..300 wrap (row 205 is 64): the offset that 16-bit address arithmetic reaches.
  for (int y = 0; y < memory::kRowOffsetCount; ++y) {
    arena.data.RowOffsets[y] = static_cast<std::uint16_t>(y * memory::kPictureWidth);
  }
}

void BuildSineBytes(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  memory::AreaView wave = arena.WaveBuffer();
  for (int k = 0; k < kSineByteEntries; ++k) {
    state.scratchInt = static_cast<std::int16_t>(SineTerm(kSineByteTerm, BackwardPhase(k)));
    wave[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>(state.scratchInt);
  }
}

void BuildSineWords(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  memory::AreaView wave = arena.WaveBuffer();
  for (int k = 0; k < kSineWordEntries; ++k) {
    const auto v = static_cast<std::int16_t>(32767 - k);  // always positive
    state.scratchInt = static_cast<std::int16_t>(SineTerm(kSineWordTerm, v));
    const auto word = static_cast<std::uint16_t>(state.scratchInt);
    wave[static_cast<std::uint16_t>(2 * k)] = static_cast<std::uint8_t>(word);
    wave[static_cast<std::uint16_t>(2 * k + 1)] = static_cast<std::uint8_t>(word >> 8);
  }
}

void BuildRippleTable(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  memory::AreaView table = arena.ModuleImage();
  for (int k = 0; k < kRippleEntries; ++k) {
    state.scratchInt = static_cast<std::int16_t>(SwingTerm(kRippleTerm, BackwardPhase(k)));
    table[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>(state.scratchInt);
  }
}

}  // namespace gfx

#include "gfx/tables.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "gfx/x87.h"

namespace gfx {
namespace {

constexpr int kSineByteEntries = 65535;  // entries 0..65,534; byte 65,535 stays as it is
constexpr int kSineWordEntries = 32767;  // entries 0..32,766; word 32,767 stays as it is
constexpr int kRippleEntries = 64384;    // exactly the module's area

// The word form's divisor and amplitude: the single-precision numbers 42D09B8Ah and
// 4162C34Ch. 32,768 / D is 100π to within 0.00002, so the buffer holds 50 whole periods.
constexpr float kWordDivisor = 104.30379f;
constexpr float kWordAmplitude = 14.17268f;
static_assert(std::bit_cast<std::uint32_t>(kWordDivisor) == 0x42D09B8Au);
static_assert(std::bit_cast<std::uint32_t>(kWordAmplitude) == 0x4162C34Cu);

// The byte form and the ripple run their index backwards: v is 65,535 − k read as signed,
// so −(k + 1) up to k = 32,767, then 65,535 − k.
long double BackwardPhase(int k) { return static_cast<std::int16_t>(65535 - k); }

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
    const long double x = std::sin(BackwardPhase(k) / 50.0f) * 100.0f;
    state.scratchInt = static_cast<std::int16_t>(RoundHalfEven(x));
    wave[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>(state.scratchInt);
  }
}

void BuildSineWords(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  memory::AreaView wave = arena.WaveBuffer();
  for (int k = 0; k < kSineWordEntries; ++k) {
    const long double v = 32767 - k;
    const long double x = std::sin(v / kWordDivisor) * kWordAmplitude;
    state.scratchInt = static_cast<std::int16_t>(RoundHalfEven(x));
    const auto word = static_cast<std::uint16_t>(state.scratchInt);
    wave[static_cast<std::uint16_t>(2 * k)] = static_cast<std::uint8_t>(word);
    wave[static_cast<std::uint16_t>(2 * k + 1)] = static_cast<std::uint8_t>(word >> 8);
  }
}

void BuildRippleTable(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  memory::AreaView table = arena.ModuleImage();
  for (int k = 0; k < kRippleEntries; ++k) {
    const long double x = (std::sin(BackwardPhase(k) / 30.0f) + 1) * 16.0f;
    state.scratchInt = static_cast<std::int16_t>(RoundHalfEven(x));
    table[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>(state.scratchInt);
  }
}

}  // namespace gfx

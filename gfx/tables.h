// The lookup tables the picture effects index instead of computing sines per pixel.
//
//   RowOffsets            301 words in the data area: entry y = 320 × y modulo 65,536
//   WaveBuffer, byte form 65,536 signed bytes, sin(v / 50) × 100 (Lissajous dot trails)
//   WaveBuffer, word form 32,768 signed little-endian words, sin(v / D) × A, 50 whole periods
//                         over the buffer (sine warps)
//   RippleTable           64,384 bytes over ModuleImage, (sin(v / 30) + 1) × 16, 0..32 (ripple)
//
// The builders run between frames (start-up, scene changes); each entry is one evaluation
// by the float-formula rule (gfx/float_formulas.h). The byte and word forms share WaveBuffer:
// each builder writes from offset 0 and leaves its last element alone, so byte 65,535 is
// never written, and word 32,767 keeps whatever those two bytes hold.
//
// A table's bytes are the same at every build, so each sine table is computed once per
// process, on its first build, and every build copies it into its area (a build copies
// 64 KB; the first also computes up to 65,535 sines, under a millisecond).
#pragma once

#include "gfx/float_formulas.h"
#include "memory/arena.h"

namespace gfx {

// The three tables' formulas. The word form's divisor and amplitude are the single-precision
// numbers 42D09B8Ah and 4162C34Ch (written 104.30379 and 14.17268; the doubles nearest to the
// decimals give a table that differs in one entry). 32,768 / D is 100π to within 0.00002, so
// the buffer holds 50 whole periods.
inline constexpr TrigTerm kSineByteTerm{Trig::Sine, 50.0f, 100.0f};          // byte form
inline constexpr TrigTerm kSineWordTerm{Trig::Sine, 104.30379f, 14.17268f};  // word form
inline constexpr TrigTerm kRippleTerm{Trig::Sine, 30.0f, 16.0f};             // a swing, 0..32

void BuildRowOffsets(memory::Arena& arena);
void BuildSineBytes(memory::Arena& arena);
void BuildSineWords(memory::Arena& arena);
// Overwrites the module's bytes: only after the player has read the module.
void BuildRippleTable(memory::Arena& arena);

// The word of the word form at byte offset `offset` (little-endian; the second byte's offset
// wraps at 65,536 like any other).
inline std::int16_t WaveWord(memory::AreaView wave, std::uint16_t offset) {
  const auto high = static_cast<std::uint16_t>(offset + 1);
  return static_cast<std::int16_t>(wave[offset] | (wave[high] << 8));
}

}  // namespace gfx

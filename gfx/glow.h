// The glow pass, a four-neighbour filter run in place over a band of a picture area, and the
// other band operations on the pictures: the softening of the logo and the band fill of the
// trefoil.
//
// For each offset p of the band, in pass order: s = the sum of the pixels at p + 320, p − 1,
// p + 1 and p − 320 (offsets modulo 65,536), read as the area stands at that moment; the new
// pixel is (s − glowBias) / 4 rounded down, or 0 when s < glowBias. Because the pass works in
// place, the neighbours it has already visited contribute their new values (forward: left and
// upper; backward: right and lower), so a bright pixel leaves a fading trail in the pass's
// direction. The pixel's own value is not part of the sum.
#pragma once

#include <cstdint>

#include "memory/arena.h"

namespace gfx {

enum class GlowDirection : std::int8_t { Forward = 1, Backward = -1 };

inline constexpr std::int32_t kGlowRowsCount = 10240;     // 32 rows
inline constexpr std::int32_t kSoftenCount = 81600;       // 255 rows' worth of offsets
inline constexpr std::uint16_t kSymbolBandFirst = 60000;  // FillSymbolBand
inline constexpr std::int32_t kSymbolBandCount = 10000;
inline constexpr std::uint8_t kSymbolBandValue = 64;

// `count` offsets from `firstOffset`, stepping by +1 or −1 modulo 65,536.
void GlowPass(memory::AreaView area, std::uint16_t firstOffset, std::int32_t count,
              GlowDirection direction, std::uint16_t glowBias);

// Forward over the 32 rows' worth of offsets from `firstOffset` (a credit line's band).
void GlowRows(memory::Arena& arena, memory::AreaView area, std::uint16_t firstOffset);

// Forward over BackBuffer from offset 0 for 81,600 offsets: past the end of the 65,536-byte
// window the pass goes on from offset 0, so offsets 0..16,063 are filtered a second time, over
// their already filtered values. The logo's top rows 27..49 are so softened twice; intended.
void SoftenBackBuffer(memory::Arena& arena);

// Sets the 10,000 offsets of SymbolImage from 60,000 (wrapping: 60,000..65,535 and 0..4,463)
// to 64: a band across the trefoil's bottom rows plus its top 4,464 bytes.
void FillSymbolBand(memory::Arena& arena);

}  // namespace gfx

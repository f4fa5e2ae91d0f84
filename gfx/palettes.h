// Every palette the show sets, written to the VGA DAC through its ports only:
//
//   3C8h  write index: the entry the next data writes go to
//   3C9h  data: red, green, blue of the entry (6 bits each); after blue the DAC advances to
//         the next entry by itself, so a run of entries needs its index once
//
// The grey palettes and LoadPalette write runs; the ramp routines write the index before every
// entry. None waits for the retrace: when they run is the timeline's decision. A routine that
// writes part of the palette leaves the other entries as the DAC holds them.
#pragma once

#include "memory/arena.h"
#include "platform/pc.h"

namespace gfx {

inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacData = 0x3C9;

// Entries 1..64 a grey ramp (n − 1), 65..255 white; entry 0 untouched.
void SetGreyWhitePalette(platform::Io& io);
// Entries 1..128 the grey ramp with every level twice ((n − 1) / 2), 128..254 white; entries 0
// and 255 untouched.
void SetDoubleGreyPalette(platform::Io& io);

// Entries 0..255 from the table's 768 bytes, in order: a plain copy, loaded every frame in the
// ripple scenes.
void LoadPalette(platform::Io& io, const memory::PaletteTable& table);
// LoadPalette of one of the stored palettes (PicturePalette, StoredPalette1..6).
void LoadStoredPalette(const memory::Arena& arena, platform::Io& io, memory::StoredPalette which);

// Four bands of 64 entries, each an exact linear ramp between two colours whose components
// are 0 or 63 (so every component is j, 63 − j, 0 or 63 at position j of the band).
void SetRampPaletteA(platform::Io& io);  // black, red, green, blue, white
void SetRampPaletteB(platform::Io& io);  // black, blue, red, green, blue
void SetRampPaletteC(platform::Io& io);  // black, blue, white, green, blue
void SetRampPaletteD(platform::Io& io);  // black, red, yellow, blue, white

}  // namespace gfx

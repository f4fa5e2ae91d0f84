// The BIOS 8×8 character font: 256 glyphs of 8 row bytes, top row first, bit 7 the leftmost
// pixel. The machine maps it into BIOS memory where int 10h AX = 1130h, BH = 03h points.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<std::uint8_t, 2048> kBiosFont8x8;

}  // namespace platform

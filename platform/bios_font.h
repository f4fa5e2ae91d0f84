// The BIOS 8×8 character font: 256 glyphs of 8 row bytes, top row first, bit 7 the leftmost
// pixel. The machine maps it into BIOS memory where int 10h AX = 1130h, BH = 03h points.
// Codes 32 to 126 are drawn (our own drawing, bold strokes two pixels wide, column 7 left
// empty as the gap between characters); the block and line-drawing characters of code
// page 437 are drawn by rule (platform/font_art.h); every other code is blank.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<std::uint8_t, 2048> kBiosFont8x8;

}  // namespace platform

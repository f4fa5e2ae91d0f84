// The VGA text-mode font: 256 glyphs of 16 row bytes (code page 437), top row first, bit 7 the
// leftmost pixel. The frontends draw text mode with it in 9×16 cells.
//
// Codes 32 to 126 are our own drawing in the proportions of VGA text: capitals on rows 2 to
// 11, lower case from row 5, descenders to row 13, two-pixel vertical strokes, column 7 empty.
// The block and line-drawing characters (B0h–DFh) and the other symbols the pages use (F0h,
// FEh) are drawn by rule for the full 16-row cell (platform/font_art.h); every other code is
// blank.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<std::uint8_t, 4096> kTextFont8x16;

}  // namespace platform

// The VGA text-mode font: 256 glyphs of 16 row bytes (code page 437), top row first, bit 7 the
// leftmost pixel. The frontends draw text mode with it in 9×16 cells.
//
// All of code page 437 is drawn, in our own hand and in the proportions of VGA text: capitals
// on rows 2 to 11, lower case from row 5, descenders to row 13, two-pixel vertical strokes,
// column 7 empty. Codes 32 to 126 are art (text_font.cpp); the block and line-drawing
// characters (B0h–DFh), F0h and FEh are drawn by rule for the full 16-row cell
// (platform/font_art.h); the pictographs (01h–1Fh, 7Fh) and the Greek letters and
// mathematical signs (E0h–FDh) are in text_font_symbols.h, the accented letters and the other
// characters of 80h–AFh in text_font_latin.h. Codes 00h, 20h and FFh are blank, as on the
// card.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<std::uint8_t, 4096> kTextFont8x16;

}  // namespace platform

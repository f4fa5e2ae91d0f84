// Drawing the fonts of the emulated PC (the BIOS 8×8 font and the 8×16 text-mode font): glyph
// art written as rows of '#' and '.', and the block and line-drawing characters of code
// page 437, drawn by rule for a cell of any even height.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::font_drawing {

// One row of glyph art: eight characters, '#' a set pixel (bit 7 the leftmost), '.' a clear one.
constexpr std::uint8_t ArtBits(std::string_view row) {
  std::uint8_t bits = 0;
  for (int k = 0; k < 8; ++k) {
    if (row[k] == '#') bits |= static_cast<std::uint8_t>(0x80 >> k);
  }
  return bits;
}

// Glyph art: blocks of rows, each row holding up to eight glyphs of eight characters
// separated by one space; `height` rows make a block. Glyph n of the art (counting through
// the blocks) takes the code `codeOf(n)`.
template <typename CodeOf>
constexpr void DrawArtGlyphs(std::span<std::uint8_t> font, int height,
                             std::span<const std::string_view> rows, CodeOf codeOf) {
  int n = 0;
  for (std::size_t block = 0; block + height <= rows.size(); block += height) {
    const std::size_t glyphs = (rows[block].size() + 1) / 9;
    for (std::size_t g = 0; g < glyphs; ++g, ++n) {
      const int code = codeOf(n);
      for (int r = 0; r < height; ++r) {
        font[code * height + r] = ArtBits(rows[block + r].substr(g * 9, 8));
      }
    }
  }
}

// Glyph art whose glyphs take consecutive codes from `firstCode`.
constexpr void DrawArt(std::span<std::uint8_t> font, int height, int firstCode,
                       std::span<const std::string_view> rows) {
  DrawArtGlyphs(font, height, rows, [firstCode](int n) { return firstCode + n; });
}

// Glyph art whose glyphs take the codes of `codes` in turn.
constexpr void DrawArtAt(std::span<std::uint8_t> font, int height,
                         std::span<const std::uint8_t> codes,
                         std::span<const std::string_view> rows) {
  DrawArtGlyphs(font, height, rows, [codes](int n) { return int{codes[n]}; });
}

// The arms of the line-drawing characters B3h to DAh: up, down, left, right, each 0 (none),
// 1 (single line) or 2 (double line).
inline constexpr std::string_view kLineArms =
    "1100111011202210021001202220220002202020201010200110100110110111110100111111"
    "1102220120020202202202222202002222221022201101220211200110020102020122111122"
    "10100101";

constexpr void SetBits(std::span<std::uint8_t> glyph, int firstRow, int lastRow,
                       std::uint8_t bits) {
  for (int r = firstRow; r <= lastRow; ++r) glyph[r] |= bits;
}

// One line-drawing glyph: each arm runs from the edge of the cell to its centre, single
// lines in columns 3–4 (vertical) and row height / 2 − 1 (horizontal), double lines in
// columns 2–3 and 5–6 and in the rows on either side of the single one.
constexpr void DrawLineGlyph(std::span<std::uint8_t> glyph, int height, std::string_view arms) {
  const int middle = height / 2 - 1;
  const std::uint8_t vertical = arms[0] == '2' || arms[1] == '2' ? 0x36 : 0x18;
  if (arms[0] != '0') SetBits(glyph, 0, middle + 1, vertical);
  if (arms[1] != '0') SetBits(glyph, middle - 1, height - 1, vertical);
  for (int side = 2; side < 4; ++side) {
    if (arms[side] == '0') continue;
    const std::uint8_t bits = side == 2 ? 0xF8 : 0x1F;  // to the centre, over the vertical
    if (arms[side] == '1') SetBits(glyph, middle, middle, bits);
    if (arms[side] == '2') {
      SetBits(glyph, middle - 1, middle - 1, bits);
      SetBits(glyph, middle + 1, middle + 1, bits);
    }
  }
}

// The shades (B0h–B2h), the blocks (DBh–DFh), the small square (FEh), the triple bar (F0h)
// and the line-drawing characters (B3h–DAh) for a cell `height` rows tall.
constexpr void DrawLinesAndBlocks(std::span<std::uint8_t> font, int height) {
  auto glyph = [&](int code) { return font.subspan(code * height, height); };
  for (int r = 0; r < height; ++r) {
    const bool odd = r % 2 != 0;
    glyph(0xB0)[r] = odd ? 0x22 : 0x88;
    glyph(0xB1)[r] = odd ? 0x55 : 0xAA;
    glyph(0xB2)[r] = odd ? 0x77 : 0xDD;
    glyph(0xDB)[r] = 0xFF;
    glyph(0xDC)[r] = r >= height / 2 ? 0xFF : 0x00;
    glyph(0xDD)[r] = 0xF0;
    glyph(0xDE)[r] = 0x0F;
    glyph(0xDF)[r] = r < height / 2 ? 0xFF : 0x00;
    glyph(0xFE)[r] = r >= height / 4 && r < height - height / 4 - 1 ? 0x7C : 0x00;
  }
  const int step = height / 4;
  for (int bar = 0; bar < 3; ++bar) glyph(0xF0)[step / 2 + step * bar + 1] = 0xFE;
  for (int code = 0xB3; code <= 0xDA; ++code) {
    DrawLineGlyph(glyph(code), height, kLineArms.substr((code - 0xB3) * 4, 4));
  }
}

static_assert(kLineArms.size() == 4 * (0xDA - 0xB3 + 1));

}  // namespace platform::font_drawing

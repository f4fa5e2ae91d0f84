#include "platform/text_font.h"

#include "platform/bios_font.h"

namespace platform {
namespace {

constexpr int kTopRow = 2;  // glyph row 0 of the 8×8 drawing lands on cell row 2

// Taking 8 rows to 13: rows 1, 3, 5 and 7 of the 8×8 glyph become two rows each. In a doubled
// row a pixel that continues a vertical stroke (set above and below) fills both rows; one that
// only ends a stroke coming from above, or lies in a horizontal bar, fills the upper row; one
// that starts a stroke going down fills the lower row. So bars stay one pixel thin and
// strokes stay joined. Row 7 (descenders) has nothing below: pixels under a stroke fill both
// rows, a bar the lower one, so hooks close at the bottom.
void StretchGlyph(const std::uint8_t* small, std::uint8_t* cell) {
  int at = kTopRow;
  for (int r = 0; r < 8; ++r) {
    const std::uint8_t row = small[r];
    if (r % 2 == 0) {
      cell[at++] = row;
      continue;
    }
    const std::uint8_t above = small[r - 1];
    const std::uint8_t below = r < 7 ? small[r + 1] : 0;
    if (r < 7) {
      cell[at++] = static_cast<std::uint8_t>(row & (above | ~below));
      cell[at++] = static_cast<std::uint8_t>(row & below);
    } else {
      cell[at++] = static_cast<std::uint8_t>(row & above);
      cell[at++] = row;
    }
  }
}

std::array<std::uint8_t, 4096> DrawTextFont() {
  std::array<std::uint8_t, 4096> font{};
  for (int code = 32; code < 127; ++code) {
    StretchGlyph(&kBiosFont8x8[code * 8], &font[code * 16]);
  }
  font_drawing::DrawLinesAndBlocks(font, 16);
  return font;
}

}  // namespace

// Built when the program starts, from the BIOS font (constant-initialised, so it is ready);
// nothing reads the text font before main.
const std::array<std::uint8_t, 4096> kTextFont8x16 = DrawTextFont();

}  // namespace platform

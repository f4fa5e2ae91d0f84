// Captions and credit lines: positioned texts read from the record store at
// textRecordCursor, drawn with the enlarged font, then glowed over their band.
//
//   CaptionRecord     x (u16 LE, pixel column), y (u16 LE, pixel row), length (u8), the codes
//   CreditLineRecord  length (u8), the codes; placed at row creditOffset, column 0
//
// Both leave the cursor on the first byte after the record they drew.
#pragma once

#include "memory/arena.h"

namespace gfx {

inline constexpr std::int32_t kCaptionGlowCount = 12800;  // 40 rows

// Draws the caption at the cursor into BackBuffer at 320y + x, then glows backward over 12,800
// offsets from E = 320(y + 32) + x + 16 × length: the pixel below the cells, one column right
// of them. The band so covers row y + 32 up to that column, rows y − 7..y + 31 whole, and row
// y − 8 from the column after it. A trailing space moves E, and so the band, 16 pixels right.
void DrawCaption(memory::Arena& arena);

// Draws the credit line at the cursor into SymbolImage at row creditOffset, column 0, then
// GlowRows over its 32 rows. At row 0 the first row's upper neighbours are the window's last
// row (offsets 65,216..65,535) and offset 0's left neighbour is 65,535: the window rule.
void DrawCreditLine(memory::Arena& arena);

}  // namespace gfx

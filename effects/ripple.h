// The ripple: the picture named by sourcePicture redrawn with every pixel pulled sideways and
// brightened by the same rippleShift, the sum of two RippleTable entries (0..32 each), one
// chosen by the row, one by the row and the column. phaseB slides both along the table.
//
// Pixel rule, for the pixel at p = 320y + x with row counter r and column counter c = x + 1:
//   rippleShift = RippleTable[r + phaseB] + RippleTable[r + phaseB + c]   (indices mod 65,536)
//   new pixel   = source[p + rippleShift − 30] + rippleShift              (offset mod 65,536,
//                                                                          value mod 256)
// The source offset lies 30 before to 34 after p, crossing into the neighbouring row at the
// row ends and, at the picture's ends, into the window beyond it. Rows are drawn bottom first,
// each right to left. Neither routine changes ShowState.
#pragma once

#include "memory/arena.h"

namespace effects {

// Rows 1..198 of VideoMemory with r = y; rows 0 and 199 set to 0. Reads source offsets
// 290..63,713 only.
void RippleToScreen(memory::Arena& arena);

// All 200 rows of BackBuffer with r = y + 1 (one more than the screen's counter for the same
// row). Reads 30 before offset 0 to 34 past 63,999 through the source's window. The source
// must not be BackBuffer itself.
void RippleToBackBuffer(memory::Arena& arena);

}  // namespace effects

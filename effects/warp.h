// The sine warps: BackBuffer shown on the screen through a two-axis sine warp. Every screen
// column reads its source a few rows higher or lower (columnWave, by column only), every row a
// few pixels left or right (rowWave, by row only); both are words of WaveBuffer's word form at
// byte offsets that slide with phaseA (warpColumnPos, warpRowPos; left at their last values).
//
//   WarpToScreenA  175 runs of 268 pixels: screen rows 10..184, columns 0..259, plus columns
//                  312..319 of rows 9..183. Source = RowOffsets[m + columnWave] + rowWave + c
//                  + 3,200; with both waves 0 the screen shows BackBuffer (x + 9, y + 1).
//   WarpToScreenB  180 whole rows, 10..189. Source = RowOffsets[m + columnWave] + rowWave + c,
//                  raised by the lift ⌊(columnWave + rowWave + 64) / 2⌋ (18..46); with both
//                  waves 0 the screen shows BackBuffer (x + 1, y − 9) raised by 32.
//
// m is the run's row counter, c the pixel's column counter. All offset arithmetic is 16-bit;
// source reads go through BackBuffer's window. Everything else on the screen is left alone.
#pragma once

#include "memory/arena.h"

namespace effects {

void WarpToScreenA(memory::Arena& arena);
void WarpToScreenB(memory::Arena& arena);

}  // namespace effects

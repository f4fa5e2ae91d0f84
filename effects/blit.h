// Scaled blits: a rectangle of one picture copied onto a rectangle of another, stepping
// through the source in 16.16 fixed point.
//
//   BlitZoomed          BackBuffer rectangle (viewLeft, viewTop)..(viewRight, viewBottom) onto
//                       the whole of VideoMemory (the zoom scene)
//   BlitZoomedFrom      the middle 200 × 198 of PortraitImage into the rectangle of BackBuffer
//                       spanning rows viewTop + 1..viewBottom, columns viewLeft + 1..viewRight
//   BlitZoomedStrip     a strip viewWidth × viewHeight of the named picture from row
//                       creditOffset into that rectangle of BackBuffer; 0 pixels transparent
//
// All three fill the destination from its last pixel backwards: bottom row first, each row
// right to left. A row starts at source offset S = 320 × rowBase + startColumn (mod 65,536),
// P = S × 65,536, and per pixel reads the byte at P's high 16 bits, then P −= stepX (mod 2^32).
// Every source read goes through the area's 64 KB window.
#pragma once

#include <cstdint>

#include "memory/arena.h"

namespace effects {

// source × 65,536 / dest by the float-formula rule (rounded to nearest, ties to even, exactly
// as the extended-precision quotient rounds), both sizes read as signed 16-bit: stepX and
// stepY in 16.16. dest is never 0.
std::uint32_t BlitStep(std::int16_t sourceSize, std::int16_t destSize);

void BlitZoomed(memory::Arena& arena);
void BlitZoomedFrom(memory::Arena& arena);
void BlitZoomedStrip(memory::Arena& arena, memory::Picture source);

}  // namespace effects

// The kernels the effects hand their runs of pixels to, one table per pixel path (Scalar,
// Sse41, Avx2; pixel_path.h). A run never wraps: before it calls a kernel, the effect has
// proved that every offset the run reads or writes lies inside its area's 64 KB window, so the
// kernel works on plain pointers. Pixels whose offsets could wrap take the effect's reference
// code instead. Every kernel gives the same bytes on every path.
//
// This header is shared with the files compiled for a vector instruction set: it declares
// only plain types and functions, so nothing inline from it can be emitted there.
#pragma once

#include <cstdint>

namespace effects::kernels {

// Ripple, one run of `count` pixels left to right, for pixel i:
//   shift   = rowShift + table[i]                   (mod 256)
//   dest[i] = source[i + shift − 30] + shift         (mod 256)
// `maxShift` (0..255) bounds every shift of the run; the run reads source[−30] up to
// source[count − 1 + max(maxShift, kRippleReadShift) − 30]. `dest` must not overlap what the
// run reads.
inline constexpr int kRippleReadShift = 64;
using RippleRunFn = void (*)(const std::uint8_t* table, std::uint8_t rowShift,
                             const std::uint8_t* source, std::uint8_t* dest, int count,
                             int maxShift);

// A scaled blit's columns, the same for every row of a call: destination pixel j of a run
// (j = 0 at its left end, up to width − 1) reads the source byte at `column[j]` from the
// row's source offset, column[j] ≤ 0 and rising with j (the blit steps leftwards). For the
// vector kernels the run is also cut into blocks of 16 destination pixels: block b covers
// pixels 16b.. for b < width / 16, and the two blocks after those cover the last 32 and the
// last 16 pixels (kBlitTail32, kBlitTail16), overlapping the others where width is no multiple
// of 16. A block reads the 16 or 32 source bytes from its `window` and picks each pixel's byte
// by a shuffle: `control[piece][block][k]` is pixel k's byte in piece 0 or 1 of the window (16
// bytes each), or 80h where it lies in the other piece.
inline constexpr int kBlitMaxWidth = 320;
inline constexpr int kBlitBlockPixels = 16;
inline constexpr int kBlitBlocks = kBlitMaxWidth / kBlitBlockPixels + 2;

struct BlitColumns {
  int width = 0;                            // 1..kBlitMaxWidth
  std::int32_t column[kBlitMaxWidth] = {};  // source offset of pixel j from the row's
  std::int32_t readFirst = 0;               // the lowest and highest source offsets any
  std::int32_t readLast = 0;                // kernel reads, from the row's source offset
  bool blocksServe = false;                 // every block's window is at most 32 bytes
  std::int32_t window[kBlitBlocks] = {};    // first source byte of each block's window
  bool twoPieces[kBlitBlocks] = {};         // the window is 32 bytes, not 16
  std::uint8_t control[2][kBlitBlocks][kBlitBlockPixels] = {};
};

inline constexpr int kBlitTail32 = kBlitBlocks - 2;  // blocks at width − 32 and width − 16
inline constexpr int kBlitTail16 = kBlitBlocks - 1;

// One run of a scaled blit: dest[j] = source[columns.column[j]] for j = 0..width − 1; a
// transparent run leaves dest[j] where that byte is 0. Reads source[readFirst..readLast].
using BlitRunFn = void (*)(const BlitColumns& columns, const std::uint8_t* source,
                           std::uint8_t* dest, bool transparent);

struct Table {
  RippleRunFn rippleRun;
  BlitRunFn blitRun;
};

extern const Table kScalar;
#if TREFOIL_X86_KERNELS
extern const Table kSse41;
extern const Table kAvx2;
#endif

// The table of the active pixel path, or null for the reference path.
const Table* Active();

}  // namespace effects::kernels

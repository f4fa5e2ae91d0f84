// The kernels the effects hand their runs of pixels to, one table per pixel path (Scalar,
// Sse41, Avx2, …; pixel_path.h). A run never wraps: before it calls a kernel, the effect has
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

// A sine warp's columns, the same for every run of a call. Pixel j of a run (j = 0 at its left
// end, up to pixels − 1) reads its source row by its columnWave; the call's distinct
// columnWaves are numbered 0, 1, … in rising order and `value[j]` is pixel j's number. A run
// hands the kernel one source pointer per number, from which pixel j reads byte j; where the
// run's rows stand 320 bytes apart per columnWave (the common case), one pointer, that of
// number 0, serves, and number d reads from it at `valueOffset[d]`. The lift of WarpToScreenB,
// ⌊(columnWave + rowWave + 64) / 2⌋ modulo 256, is split into a part of the column (`liftHalf`
// = ⌊columnWave / 2⌋ mod 256, `liftOdd` = columnWave mod 2) and one of the run (WarpLift), so
// that lift = liftHalf + rowHalf + (liftOdd & rowOdd).
//
// For the vector kernels the run is cut into units of `unitBytes` pixels (16 or 32; 0 where
// the run is shorter, or where one unit's pixels read numbers more than 255 apart): unit u
// starts at pixel unitFirst[u], the last one overlapping the one before where pixels is no
// multiple of unitBytes. Its pixels read numbers unitLow[u] to unitLow[u] + unitCount[u] − 1;
// `unitNumber[u][k]` is pixel k's number less unitLow[u]. The kernels build a unit by taking,
// for each of its numbers in turn, that number's source bytes where the unit's pixels read it.
//
// Without a lift, the pixels before the last unit are also cut into pieces of kWarpPieceBytes
// that a kernel copies straight, each piece's bytes from the row of its first pixel: a piece
// starts where the number changes and every kWarpPieceBytes pixels along one number, so the
// pieces, copied from the left, leave each pixel with the bytes of its own piece (the next
// piece overwrites whatever a piece copies past its number). The pieces reach into the last
// unit, which is built as above and stored after them.
inline constexpr int kWarpMaxPixels = 320;
inline constexpr int kWarpMaxUnits = kWarpMaxPixels / 16 + 1;
inline constexpr int kWarpUnitMaxBytes = 32;
inline constexpr int kWarpPieceBytes = 16;  // at most one more than the smallest unit

// The plan fills every entry a kernel reads (pixels, numbers and units in use) before the
// first run, so its arrays are left uninitialised: a call's plan is 5 KB.
struct WarpColumns {
  int pixels = 0;  // 1..kWarpMaxPixels
  std::uint16_t value[kWarpMaxPixels];
  std::int32_t valueOffset[kWarpMaxPixels];  // 320 × (columnWave of d − that of 0)
  bool consecutive = false;  // the columnWaves are consecutive: valueOffset[d] = 320 × d
  std::int32_t pixelOffset[kWarpMaxPixels];  // valueOffset[value[j]] + j
  std::uint8_t liftHalf[kWarpMaxPixels];
  std::uint8_t liftOdd[kWarpMaxPixels];
  int unitBytes = 0;
  int units = 0;
  std::int16_t unitFirst[kWarpMaxUnits];
  std::uint16_t unitLow[kWarpMaxUnits];
  std::int16_t unitCount[kWarpMaxUnits];
  std::uint8_t unitNumber[kWarpMaxUnits][kWarpUnitMaxBytes];
  int pieces = 0;                          // 0 where there are no units, or a lift
  std::int16_t pieceAt[kWarpMaxPixels];    // first pixel
  std::int32_t pieceFrom[kWarpMaxPixels];  // its pixelOffset
};

struct WarpLift {
  bool on;            // WarpToScreenB
  std::uint8_t half;  // ⌊(rowWave + 64) / 2⌋ mod 256
  std::uint8_t odd;   // rowWave mod 2
};

// One run of a warp: dest[j] = sources[value[j]][j] (+ the lift), for j = 0..pixels − 1.
using WarpRunFn = void (*)(const WarpColumns& columns, const std::uint8_t* const* sources,
                           std::uint8_t* dest, WarpLift lift);

// Runs whose rows stand 320 bytes apart per columnWave, all of a call's that do: for each run r,
// dest[r][j] = source[r][valueOffset[value[j]] + j] (+ its lift). The vector kernels take them
// several runs at a time, so that each number's byte mask serves them all and every unit's loop
// over its numbers runs the same length for all the runs. Where the columnWaves are consecutive
// they take the runs band by band: neighbouring runs with the same rowWave, whose sources stand
// one row apart, read the same rows, and each row is loaded once for all of them.
inline constexpr int kWarpMaxRuns = 180;

struct WarpRunList {
  int count = 0;
  const std::uint8_t* source[kWarpMaxRuns];
  std::uint8_t* dest[kWarpMaxRuns];
  WarpLift lift[kWarpMaxRuns];
};
using WarpRunsFn = void (*)(const WarpColumns& columns, const WarpRunList& runs);

// Lissajous dots. One curve's dots, i = c − 1 for dot c: its x sample is xs[i] (plus xs2[i]
// for a curve of two samples), its y sample ysEnd[−i] (plus ysEnd2[−i]), signed bytes laid out
// straight. The dot rule's coordinates then give offsets[i] = 320y + x, for i = 0..count − 1,
// where the range tests skip the dot FF00h + (i mod 256) instead: offsets no dot reaches, and
// each skipped dot's its own among its neighbours', so that counting them costs no chain of
// increments to one byte. The kernel returns the lowest and the highest offset of a drawn dot
// (FFFFh and 0 where none is).
inline constexpr int kDots = 1000;
inline constexpr std::uint16_t kDotSkipped = 0xFF00;  // and above: the offset of no dot
inline constexpr int kDotRow = 320;                    // from one picture row to the next

struct DotCurve {
  const std::int8_t* xs;
  const std::int8_t* ysEnd;
  const std::int8_t* xs2;     // null for a curve of one sample
  const std::int8_t* ysEnd2;  // null for a curve of one sample
  std::int16_t ampX, ampY, centreX, centreY;
};
struct DotRange {
  std::uint16_t lowest, highest;
};
using DotOffsetsFn = DotRange (*)(const DotCurve& curve, int count, std::uint16_t* offsets);

// The add stamps, drawn all at once: every add stamp's dots are counted at their offsets
// (modulo 256), the bright stamp's once more on their own, and a pass adds to each pixel the
// counts around it weighted by the stamp's rings, kDotAddRings for all of them and
// kDotBrightExtraRings more for the bright ones: the same sums, modulo 256, as adding stamp by
// stamp. `counts` and `bright` are indexed by picture offset and readable from 641 before the
// pass's first offset to 641 past its last. The pass leaves both at 0 in the rows it has done
// with, from two rows above its first row to three above its end row (the two rows before its
// end are read again by a pass that goes on below it), so that no separate clearing of the
// counts is needed.
inline constexpr std::uint8_t kDotAddRings[4] = {8, 6, 4, 2};
inline constexpr std::uint8_t kDotBrightExtraRings[4] = {8, 2, 0, 0};

struct DotPass {
  std::uint8_t* counts;
  std::uint8_t* bright;      // null where no bright stamp was counted
  const std::uint8_t* base;  // the pixels the stamps add to, or null for 0s
  std::uint8_t* dest;        // dest[p] = base[p] + the weighted counts around p
  std::uint8_t* screen;      // null, or where dest[p] is copied as well
  int first, end;            // the picture offsets of the pass
};
using DotPassFn = void (*)(const DotPass& pass);

// A set stamp's dots in the rule's order, dot count − 1 first down to dot 0, each writing its
// 13 pixels around back + offsets[i] (the later dot over the earlier); a skipped dot
// (kDotSkipped and above) writes nothing. rings[k] is the value of ring k's pixels; count is at
// most kDots.
using DotSetStampsFn = void (*)(std::uint8_t* back, const std::uint16_t* offsets, int count,
                                const std::uint8_t* rings);

struct Table {
  RippleRunFn rippleRun;
  BlitRunFn blitRun;
  WarpRunFn warpRun;
  WarpRunsFn warpRuns;
  int warpUnitBytes;  // the unit the warp kernel takes, 0 for none
  DotOffsetsFn dotOffsets;
  DotPassFn dotPass;
  DotSetStampsFn dotSetStamps;
  bool dotsByCounts;  // the add stamps by counts and one pass, rather than stamp by stamp
};

extern const Table kScalar;
#if TREFOIL_X86_KERNELS || TREFOIL_WASM_SIMD_KERNELS
extern const Table kSse41;
#endif
#if TREFOIL_X86_KERNELS
extern const Table kAvx2;
extern const Table kAvx512;
#endif
#if TREFOIL_WASM_SIMD_KERNELS
extern const Table kWasm128;
#endif

// The table of the active pixel path, or null for the reference path.
const Table* Active();

}  // namespace effects::kernels

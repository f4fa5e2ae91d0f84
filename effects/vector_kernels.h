// The vector kernels, written once over a vector type V and instantiated by the files compiled
// for an instruction set (kernels_sse41.cpp, kernels_avx2.cpp, kernels_wasm.cpp), each with its
// own V. Everything
// here has internal linkage, so no copy compiled for one instruction set can stand in for
// another's. V provides, on registers of V::kBytes bytes (a whole number of 16-byte lanes):
//
//   Load, Store          unaligned, V::kBytes bytes
//   Splat                one byte in every position
//   LoadLanes(p, o)      16 bytes from p + o[k] into lane k
//   Add, Sub             per byte, modulo 256
//   Twice(v)             optional: Add(v, v), where V has a cheaper or surer form of it
//   Or, And, Xor, Zero   bitwise
//   IsZero(v)            per byte: FFh where v is 0, else 0
//   Equal(a, b)          per byte: FFh where a and b are equal, else 0
//   Widen(p)             V::kBytes / 2 signed bytes from p into 16-bit lanes
//   WidenReversed(p)     the same of p[0], p[−1], p[−2], …
//   Add16, MulHigh16, MulLow16, Greater16 (signed), MinU16, MaxU16, Splat16   16-bit lanes
//   Iota16(b)            b, b + 1, b + 2, … in the 16-bit lanes
//   ShiftLeft16(v, n)    each 16-bit word shifted left by n
//   Blend(a, b, m)       per byte: b where bit 7 of m is set, else a
//   Mask, Matches(a, b)  the bytes where a and b are equal, as the type Mask
//   Merge(v, b, m)       v with the bytes of b where m has them, where v has 0 bytes there
//   Shuffle(t, i)        per 16-byte lane: byte k = t[i[k] & 15] of the same lane, or 0 where
//                        bit 7 of i[k] is set; where V::kShuffleZeroesPast15 is true, 0
//                        wherever i[k] is 16 or more instead (the kernels' own indices are 0..15
//                        or 80h, so only the ripple's window tells the two apart)
//   LaneIota             0, 1, …, 15 in every lane
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "effects/kernels.h"

namespace effects::kernels::vector {
namespace {

constexpr int kLaneBytes = 16;
constexpr int kConsecutiveRows = 320;  // the bytes between two rows of a picture

// Ripple (kernels.h). A pixel's source lies 30 places before it to 34 after it when its shift
// is 64 or less: for one lane of 16 pixels that is a window of 80 bytes, five pieces of 16,
// beginning 30 before the lane's first pixel. A pixel's index into the window, its position in
// the lane plus its shift (0..79), picks a byte from each piece by its low four bits, then
// between pieces 0 and 1 and between 2 and 3 by bit 4, between those two by bit 5, and between
// that and piece 4 by bit 6.
constexpr int kRipplePull = 30;
constexpr int kRippleWindowPieces = 5;

template <class V>
constexpr bool ShuffleZeroesPast15() {
  if constexpr (requires { V::kShuffleZeroesPast15; }) {
    return V::kShuffleZeroesPast15;
  } else {
    return false;
  }
}

template <class V>
typename V::Reg RippleWindowByte(const std::uint8_t* window, typename V::Reg index) {
  using Reg = typename V::Reg;
  if constexpr (ShuffleZeroesPast15<V>()) {
    // Piece p picks by index − 16p, which lies in 0..15 for the pixels it holds and past 15
    // (modulo 256) for all the others, so each pixel's byte comes from one piece alone.
    Reg pixel = V::Shuffle(V::Load(window), index);
    for (int piece = 1; piece < kRippleWindowPieces; ++piece) {
      index = V::Sub(index, V::Splat(kLaneBytes));
      pixel = V::Or(pixel, V::Shuffle(V::Load(window + piece * kLaneBytes), index));
    }
    return pixel;
  }
  const Reg bit4 = V::ShiftLeft16(index, 3);  // each index bit into bit 7, where Blend looks
  const Reg bit5 = V::ShiftLeft16(index, 2);
  const Reg bit6 = V::ShiftLeft16(index, 1);
  const Reg piece0 = V::Shuffle(V::Load(window), index);
  const Reg piece1 = V::Shuffle(V::Load(window + kLaneBytes), index);
  const Reg piece2 = V::Shuffle(V::Load(window + 2 * kLaneBytes), index);
  const Reg piece3 = V::Shuffle(V::Load(window + 3 * kLaneBytes), index);
  const Reg piece4 = V::Shuffle(V::Load(window + 4 * kLaneBytes), index);
  const Reg low = V::Blend(V::Blend(piece0, piece1, bit4), V::Blend(piece2, piece3, bit4), bit5);
  return V::Blend(low, piece4, bit6);
}

template <class V>
void RippleRun(const std::uint8_t* table, std::uint8_t rowShift, const std::uint8_t* source,
               std::uint8_t* dest, int count, int maxShift) {
  int i = 0;
  if (maxShift <= kRippleReadShift) {
    const typename V::Reg rowShifts = V::Splat(rowShift);
    for (; i + V::kBytes <= count; i += V::kBytes) {
      const typename V::Reg shift = V::Add(rowShifts, V::Load(table + i));
      const typename V::Reg index = V::Add(V::LaneIota(), shift);
      const typename V::Reg pixel = RippleWindowByte<V>(source + i - kRipplePull, index);
      V::Store(dest + i, V::Add(pixel, shift));
    }
  }
  kScalar.rippleRun(table + i, rowShift, source + i, dest + i, count - i, maxShift);
}

// Scaled blits (kernels.h): V::kBytes destination pixels at a time, each 16 of them from one
// block of the columns, starting with `block`.
template <class V>
void BlitUnit(const BlitColumns& columns, int block, const std::uint8_t* source, std::uint8_t* dest,
              bool transparent) {
  using Reg = typename V::Reg;
  Reg pixels =
      V::Shuffle(V::LoadLanes(source, &columns.window[block]), V::Load(columns.control[0][block]));
  bool twoPieces = false;
  for (int lane = 0; lane < V::kBytes / kLaneBytes; ++lane)
    twoPieces |= columns.twoPieces[block + lane];
  if (twoPieces) {
    const Reg second = V::LoadLanes(source + kLaneBytes, &columns.window[block]);
    pixels = V::Or(pixels, V::Shuffle(second, V::Load(columns.control[1][block])));
  }
  if (transparent) pixels = V::Blend(pixels, V::Load(dest), V::IsZero(pixels));
  V::Store(dest, pixels);
}

template <class V>
void BlitRun(const BlitColumns& columns, const std::uint8_t* source, std::uint8_t* dest,
             bool transparent) {
  if (!columns.blocksServe || columns.width < V::kBytes) {
    kScalar.blitRun(columns, source, dest, transparent);
    return;
  }
  constexpr int kBlocksPerUnit = V::kBytes / kBlitBlockPixels;
  const int units = columns.width / V::kBytes;
  for (int unit = 0; unit < units; ++unit) {
    BlitUnit<V>(columns, kBlocksPerUnit * unit, source, dest + V::kBytes * unit, transparent);
  }
  if (columns.width % V::kBytes != 0) {  // the last pixels, overlapping the unit before
    const int tail = V::kBytes == kBlitBlockPixels ? kBlitTail16 : kBlitTail32;
    BlitUnit<V>(columns, tail, source, dest + columns.width - V::kBytes, transparent);
  }
}

// Sine warps (kernels.h), one unit of V::kBytes pixels at a time.
// The lift of the unit from pixel `first` in a run with `lift` on (modulo 256).
template <class V>
typename V::Reg WarpLifts(const WarpColumns& columns, int first, WarpLift lift) {
  const typename V::Reg lifts = V::Add(V::Splat(lift.half), V::Load(columns.liftHalf + first));
  return lift.odd != 0 ? V::Add(lifts, V::Load(columns.liftOdd + first)) : lifts;
}

template <class V>
typename V::Reg WarpLifted(const WarpColumns& columns, int first, typename V::Reg pixels,
                           WarpLift lift) {
  return lift.on ? V::Add(pixels, WarpLifts<V>(columns, first, lift)) : pixels;
}

template <class V>
void WarpRun(const WarpColumns& columns, const std::uint8_t* const* sources, std::uint8_t* dest,
             WarpLift lift) {
  using Reg = typename V::Reg;
  if (columns.unitBytes != V::kBytes) {
    kScalar.warpRun(columns, sources, dest, lift);
    return;
  }
  for (int unit = 0; unit < columns.units; ++unit) {
    const int first = columns.unitFirst[unit];
    const std::uint8_t* const* source = sources + columns.unitLow[unit];
    const Reg numbers = V::Load(columns.unitNumber[unit]);
    Reg number = V::Zero(), pixels = V::Zero();
    for (int n = 0; n < columns.unitCount[unit]; ++n) {
      pixels = V::Blend(pixels, V::Load(source[n] + first), V::Equal(numbers, number));
      number = V::Add(number, V::Splat(1));
    }
    V::Store(dest + first, WarpLifted<V>(columns, first, pixels, lift));
  }
}

// Runs whose rows stand apart evenly, kRuns at a time through one unit: each number's byte mask
// serves them all, and each run's pixels build up in a register of their own.
template <class V, bool kConsecutive, int kRuns>
void WarpUnitRuns(const WarpColumns& columns, int unit, const WarpRunList& runs, int firstRun) {
  using Reg = typename V::Reg;
  const int first = columns.unitFirst[unit];
  const int low = columns.unitLow[unit];
  const std::int32_t* offset = columns.valueOffset + low;
  const std::uint8_t* source[kRuns];
  Reg pixels[kRuns];
  for (int r = 0; r < kRuns; ++r) {
    source[r] = runs.source[firstRun + r] + first + (kConsecutive ? *offset : 0);
    pixels[r] = V::Zero();
  }
  const Reg numbers = V::Load(columns.unitNumber[unit]);
  Reg number = V::Zero();
  for (int n = 0; n < columns.unitCount[unit]; ++n) {
    const typename V::Mask mask = V::Matches(numbers, number);
    const int at = kConsecutive ? kConsecutiveRows * n : offset[n];
    for (int r = 0; r < kRuns; ++r) pixels[r] = V::Merge(pixels[r], V::Load(source[r] + at), mask);
    number = V::Add(number, V::Splat(1));
  }
  for (int r = 0; r < kRuns; ++r) {
    V::Store(runs.dest[firstRun + r] + first,
             WarpLifted<V>(columns, first, pixels[r], runs.lift[firstRun + r]));
  }
}

template <class V, bool kConsecutive>
void WarpUnitAllRuns(const WarpColumns& columns, int unit, const WarpRunList& runs) {
  constexpr int kTogether = 4;
  int r = 0;
  for (; r + kTogether <= runs.count; r += kTogether) {
    WarpUnitRuns<V, kConsecutive, kTogether>(columns, unit, runs, r);
  }
  for (; r < runs.count; ++r) WarpUnitRuns<V, kConsecutive, 1>(columns, unit, runs, r);
}

// The runs of a band of rows that share their rowWave, and so their lift: run i + 1's rows stand
// one row above run i's. Run i's number n reads the row n − i of the band's first run, so each
// row is loaded once for all the band's runs that read it. A band of k runs holds 2k + 4
// registers; where V says it has 32 (V::kRegisters), bands go up to 12 runs, else up to 6.
template <class V>
constexpr int WarpMaxBand() {
  if constexpr (requires { V::kRegisters; }) {
    return V::kRegisters >= 32 ? 12 : 6;
  } else {
    return 6;
  }
}

struct WarpBands {
  int count = 0;
  std::int16_t start[kWarpMaxRuns + 1];  // band b is runs start[b] to start[b + 1] − 1
};

inline void FindWarpBands(const WarpRunList& runs, int maxBand, WarpBands& bands) {
  bands.count = 0;
  for (int r = 0; r < runs.count;) {
    bands.start[bands.count++] = static_cast<std::int16_t>(r);
    const auto at = reinterpret_cast<std::uintptr_t>(runs.source[r]);
    const WarpLift lift = runs.lift[r];
    int size = 1;
    while (size < maxBand && r + size < runs.count &&
           reinterpret_cast<std::uintptr_t>(runs.source[r + size]) ==
               at - static_cast<std::uintptr_t>(kConsecutiveRows * size) &&
           runs.lift[r + size].half == lift.half && runs.lift[r + size].odd == lift.odd) {
      ++size;
    }
    r += size;
  }
  bands.start[bands.count] = static_cast<std::int16_t>(runs.count);
}

// Every unit of the band of kRuns runs from `firstRun`.
template <class V, int kRuns>
void WarpBand(const WarpColumns& columns, const WarpRunList& runs, int firstRun) {
  using Reg = typename V::Reg;
  const std::uint8_t* source[kRuns];
  std::uint8_t* dest[kRuns];
  for (int i = 0; i < kRuns; ++i) {
    source[i] = runs.source[firstRun + i];
    dest[i] = runs.dest[firstRun + i];
  }
  const WarpLift lift = runs.lift[firstRun];
  const int units = columns.units;
  for (int unit = 0; unit < units; ++unit) {
    const int first = columns.unitFirst[unit];
    const int low = first + columns.valueOffset[columns.unitLow[unit]];
    Reg rows[kRuns];  // rows[i]: the row run i reads for the number at hand
    for (int i = 1; i < kRuns; ++i) rows[i] = V::Load(source[i] + low);
    Reg pixels[kRuns];
    for (int i = 0; i < kRuns; ++i) pixels[i] = V::Zero();
    const Reg numbers = V::Load(columns.unitNumber[unit]);
    Reg number = V::Zero();
    const std::uint8_t* row = source[0] + low;
    const int count = columns.unitCount[unit];
    for (int n = 0; n < count; ++n, row += kConsecutiveRows) {
      rows[0] = V::Load(row);
      const typename V::Mask mask = V::Matches(numbers, number);
      for (int i = 0; i < kRuns; ++i) pixels[i] = V::Merge(pixels[i], rows[i], mask);
      for (int i = kRuns - 1; i > 0; --i) rows[i] = rows[i - 1];
      number = V::Add(number, V::Splat(1));
    }
    if (lift.on) {  // the same for all the band's runs
      const Reg lifts = WarpLifts<V>(columns, first, lift);
      for (int i = 0; i < kRuns; ++i) pixels[i] = V::Add(pixels[i], lifts);
    }
    for (int i = 0; i < kRuns; ++i) V::Store(dest[i] + first, pixels[i]);
  }
}

template <class V, int... kSizes>
constexpr auto WarpBandsBySize(std::integer_sequence<int, kSizes...>) {
  using Fn = void (*)(const WarpColumns&, const WarpRunList&, int);
  return std::array<Fn, sizeof...(kSizes)>{WarpBand<V, kSizes + 1>...};
}

// Units `firstUnit` to the last of every run. A band pays for itself over all of a run's units;
// for the last unit alone (after the pieces) the runs go four at a time.
template <class V>
void WarpUnitsAllRuns(const WarpColumns& columns, int firstUnit, const WarpRunList& runs) {
  if (columns.consecutive && firstUnit == 0) {
    WarpBands bands;
    FindWarpBands(runs, WarpMaxBand<V>(), bands);
    static constexpr auto kBand =
        WarpBandsBySize<V>(std::make_integer_sequence<int, WarpMaxBand<V>()>());
    for (int b = 0; b < bands.count; ++b) {
      const int first = bands.start[b];
      kBand[bands.start[b + 1] - first - 1](columns, runs, first);
    }
    return;
  }
  for (int unit = firstUnit; unit < columns.units; ++unit) {
    if (columns.consecutive) {
      WarpUnitAllRuns<V, true>(columns, unit, runs);
    } else {
      WarpUnitAllRuns<V, false>(columns, unit, runs);
    }
  }
}

// The pieces of kRuns runs from `firstRun` (kernels.h), each piece's loads ahead of its
// stores.
struct WarpPiece {
  std::uint8_t bytes[kWarpPieceBytes];
};

template <int kRuns>
void WarpPieceRuns(const WarpColumns& columns, const WarpRunList& runs, int firstRun) {
  const std::uint8_t* source[kRuns];
  std::uint8_t* dest[kRuns];
  for (int r = 0; r < kRuns; ++r) {
    source[r] = runs.source[firstRun + r];
    dest[r] = runs.dest[firstRun + r];
  }
  // The plan in locals: the stores could otherwise alias it.
  const int pieces = columns.pieces;
  const std::int16_t* pieceAt = columns.pieceAt;
  const std::int32_t* pieceFrom = columns.pieceFrom;
  for (int i = 0; i < pieces; ++i) {
    const int at = pieceAt[i], from = pieceFrom[i];
    WarpPiece piece[kRuns];
    for (int r = 0; r < kRuns; ++r) std::memcpy(&piece[r], source[r] + from, sizeof piece[r]);
    for (int r = 0; r < kRuns; ++r) std::memcpy(dest[r] + at, &piece[r], sizeof piece[r]);
  }
}

template <class V>
void WarpRuns(const WarpColumns& columns, const WarpRunList& runs) {
  if (columns.unitBytes != V::kBytes) {
    kScalar.warpRuns(columns, runs);
    return;
  }
  if (!runs.lift[0].on) {  // the same for every run of a call
    constexpr int kTogether = 4;
    int r = 0;
    for (; r + kTogether <= runs.count; r += kTogether) WarpPieceRuns<kTogether>(columns, runs, r);
    for (; r < runs.count; ++r) WarpPieceRuns<1>(columns, runs, r);
    WarpUnitsAllRuns<V>(columns, columns.units - 1, runs);  // the last unit, after the pieces
    return;
  }
  WarpUnitsAllRuns<V>(columns, 0, runs);
}

// Lissajous dots (kernels.h), V::kBytes / 2 dots at a time in 16-bit lanes. The factor times
// 128 fits 16 bits (|factor| ≤ 256), so the high half of its product with the amplitude is
// ⌊factor × amplitude / 512⌋ exactly.
template <class V>
typename V::Reg DotCoordinate(typename V::Reg factor, std::int16_t amplitude, std::int16_t centre) {
  const typename V::Reg scaled = V::MulHigh16(V::ShiftLeft16(factor, 7), V::Splat16(amplitude));
  return V::Add16(scaled, V::Splat16(centre));
}

// Per 16-bit lane: FFFFh where low ≤ value ≤ high, else 0.
template <class V>
typename V::Reg Within16(typename V::Reg value, int low, int high) {
  return V::And(V::Greater16(value, V::Splat16(static_cast<std::int16_t>(low - 1))),
                V::Greater16(V::Splat16(static_cast<std::int16_t>(high + 1)), value));
}

template <class V>
DotRange DotOffsets(const DotCurve& curve, int count, std::uint16_t* offsets) {
  using Reg = typename V::Reg;
  constexpr int kLanes = V::kBytes / 2;
  const Reg ones = V::Splat(0xFF);
  Reg lowest = ones, highest = V::Zero();
  // FF00h + (i mod 256) in each lane, stepped by a byte-wise add so the low byte wraps alone.
  Reg skipped = V::Iota16(kDotSkipped);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes, skipped = V::Add(skipped, V::Splat16(kLanes))) {
    Reg sx = V::Widen(curve.xs + i);
    Reg fy = V::Xor(V::WidenReversed(curve.ysEnd - i), ones);  // −sy − 1
    if (curve.xs2 != nullptr) {
      sx = V::Add16(sx, V::Widen(curve.xs2 + i));
      fy = V::Add16(fy, V::WidenReversed(curve.ysEnd2 - i));
    }
    const Reg x = DotCoordinate<V>(sx, curve.ampX, curve.centreX);
    const Reg y = DotCoordinate<V>(fy, curve.ampY, curve.centreY);
    const Reg drawn = V::And(Within16<V>(x, 2, 317), Within16<V>(y, 2, 197));
    const Reg offset = V::And(V::Add16(V::MulLow16(y, V::Splat16(320)), x), drawn);
    lowest = V::MinU16(lowest, V::Or(offset, V::Xor(drawn, ones)));
    highest = V::MaxU16(highest, offset);
    V::Store(reinterpret_cast<std::uint8_t*>(offsets + i),
             V::Or(offset, V::And(skipped, V::Xor(drawn, ones))));
  }
  DotCurve rest = curve;
  rest.xs += i;
  rest.ysEnd -= i;
  if (curve.xs2 != nullptr) rest.xs2 += i, rest.ysEnd2 -= i;
  DotRange range = kScalar.dotOffsets(rest, count - i, offsets + i);
  alignas(32) std::uint16_t low[kLanes], high[kLanes];
  V::Store(reinterpret_cast<std::uint8_t*>(low), lowest);
  V::Store(reinterpret_cast<std::uint8_t*>(high), highest);
  for (int k = 0; k < kLanes; ++k) {
    if (low[k] < range.lowest) range.lowest = low[k];
    if (high[k] > range.highest) range.highest = high[k];
  }
  return range;
}

// The stamps' rings as the pass weighs them. An add stamp adds 2 × (4, 3, 2, 1) by ring,
// and 4 r0 + 3 r1 + 2 r2 + r3 = 2 × box + across + down: the 3 × 3 box of counts around the
// pixel twice, the five counts across its row and the five down its column, each a sum of
// shifted rows or columns. The bright stamp adds 2 × (4, 1, 0, 0) more: 4 e0 + e1.
static_assert(kDotAddRings[0] == 8 && kDotAddRings[1] == 6 && kDotAddRings[2] == 4 &&
              kDotAddRings[3] == 2);
static_assert(kDotBrightExtraRings[0] == 8 && kDotBrightExtraRings[1] == 2 &&
              kDotBrightExtraRings[2] == 0 && kDotBrightExtraRings[3] == 0);

template <class V>
typename V::Reg Twice(typename V::Reg v) {
  if constexpr (requires { V::Twice(v); }) {
    return V::Twice(v);
  } else {
    return V::Add(v, v);
  }
}

template <class V>
typename V::Reg Sum3(const std::uint8_t* at) {
  return V::Add(V::Add(V::Load(at - 1), V::Load(at)), V::Load(at + 1));
}

// One strip of V::kBytes columns from column `column`, rows first..end − 1, walking down: each
// count row is read once, as it enters the five rows around the pixel row, and the sums down
// the columns and over the boxes move along with it (adding the row that enters, taking away
// the one that leaves, modulo 256 like everything here).
template <class V, bool kBright>
void DotPassStrip(const DotPass& pass, int column, int firstRow, int endRow) {
  using Reg = typename V::Reg;
  constexpr int kRow = kConsecutiveRows;
  const std::uint8_t* counts = pass.counts + column;
  const std::uint8_t* bright = pass.bright + column;
  // Each row of counts is done with two rows below it: the strip then clears the part of it
  // that the strip to its left reads (and the last strip its own too).
  const bool last = column + V::kBytes == kRow;
  std::uint8_t* doneCounts = pass.counts + column - (column > 0 ? V::kBytes : 0) - 2 * kRow;
  std::uint8_t* doneBright = kBright ? pass.bright + (doneCounts - pass.counts) : nullptr;
  const std::uint8_t* base = pass.base != nullptr ? pass.base + column : nullptr;
  std::uint8_t* dest = pass.dest + column;
  std::uint8_t* screen = pass.screen != nullptr ? pass.screen + column : nullptr;
  // Count rows r − 2 .. r + 1 around the first pixel row r; row r + 2 enters in the loop.
  const std::uint8_t* at = counts + kRow * (firstRow - 2);
  Reg leaving2 = V::Load(at), leaving1 = V::Load(at + kRow), leaving0 = V::Load(at + 2 * kRow);
  Reg leavingNext = V::Load(at + 3 * kRow);
  Reg down = V::Add(V::Add(leaving2, leaving1), V::Add(leaving0, leavingNext));
  Reg across1 = Sum3<V>(at + kRow), across0 = Sum3<V>(at + 2 * kRow);
  Reg acrossNext = Sum3<V>(at + 3 * kRow);
  Reg box = V::Add(V::Add(across1, across0), acrossNext);
  for (int row = firstRow; row < endRow; ++row) {
    const int p = kRow * row;
    const std::uint8_t* entering = counts + p + 2 * kRow;
    const Reg enteringDown = V::Load(entering);
    const Reg enteringAcross = Sum3<V>(entering);
    down = V::Add(down, enteringDown);  // rows r − 2 .. r + 2
    const Reg across = V::Add(across0, V::Add(V::Load(counts + p - 2), V::Load(counts + p + 2)));
    Reg half = V::Add(Twice<V>(box), V::Add(across, down));
    if (kBright) {
      const std::uint8_t* own = bright + p;
      const Reg centre = V::Load(own);
      const Reg ring1 = V::Add(V::Add(V::Load(own - 1), V::Load(own + 1)),
                               V::Add(V::Load(own - kRow), V::Load(own + kRow)));
      half = V::Add(half, V::Add(Twice<V>(Twice<V>(centre)), ring1));
    }
    Reg pixels = Twice<V>(half);
    if (base != nullptr) pixels = V::Add(pixels, V::Load(base + p));
    V::Store(dest + p, pixels);
    if (screen != nullptr) V::Store(screen + p, pixels);
    if (column > 0) V::Store(doneCounts + p, V::Zero());
    if (last) V::Store(doneCounts + p + (column > 0 ? V::kBytes : 0), V::Zero());
    if (kBright) {
      if (column > 0) V::Store(doneBright + p, V::Zero());
      if (last) V::Store(doneBright + p + (column > 0 ? V::kBytes : 0), V::Zero());
    }
    // Row r + 1 next: the column sums lose row r − 2, the boxes row r − 1's sums.
    down = V::Sub(down, leaving2);
    box = V::Sub(V::Add(box, enteringAcross), across1);
    leaving2 = leaving1, leaving1 = leaving0, leaving0 = leavingNext, leavingNext = enteringDown;
    across1 = across0, across0 = acrossNext, acrossNext = enteringAcross;
  }
}

template <class V>
void DotPassRun(const DotPass& pass) {
  constexpr int kRow = kConsecutiveRows;
  if (pass.first % kRow != 0 || pass.end % kRow != 0 || kRow % V::kBytes != 0) {
    kScalar.dotPass(pass);
    return;
  }
  for (int column = 0; column < kRow; column += V::kBytes) {
    if (pass.bright != nullptr) {
      DotPassStrip<V, true>(pass, column, pass.first / kRow, pass.end / kRow);
    } else {
      DotPassStrip<V, false>(pass, column, pass.first / kRow, pass.end / kRow);
    }
  }
}

// Set stamps write a few bytes a row, which vectors of whole rows do not serve.
inline void DotSetStamps(std::uint8_t* back, const std::uint16_t* offsets, int count,
                         const std::uint8_t* rings) {
  kScalar.dotSetStamps(back, offsets, count, rings);
}

// The table of one vector type's kernels, each taking the type's whole width.
template <class V>
constexpr Table TableOf() {
  return {RippleRun<V>,  BlitRun<V>,    WarpRun<V>,   WarpRuns<V>, V::kBytes,
          DotOffsets<V>, DotPassRun<V>, DotSetStamps, true};
}

}  // namespace
}  // namespace effects::kernels::vector

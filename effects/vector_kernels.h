// The vector kernels, written once over a vector type V and instantiated by the files compiled
// for an instruction set (kernels_sse41.cpp, kernels_avx2.cpp), each with its own V. Everything
// here has internal linkage, so no copy compiled for one instruction set can stand in for
// another's. V provides, on registers of V::kBytes bytes (a whole number of 16-byte lanes):
//
//   Load, Store          unaligned, V::kBytes bytes
//   Splat                one byte in every position
//   LoadLanes(p, o)      16 bytes from p + o[k] into lane k
//   Add                  per byte, modulo 256
//   Or, And, Zero        bitwise
//   IsZero(v)            per byte: FFh where v is 0, else 0
//   Equal(a, b)          per byte: FFh where a and b are equal, else 0
//   ShiftLeft16(v, n)    each 16-bit word shifted left by n
//   Blend(a, b, m)       per byte: b where bit 7 of m is set, else a
//   Shuffle(t, i)        per 16-byte lane: byte k = t[i[k] & 15] of the same lane, or 0 where
//                        bit 7 of i[k] is set
//   LaneIota             0, 1, …, 15 in every lane
#pragma once

#include <cstdint>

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

template <class V>
typename V::Reg RippleWindowByte(const std::uint8_t* window, typename V::Reg index) {
  using Reg = typename V::Reg;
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
template <class V>
typename V::Reg WarpLifted(const WarpColumns& columns, int first, typename V::Reg pixels,
                           WarpLift lift) {
  if (!lift.on) return pixels;
  pixels = V::Add(pixels, V::Add(V::Splat(lift.half), V::Load(columns.liftHalf + first)));
  return lift.odd != 0 ? V::Add(pixels, V::Load(columns.liftOdd + first)) : pixels;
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

// Two runs whose rows stand apart evenly: each number's byte mask serves both.
template <class V, bool kConsecutive>
void WarpUnitPair(const WarpColumns& columns, int unit, const WarpPair& pair) {
  using Reg = typename V::Reg;
  const int first = columns.unitFirst[unit];
  const int low = columns.unitLow[unit];
  const std::int32_t* offset = columns.valueOffset + low;
  const std::uint8_t* source0 = pair.source[0] + first + (kConsecutive ? *offset : 0);
  const std::uint8_t* source1 = pair.source[1] + first + (kConsecutive ? *offset : 0);
  const Reg numbers = V::Load(columns.unitNumber[unit]);
  Reg number = V::Zero(), pixels0 = V::Zero(), pixels1 = V::Zero();
  for (int n = 0; n < columns.unitCount[unit]; ++n) {
    const Reg mask = V::Equal(numbers, number);
    const int at = kConsecutive ? kConsecutiveRows * n : offset[n];
    pixels0 = V::Blend(pixels0, V::Load(source0 + at), mask);
    pixels1 = V::Blend(pixels1, V::Load(source1 + at), mask);
    number = V::Add(number, V::Splat(1));
  }
  V::Store(pair.dest[0] + first, WarpLifted<V>(columns, first, pixels0, pair.lift[0]));
  V::Store(pair.dest[1] + first, WarpLifted<V>(columns, first, pixels1, pair.lift[1]));
}

template <class V>
void WarpRunPair(const WarpColumns& columns, const WarpPair& pair) {
  if (columns.unitBytes != V::kBytes) {
    kScalar.warpRunPair(columns, pair);
    return;
  }
  for (int unit = 0; unit < columns.units; ++unit) {
    if (columns.consecutive) {
      WarpUnitPair<V, true>(columns, unit, pair);
    } else {
      WarpUnitPair<V, false>(columns, unit, pair);
    }
  }
}

}  // namespace
}  // namespace effects::kernels::vector

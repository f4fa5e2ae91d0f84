// The mixer's tight loop four frames at a time in 128-bit vectors of the compiler's own (the
// GNU vector extensions): the browser build's form, in WebAssembly's 128-bit SIMD. Elsewhere it
// compiles to the processor's own vectors, where the tests hold it to the plain form. Each
// frame's sample pair is read by a plain load, then the four frames go through the same integer
// steps as Interpolated and Apply lane by lane; the frames left over go the plain way.
#include <cstring>

#include "platform/ultrasound_run.h"

namespace platform {
namespace {

using Lanes = std::int32_t __attribute__((vector_size(16)));
using UnsignedLanes = std::uint32_t __attribute__((vector_size(16)));
constexpr int kLaneCount = 4;

Lanes LoadLanes(const std::int32_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void StoreLanes(std::int32_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// The word holding the sample pair at `position` (as Interpolated reads it).
template <bool kSixteenBit>
std::uint32_t PairAt(const std::uint8_t* memory, std::int32_t position) {
  const auto index = static_cast<std::uint32_t>(position) >> kFractionBits;
  return LoadLittle32(memory + ((kSixteenBit ? index << 1 : index) & kSynthMemoryMask));
}

// The pairs s0, s1 of the four frames from `position`, `delta` apart. The shifts that move a
// sample's top bit into the word's sign are taken unsigned, then the words as signed for the
// shifts back.
template <bool kSixteenBit>
void FetchPairs(const std::uint8_t* memory, std::int32_t position, std::int32_t delta, Lanes& s0,
                Lanes& s1) {
  const UnsignedLanes pair = {
      PairAt<kSixteenBit>(memory, position), PairAt<kSixteenBit>(memory, position + delta),
      PairAt<kSixteenBit>(memory, position + 2 * delta),
      PairAt<kSixteenBit>(memory, position + 3 * delta)};
  if constexpr (kSixteenBit) {
    s0 = reinterpret_cast<Lanes>(pair << 16) >> 16;
    s1 = reinterpret_cast<Lanes>(pair) >> 16;
  } else {
    s0 = (reinterpret_cast<Lanes>(pair << 24) >> 24) * 256;
    s1 = (reinterpret_cast<Lanes>(pair << 16) >> 24) * 256;
  }
}

template <bool kSixteenBit>
void RenderVector(const std::uint8_t* memory, const Run& run, std::int32_t* left,
                  std::int32_t* right, int frames) {
  const Lanes lanes = {0, 1, 2, 3};
  Lanes position = run.position + lanes * run.delta;
  std::int32_t first = run.position;  // lane 0's
  const std::int32_t delta = run.delta;
  const std::int32_t stride = kLaneCount * delta;
  const SideGain leftGain = run.left;  // kept apart from the sums they are added to
  const SideGain rightGain = run.right;
  int frame = 0;
  for (; frame + kLaneCount <= frames; frame += kLaneCount, first += stride) {
    Lanes s0, s1;
    FetchPairs<kSixteenBit>(memory, first, delta, s0, s1);
    const Lanes f = (position >> 1) & 0xFF;
    const Lanes s = (s0 * 256 + (s1 - s0) * f) >> 8;
    StoreLanes(left + frame, LoadLanes(left + frame) + ((s * leftGain.mult) >> leftGain.shift));
    StoreLanes(right + frame,
               LoadLanes(right + frame) + ((s * rightGain.mult) >> rightGain.shift));
    position += stride;
  }
  for (; frame < frames; ++frame, first += delta) {
    const int s = Interpolated<kSixteenBit>(memory, first);
    left[frame] += Apply(s, leftGain);
    right[frame] += Apply(s, rightGain);
  }
}

}  // namespace

RunRenderer VectorRunRenderer(bool sixteenBit) {
  return sixteenBit ? RenderVector<true> : RenderVector<false>;
}

}  // namespace platform

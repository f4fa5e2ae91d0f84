// The mixer's tight loop: one voice over a run of frames in which no bound is met and the gain
// holds, its output added to the sums of the block. Three forms give the same integers: plain
// code for every machine, AVX2 (eight frames at a time, the sample pairs gathered) where the
// processor has it, chosen when the program starts, and 128-bit vectors (four frames at a time),
// which the browser build runs.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/ultrasound_voice.h"

namespace platform {

// Little-endian loads, a single move on the hosts that are little-endian.
inline std::uint32_t LoadLittle32(const std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The sample at `position`, linearly interpolated with the next one by the top 8 bits of the
// fraction. s0 × (256 − f) + s1 × f is written as s0 × 256 + (s1 − s0) × f: the same integer.
// A 16-bit voice's samples i and i + 1 are the words at bytes 2i and 2i + 2 (mod 1 MB), an 8-bit
// voice's the bytes i and i + 1 as high bytes; the guard past the end holds what wraps.
template <bool kSixteenBit>
int Interpolated(const std::uint8_t* memory, std::int32_t position) {
  const auto index = static_cast<std::uint32_t>(position) >> kFractionBits;
  const int f = (position & 0x1FF) >> 1;
  const std::uint32_t pair =
      LoadLittle32(memory + ((kSixteenBit ? index << 1 : index) & kSynthMemoryMask));
  int s0 = 0;
  int s1 = 0;
  if constexpr (kSixteenBit) {
    s0 = static_cast<std::int16_t>(pair & 0xFFFF);
    s1 = static_cast<std::int16_t>(pair >> 16);
  } else {
    s0 = static_cast<std::int8_t>(pair & 0xFF) * 256;
    s1 = static_cast<std::int8_t>((pair >> 8) & 0xFF) * 256;
  }
  return (s0 * 256 + (s1 - s0) * f) >> 8;
}

inline std::int32_t Apply(int s, SideGain gain) { return (s * gain.mult) >> gain.shift; }

// A run: `frames` frames from `position`, moving by `delta` (1/512 sample, signed) each.
struct Run {
  std::int32_t position = 0;
  std::int32_t delta = 0;
  SideGain left, right;
};

using RunRenderer = void (*)(const std::uint8_t* memory, const Run& run, std::int32_t* left,
                             std::int32_t* right, int frames);

// The fastest form this processor runs, or the one `form` names.
RunRenderer RunRendererFor(bool sixteenBit, MixerForm form);

// The 128-bit form (ultrasound_run_vector.cpp).
RunRenderer VectorRunRenderer(bool sixteenBit);

}  // namespace platform

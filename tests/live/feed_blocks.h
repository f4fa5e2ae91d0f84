// Feeding a resampler the way the machine does: a stream cut into blocks with their start times.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/time.h"

namespace frontends {

// Feeds `in` (interleaved stereo at `rate`) in blocks of `blockFrames`, the first starting at
// `start`, appending to `out`; returns it.
template <typename Resampler>
std::vector<std::int16_t> Resample(Resampler& resampler, const std::vector<std::int16_t>& in,
                                   double rate, platform::Time start, std::size_t blockFrames,
                                   std::vector<std::int16_t> out = {}) {
  for (std::size_t first = 0; first < in.size() / 2; first += blockFrames) {
    platform::AudioBlock block;
    block.samples = in.data() + 2 * first;
    block.frames = std::min(blockFrames, in.size() / 2 - first);
    block.frameRate = rate;
    block.start = start + static_cast<platform::Time>(std::llround(first * 1e9 / rate));
    resampler.Add(block, out);
  }
  return out;
}

}  // namespace frontends

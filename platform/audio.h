// Sound as the machine hands it to a frontend: blocks of interleaved stereo 16-bit frames
// (left, right) at the sound card's output rate, in emulated-time order and without gaps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/time.h"

namespace platform {

struct AudioBlock {
  const std::int16_t* samples = nullptr;  // frames × 2 values, left then right
  std::size_t frames = 0;
  double frameRate = 0;  // output frames per second while this block plays
  Time start = 0;        // emulated time of the first frame
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Audio(const AudioBlock& block) = 0;
};

}  // namespace platform

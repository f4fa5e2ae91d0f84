/*
 * Amplifies each sound block into a buffer of its own, reused by the next block, and passes on a
 * copy of the block's description that points there.
 */
#include "platform/line_out.h"

#include <algorithm>

namespace platform {

void LineOut::Audio(const AudioBlock& block) {
  if (sink_ == nullptr) return;
  amplified_.resize(block.frames * 2);
  for (std::size_t i = 0; i < amplified_.size(); ++i) {
    // A sample of 5,000 becomes 40,000 and is held at 32,767 instead of wrapping round.
    amplified_[i] = static_cast<std::int16_t>(std::clamp(block.samples[i] * kGain, -32768, 32767));
  }
  AudioBlock out = block;
  out.samples = amplified_.data();
  sink_->Audio(out);
}

}  // namespace platform

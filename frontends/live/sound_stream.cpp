#include "frontends/live/sound_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frontends {
namespace {

std::int16_t ToSample(float value) {
  const long rounded = std::lround(value);
  return static_cast<std::int16_t>(std::clamp<long>(rounded, -32768, 32767));
}

// Catmull-Rom through x1 and x2 (f = 0 gives x1 exactly), with x0 and x3 as the neighbours.
float Cubic(float x0, float x1, float x2, float x3, float f) {
  return x1 + 0.5f * f *
                  (x2 - x0 +
                   f * (2.0f * x0 - 5.0f * x1 + 4.0f * x2 - x3 + f * (3.0f * (x1 - x2) + x3 - x0)));
}

}  // namespace

double SoundResampler::InputPosition(std::uint64_t n) const {
  return static_cast<double>(n) * (runRate_ / outputRate_) - runOrigin_;
}

SoundResampler::Sample SoundResampler::At(std::int64_t i) const {
  i = std::clamp<std::int64_t>(i, 0, runFrames_ - 1);
  return kept_[static_cast<std::size_t>(std::max<std::int64_t>(i - keptFirst_, 0))];
}

// Emits the output frames before `untilSeconds` whose four input neighbours are there; with
// `clampAtEnd` the run is over and its last frame stands for the ones that will not come.
void SoundResampler::Produce(std::vector<std::int16_t>& out, double untilSeconds, bool clampAtEnd) {
  for (;; ++next_) {
    if (static_cast<double>(next_) / outputRate_ >= untilSeconds) break;
    if (runRate_ == 0) {  // before the first block: silence
      out.push_back(0);
      out.push_back(0);
      continue;
    }
    const double p = InputPosition(next_);
    const auto i = static_cast<std::int64_t>(std::floor(p));
    if (!clampAtEnd && i + 2 >= runFrames_) break;
    const auto f = static_cast<float>(p - static_cast<double>(i));
    const Sample a = At(i - 1), b = At(i), c = At(i + 1), d = At(i + 2);
    out.push_back(ToSample(Cubic(a.left, b.left, c.left, d.left, f)));
    out.push_back(ToSample(Cubic(a.right, b.right, c.right, d.right, f)));
  }
  if (runRate_ == 0 || kept_.empty()) return;
  // Keep what the next output frame still reads: from one frame before its position on.
  const auto keepFrom = static_cast<std::int64_t>(std::floor(InputPosition(next_))) - 1;
  const std::int64_t drop = std::clamp<std::int64_t>(keepFrom - keptFirst_, 0,
                                                     static_cast<std::int64_t>(kept_.size()) - 1);
  kept_.erase(kept_.begin(), kept_.begin() + drop);
  keptFirst_ += drop;
}

void SoundResampler::BeginRun(const platform::AudioBlock& block, std::vector<std::int16_t>& out) {
  const double start = platform::ToSeconds(block.start);
  Produce(out, start, true);
  runRate_ = block.frameRate;
  // At the output's own rate every position is then a whole input frame, and the cubic at a
  // whole frame is that frame itself.
  runOrigin_ = runRate_ == outputRate_ ? static_cast<double>(next_) : start * runRate_;
  runFrames_ = 0;
  keptFirst_ = 0;
  kept_.clear();
}

void SoundResampler::Add(const platform::AudioBlock& block, std::vector<std::int16_t>& out) {
  if (block.frames == 0 || block.frameRate <= 0) return;
  if (block.frameRate != runRate_) BeginRun(block, out);
  for (std::size_t k = 0; k < block.frames; ++k) {
    kept_.push_back(
        {static_cast<float>(block.samples[2 * k]), static_cast<float>(block.samples[2 * k + 1])});
  }
  runFrames_ += static_cast<std::int64_t>(block.frames);
  Produce(out, std::numeric_limits<double>::infinity(), false);
}

}  // namespace frontends

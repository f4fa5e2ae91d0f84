#include "frontends/live/sound_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tools {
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

// ---- SoundResampler -------------------------------------------------------------------------

double SoundResampler::InputPosition(std::uint64_t n) const {
  return static_cast<double>(n) * (runRate_ / outputRate_) - runStart_ * runRate_;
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
  Produce(out, platform::ToSeconds(block.start), true);
  runRate_ = block.frameRate;
  runStart_ = platform::ToSeconds(block.start);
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

// ---- SoundQueue ---------------------------------------------------------------------------

SoundQueue::SoundQueue(std::size_t capacityFrames, int rate, int latencyFrames)
    : ring_(capacityFrames * 2, 0),
      capacity_(capacityFrames),
      rate_(rate),
      latencyFrames_(latencyFrames) {}

std::size_t SoundQueue::Push(const std::int16_t* samples, std::size_t frames) {
  const std::uint64_t w = written_.load(std::memory_order_relaxed);
  const std::uint64_t r = read_.load(std::memory_order_acquire);
  const std::size_t n = std::min<std::size_t>(frames, capacity_ - static_cast<std::size_t>(w - r));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = static_cast<std::size_t>((w + k) % capacity_) * 2;
    ring_[at] = samples[2 * k];
    ring_[at + 1] = samples[2 * k + 1];
  }
  written_.store(w + n, std::memory_order_release);
  return n;
}

std::size_t SoundQueue::Buffered() const {
  return static_cast<std::size_t>(written_.load(std::memory_order_acquire) -
                                  read_.load(std::memory_order_acquire));
}

void SoundQueue::Pull(std::int16_t* out, std::size_t frames, std::int64_t wallNs) {
  const std::uint64_t r = read_.load(std::memory_order_relaxed);
  const std::uint64_t w = written_.load(std::memory_order_acquire);
  const std::size_t n = std::min<std::size_t>(frames, static_cast<std::size_t>(w - r));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = static_cast<std::size_t>((r + k) % capacity_) * 2;
    out[2 * k] = ring_[at];
    out[2 * k + 1] = ring_[at + 1];
  }
  std::fill(out + 2 * n, out + 2 * frames, std::int16_t{0});
  read_.store(r + n, std::memory_order_release);
  const bool draining = draining_.load();
  if (n < frames && !draining) underruns_.fetch_add(1);
  const std::size_t counted = draining ? frames : n;
  const std::lock_guard<std::mutex> lock(clockMutex_);
  takenAtPull_ += counted;
  pullWall_ = wallNs;
  pulledFrames_ = counted;
}

platform::Time SoundQueue::FramesToTime(double frames) const {
  return static_cast<platform::Time>(std::floor(frames * platform::kSecond / rate_));
}

platform::Time SoundQueue::Heard(std::int64_t wallNs) {
  const std::lock_guard<std::mutex> lock(clockMutex_);
  if (pullWall_ < 0) return FramesToTime(-latencyFrames_);
  const double elapsed =
      std::clamp(static_cast<double>(wallNs - pullWall_) * rate_ / platform::kSecond, 0.0,
                 static_cast<double>(pulledFrames_));
  const platform::Time heard =
      FramesToTime(static_cast<double>(takenAtPull_) - latencyFrames_ + elapsed);
  if (!heardAny_ || heard > lastHeard_) lastHeard_ = heard;
  heardAny_ = true;
  return lastHeard_;
}

std::int64_t SoundQueue::LastPullWall() const {
  const std::lock_guard<std::mutex> lock(clockMutex_);
  return pullWall_;
}

}  // namespace tools

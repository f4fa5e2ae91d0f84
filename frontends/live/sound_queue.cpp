/*
 * Carries stereo frames from the machine to the device's callback and derives the emulated time
 * being heard from what the device took. Push and Pull share a ring through two running counters,
 * without a lock. Each Pull also records its wall time and frame count under clockMutex_, and
 * Heard interpolates from these.
 */
#include "frontends/live/sound_queue.h"

#include <algorithm>
#include <cmath>

namespace frontends {

SoundQueue::SoundQueue(std::size_t capacityFrames, int rate, int latencyFrames)
    : ring_(capacityFrames * 2, 0),
      capacity_(capacityFrames),
      rate_(rate),
      latencyFrames_(latencyFrames) {}

std::size_t SoundQueue::Push(const std::int16_t* samples, std::size_t frames) {
  const std::uint64_t w = written_.load(std::memory_order_relaxed);
  const std::uint64_t r = read_.load(std::memory_order_acquire);
  // The counters don't wrap at the capacity, so w - r is the fill. With capacity 4, w = 6 and r =
  // 3, one more frame fits, in slot 2.
  const std::size_t n = std::min<std::size_t>(frames, capacity_ - static_cast<std::size_t>(w - r));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = static_cast<std::size_t>((w + k) % capacity_) * 2;
    ring_[at] = samples[2 * k];
    ring_[at + 1] = samples[2 * k + 1];
  }
  // Published after the samples are in place; Pull's acquire load then sees them complete.
  written_.store(w + n, std::memory_order_release);
  return n;
}

void SoundQueue::Pull(std::int16_t* out, std::size_t frames, std::int64_t wallNs) {
  if (holding_.load()) {
    std::fill(out, out + 2 * frames, std::int16_t{0});
    const std::lock_guard<std::mutex> lock(clockMutex_);
    pullWall_ = wallNs;
    pulledFrames_ = 0;
    return;
  }
  const std::uint64_t r = read_.load(std::memory_order_relaxed);
  const std::uint64_t w = written_.load(std::memory_order_acquire);
  const std::size_t n = std::min<std::size_t>(frames, static_cast<std::size_t>(w - r));
  const int volume = volume_.load();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = static_cast<std::size_t>((r + k) % capacity_) * 2;
    for (int c = 0; c < 2; ++c) {
      const int v = ring_[at + c] * volume;  // rounded to the nearest, halves away from zero
      // Division truncates toward zero, hence the signed 50: -3 at 50 % is -150, then -200 / 100 =
      // -2.
      out[2 * k + c] = static_cast<std::int16_t>((v + (v < 0 ? -50 : 50)) / 100);
    }
  }
  std::fill(out + 2 * n, out + 2 * frames, std::int16_t{0});
  read_.store(r + n, std::memory_order_release);
  const bool draining = draining_.load();
  if (n < frames && !draining) underruns_.fetch_add(1);
  // In an underrun the clock waits for the missing sound: of 512 frames asked with 200 queued, 200
  // count. When draining, all 512 do.
  const std::size_t counted = draining ? frames : n;
  const std::lock_guard<std::mutex> lock(clockMutex_);
  takenAtPull_ += counted;
  pullWall_ = wallNs;
  pulledFrames_ = counted;
}

// The underrun count and the volume carry over from the run before.
void SoundQueue::Restart(platform::Time origin) {
  written_ = 0;
  read_ = 0;
  draining_ = false;
  holding_ = true;
  const std::lock_guard<std::mutex> lock(clockMutex_);
  origin_ = origin;
  takenAtPull_ = 0;
  pullWall_ = -1;
  pulledFrames_ = 0;
  lastHeard_ = 0;
  heardAny_ = false;
}

void SoundQueue::SetHolding(bool holding, std::int64_t wallNs) {
  const std::lock_guard<std::mutex> lock(clockMutex_);
  if (holding) {
    // Must precede clearing pulledFrames_, which removes the time elapsed since the pull from the
    // sum.
    HeardLocked(wallNs);  // the clock stops where it is now
    pulledFrames_ = 0;
  }
  holding_ = holding;
}

platform::Time SoundQueue::FramesToTime(double frames) const {
  return origin_ + static_cast<platform::Time>(std::floor(frames * platform::kSecond / rate_));
}

platform::Time SoundQueue::Heard(std::int64_t wallNs) {
  const std::lock_guard<std::mutex> lock(clockMutex_);
  return HeardLocked(wallNs);
}

platform::Time SoundQueue::HeardLocked(std::int64_t wallNs) {
  if (pullWall_ < 0 && !heardAny_) return FramesToTime(-latencyFrames_);
  const double elapsed =
      pullWall_ < 0 ? 0.0
                    : std::clamp(static_cast<double>(wallNs - pullWall_) * rate_ / platform::kSecond,
                                 0.0, static_cast<double>(pulledFrames_));
  // With a latency of 480 frames at 48,000 Hz, 4 ms after a first pull of 480: 480 - 480 + 192
  // frames, or 4 ms past the origin.
  const platform::Time heard =
      FramesToTime(static_cast<double>(takenAtPull_) - latencyFrames_ + elapsed);
  // The first value may be negative, below the initial lastHeard_ of 0, so heardAny_ lets it
  // through.
  if (!heardAny_ || heard > lastHeard_) lastHeard_ = heard;
  heardAny_ = true;
  return lastHeard_;
}

std::int64_t SoundQueue::LastPullWall() const {
  const std::lock_guard<std::mutex> lock(clockMutex_);
  return pullWall_;
}

}  // namespace frontends

/*
 * Keeps scanned frames in step with the emulated time being heard. Frames are copied into a queue
 * stamped with their due time, and the newest due one becomes current when the clock reaches it.
 * Buffers circulate between the queue, the current frame and a spare list, so pixel storage is
 * reused. The rest records how late frames went up and where wall time went, and works out how far
 * the machine may run ahead.
 */
#include "frontends/live/pacing.h"

#include <algorithm>

#include "platform/vga.h"

namespace frontends {

std::int64_t WallNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WallClock::Restart(platform::Time origin) {
  from_ = origin;
  start_ = -1;
  started_ = false;
}

void WallClock::Start() {
  start_ = WallNow();
  started_ = true;
}

void WallClock::SetPaused(bool paused) {
  // A negative start_ means standing, so a call that asks for the present state changes nothing.
  if (!started_ || paused == (start_ < 0)) return;
  if (paused) {
    // Read before start_ is cleared: afterwards Heard would return the old from_ and lose the time
    // run since.
    from_ = Heard();
    start_ = -1;
  } else {
    start_ = WallNow();
  }
}

platform::Time WallClock::Heard() {
  if (start_ < 0) return from_;
  return from_ + (WallNow() - start_);
}

platform::ScannedFrame HeldFrame::View() const {
  platform::ScannedFrame frame;
  frame.index = index;
  frame.mode = mode;
  if (mode == platform::kGraphicsMode) {
    frame.pixels = content;
  } else {
    frame.text = content;
  }
  frame.dac = dac;
  return frame;
}

platform::Time ShowTime(std::int64_t index) {
  using platform::Vga;
  return platform::EventTime(0, index, Vga::kClocksPerRefresh, Vga::kPixelClockHz);
}

// ---- FramePacer ---------------------------------------------------------------------------

void FramePacer::Hold(const platform::ScannedFrame& frame) {
  HeldFrame held;
  if (!spare_.empty()) {
    held = std::move(spare_.back());
    spare_.pop_back();
  }
  held.index = frame.index;
  held.showAt = ShowTime(frame.index);
  held.mode = frame.mode;
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  held.content.assign(content.begin(), content.end());
  std::copy_n(frame.dac.begin(), std::min<std::size_t>(frame.dac.size(), held.dac.size()),
              held.dac.begin());
  held_.push_back(std::move(held));
}

const HeldFrame* FramePacer::TakeDue(platform::Time heard) {
  if (held_.empty() || held_.front().showAt > heard) return nullptr;
  spare_.push_back(std::move(current_));
  current_ = std::move(held_.front());
  held_.pop_front();
  // With frames due at 14, 28 and 43 ms and 30 ms heard, the second replaces the first: one shown,
  // one dropped, one still held. This relies on frames being held in rising index order.
  while (!held_.empty() && held_.front().showAt <= heard) {
    spare_.push_back(std::move(current_));
    current_ = std::move(held_.front());
    held_.pop_front();
    ++dropped_;
  }
  ++shown_;
  return &current_;
}

void FramePacer::Clear() {
  while (!held_.empty()) {
    spare_.push_back(std::move(held_.front()));
    held_.pop_front();
  }
}

std::optional<platform::Time> FramePacer::NextShowAt() const {
  if (held_.empty()) return std::nullopt;
  return held_.front().showAt;
}

// ---- OffsetStats ----------------------------------------------------------------------------

void OffsetStats::Add(platform::Time offset) {
  ++count_;
  sum_ += static_cast<double>(offset);
  // The maximum takes the magnitude, while the sum keeps the sign: offsets of -3 and +5 ms give a
  // mean of 1 and a maximum of 5.
  max_ = std::max(max_, offset < 0 ? -offset : offset);
  if (offset > ShowTime(1)) ++late_;
}

double OffsetStats::MeanMs() const {
  return count_ == 0 ? 0 : sum_ / static_cast<double>(count_) / platform::kMillisecond;
}

double OffsetStats::MaxMs() const { return static_cast<double>(max_) / platform::kMillisecond; }

// ---- WorkStats ----------------------------------------------------------------------------

void WorkStats::Enter(std::int64_t wallNs) {
  if (left_ >= 0) emulation_ += wallNs - left_;
  entered_ = wallNs;
  slept_ = 0;
}

void WorkStats::Leave(std::int64_t wallNs) {
  frontend_ += std::max<std::int64_t>(wallNs - entered_ - slept_, 0);
  slept_ = 0;
  left_ = wallNs;
}

void WorkStats::NewRun() {
  left_ = -1;
  emulation_ = 0;
  frontend_ = 0;
  lastLive_ = false;
}

bool WorkStats::Retrace(bool live) {
  // Both ends of the interval must be live. The frontend time of the call in progress is added at
  // Leave, so it falls into the next interval.
  const bool counted = live && lastLive_;
  if (counted) {
    emulationMax_ = std::max(emulationMax_, emulation_);
    frontendMax_ = std::max(frontendMax_, frontend_);
  }
  lastLive_ = live;
  lastEmulation_ = emulation_;
  lastFrontend_ = frontend_;
  emulation_ = 0;
  frontend_ = 0;
  return counted;
}

platform::Time LeadFor(int latencyFrames, int bufferFrames, int deviceRate) {
  // Multiplied before dividing, since 1024 / 48000 alone would truncate to 0. For 512 + 512 frames
  // at 48000 Hz this is 21.3 ms, and the whole lead about 55 ms.
  const platform::Time frames =
      static_cast<platform::Time>(latencyFrames + bufferFrames) * platform::kSecond / deviceRate;
  return frames + 2 * ShowTime(1) + 5 * platform::kMillisecond;
}

}  // namespace frontends

// Pacing a live run: one master clock says which emulated time is being heard; the machine may
// run ahead of it by a small lead, and every scanned frame waits until its sound is heard.
//
// A scanned frame is handed out at the start of a retrace and is what the monitor showed
// during the refresh that ends there. It is put on the screen when the sound of that refresh's
// start is heard, and it stays until the next one: the picture is on the screen while its
// sound plays, as on the monitor. When frames come faster than the screen can take them
// (behind, or a display slower than 70 Hz), the newest due frame is shown and the older ones
// are dropped. The display's vertical sync is never the clock.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/frontend.h"
#include "platform/time.h"

namespace frontends {

// The clock a live run is paced by.
class MasterClock {
 public:
  virtual ~MasterClock() = default;
  // A new run whose sound starts at emulated time `origin`: the clock stands before it until
  // Start.
  virtual void Restart(platform::Time origin) = 0;
  virtual void Start() = 0;
  virtual bool started() const = 0;
  // A paused clock stands still; it goes on from there when let go.
  virtual void SetPaused(bool paused) = 0;
  // The emulated time whose sound is being heard now (never going back within a run).
  virtual platform::Time Heard() = 0;
};

// Nanoseconds of the monotonic wall clock.
std::int64_t WallNow();

// The clock of a silent run: emulated time follows the wall clock from Start on.
class WallClock final : public MasterClock {
 public:
  // `from`: the emulated time heard at Start.
  explicit WallClock(platform::Time from = 0) : from_(from) {}
  void Restart(platform::Time origin) override;
  void Start() override;
  bool started() const override { return started_; }
  void SetPaused(bool paused) override;
  platform::Time Heard() override;

 private:
  platform::Time from_;
  std::int64_t start_ = -1;  // wall time from which it runs; -1 while standing
  bool started_ = false;
};

// A scanned frame kept until its time has come.
struct HeldFrame {
  std::int64_t index = 0;
  platform::Time showAt = 0;  // emulated time its sound starts
  std::uint8_t mode = platform::kTextMode;
  std::vector<std::uint8_t> content;  // the 64,000 pixels or the 4,000 text bytes
  std::array<std::uint8_t, 768> dac{};

  // A ScannedFrame whose spans point into this one.
  platform::ScannedFrame View() const;
};

// The emulated time at which frame `index` goes on the screen: the start of the refresh whose
// picture it is.
platform::Time ShowTime(std::int64_t index);

// Frames waiting for their sound, oldest first.
class FramePacer {
 public:
  void Hold(const platform::ScannedFrame& frame);
  // The newest held frame whose time has come at `heard` (the older due ones are dropped), or
  // nullptr. The pointer stays valid until the next call of TakeDue.
  const HeldFrame* TakeDue(platform::Time heard);
  std::optional<platform::Time> NextShowAt() const;
  // The frame last taken (on the screen), or nullptr before the first.
  const HeldFrame* current() const { return shown_ > 0 ? &current_ : nullptr; }
  // Forgets the held frames (a new run); the frame on the screen stays current.
  void Clear();
  std::size_t held() const { return held_.size(); }
  std::int64_t shown() const { return shown_; }
  std::int64_t dropped() const { return dropped_; }

 private:
  std::deque<HeldFrame> held_;
  std::vector<HeldFrame> spare_;  // storage to reuse
  HeldFrame current_;             // the frame last taken
  std::int64_t shown_ = 0, dropped_ = 0;
};

// How late each shown frame went up after its sound began (emulated ns).
class OffsetStats {
 public:
  void Add(platform::Time offset);
  std::int64_t count() const { return count_; }
  double MeanMs() const;
  double MaxMs() const;
  // Frames that went up more than one refresh period (14.3 ms) after their sound.
  std::int64_t late() const { return late_; }

 private:
  std::int64_t count_ = 0, late_ = 0;
  double sum_ = 0;
  platform::Time max_ = 0;
};

// The largest wall time spent between two retraces in emulated work (the machine running the
// program from one scanned frame to the next) and in the frontend's own work (converting,
// drawing, presenting, the sound path), without its waits. Either one longer than a refresh
// would hold up the picture. The machine calls into the frontend (Enter) and gets control
// back (Leave); the time between is emulation, the time inside less the sleeps is frontend.
class WorkStats {
 public:
  void Enter(std::int64_t wallNs);
  void Leave(std::int64_t wallNs);
  void Slept(std::int64_t ns) { slept_ += ns; }
  // A scanned frame has arrived (call after Enter): closes the interval since the one before.
  // Only intervals between two live frames count: not those of a run going to a scene, nor
  // the first one after it. True when this interval counted.
  bool Retrace(bool live);
  // A new run of the PC begins (at a jump, or again from power-on with --loop): the time up to
  // its first frame (the end of the run before, its sound played out) is not work between two
  // retraces.
  void NewRun();
  // The interval Retrace closed last: its emulation and frontend work, ms.
  double LastEmulationMs() const { return static_cast<double>(lastEmulation_) / 1e6; }
  double LastFrontendMs() const { return static_cast<double>(lastFrontend_) / 1e6; }
  double EmulationMaxMs() const { return static_cast<double>(emulationMax_) / 1e6; }
  double FrontendMaxMs() const { return static_cast<double>(frontendMax_) / 1e6; }

 private:
  std::int64_t entered_ = 0, left_ = -1, slept_ = 0;  // wall ns; left_ -1 before the first
  std::int64_t emulation_ = 0, frontend_ = 0;         // ns in the present interval
  std::int64_t emulationMax_ = 0, frontendMax_ = 0;
  std::int64_t lastEmulation_ = 0, lastFrontend_ = 0;
  bool lastLive_ = false;
};

// How far the machine may run ahead of the heard time: past the device's latency, enough
// queued sound that every pull finds a whole buffer, with room for two frames of emulation and
// scheduling.
platform::Time LeadFor(int latencyFrames, int bufferFrames, int deviceRate);
inline constexpr platform::Time kSilentLead = 30 * platform::kMillisecond;

// How long a present takes, as the lead must allow for it: the machine cannot make sound while
// a picture goes up, so a display path slower than the queued sound would starve the device.
// The lead grows by twice the recent longest present (which decays by a sixteenth a present),
// up to 150 ms.
class PresentCost {
 public:
  void Add(std::int64_t wallNs) { recent_ = std::max(wallNs, recent_ - recent_ / 16); }
  platform::Time Lead(platform::Time base) const {
    return base + std::min<platform::Time>(2 * recent_, 150 * platform::kMillisecond);
  }

 private:
  std::int64_t recent_ = 0;  // ns
};

}  // namespace frontends

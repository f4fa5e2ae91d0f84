// The queue between the machine and the audio device's callback, which is also the master
// clock of a live run with sound.
//
// Time mapping: device frame n of a run is the sound of emulated time origin + n / rate (the
// resampler keeps that over the whole run), and the queue turns "frames the device has taken"
// back into emulated time.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/time.h"

namespace frontends {

// A single-producer, single-consumer queue of stereo frames at the device's rate. The machine
// pushes, the device's callback pulls; the frames the device has taken give the emulated time
// that is being heard. While the queue holds (before a run's sound starts, paused), the device
// gets silence and the clock stands still.
class SoundQueue {
 public:
  // latencyFrames: how far the audible sound lags the frames handed to the device at a pull
  // (the caller knows its device: one buffer when the device consumes a buffer as it is
  // handed over, two when it plays one buffer while the next is handed over).
  SoundQueue(std::size_t capacityFrames, int rate, int latencyFrames);

  // Producer side. Returns the frames accepted (fewer only when the queue is full).
  std::size_t Push(const std::int16_t* samples, std::size_t frames);

  // Consumer side: fills `frames` stereo frames, scaled by the volume; past the queued sound
  // it fills silence and counts an underrun. Once the run is draining at its end, silence is
  // no underrun and moves the clock on like sound. wallNs: the wall clock now.
  void Pull(std::int16_t* out, std::size_t frames, std::int64_t wallNs);

  // A new run whose frame 0 is the sound of emulated time `origin`: empty, holding, the clock
  // at the origin less the latency. Only while the consumer is held off (the device locked).
  void Restart(platform::Time origin);
  // Holding gives the device silence and stops the clock where it is at `wallNs`; letting go
  // plays on from the frame where it stopped.
  void SetHolding(bool holding, std::int64_t wallNs);
  bool holding() const { return holding_.load(); }
  void SetDraining() { draining_ = true; }
  // 0 to 100 % of the samples' amplitude; takes effect at the next pull.
  void SetVolume(int percent) { volume_ = percent; }

  // The emulated time being heard at wall time `wallNs`: the origin plus the frames taken by
  // the device less the latency, advanced by the wall clock since the last pull (never past
  // what it took), and never going back. Before the first pull: the origin less the latency.
  platform::Time Heard(std::int64_t wallNs);
  // Wall time of the last pull; -1 before the first.
  std::int64_t LastPullWall() const;

  std::uint64_t underruns() const { return underruns_.load(); }
  int rate() const { return rate_; }

 private:
  platform::Time HeardLocked(std::int64_t wallNs);
  platform::Time FramesToTime(double frames) const;

  std::vector<std::int16_t> ring_;  // capacity × 2
  std::size_t capacity_;
  int rate_;
  int latencyFrames_;
  std::atomic<std::uint64_t> written_{0};  // frames pushed in this run
  std::atomic<std::uint64_t> read_{0};     // frames pulled from the ring in this run
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<bool> draining_{false};
  std::atomic<bool> holding_{false};
  std::atomic<int> volume_{100};

  mutable std::mutex clockMutex_;   // guards the members below (callback vs. machine thread)
  platform::Time origin_ = 0;       // emulated time of the run's frame 0
  std::uint64_t takenAtPull_ = 0;   // frames taken, as of the last pull (and silence, draining)
  std::int64_t pullWall_ = -1;      // wall ns of the last pull
  std::size_t pulledFrames_ = 0;    // frames counted in the last pull
  platform::Time lastHeard_ = 0;    // the value last returned, for monotony
  bool heardAny_ = false;
};

}  // namespace frontends

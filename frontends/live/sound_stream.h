// The live sound path without the audio library: the card's stream resampled to the device's
// rate, and the queue between the machine and the device's callback that is also the master
// clock of a live run.
//
// Time mapping: device frame n is the sound of emulated time n / deviceRate. The resampler
// keeps that exactly over the whole run (it works from the blocks' start times, so nothing
// drifts), and the queue turns "frames the device has taken" back into emulated time.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/time.h"

namespace tools {

// Converts the card's blocks (44,100 Hz at power-on, 30,870 Hz once the program sets 20
// voices, or any other rate) into one stream at the device's rate. Within a run of one rate it
// interpolates with a four-point cubic (Catmull-Rom); at a change of rate the new run starts at
// its block's start time. Time before the first block is silence.
class SoundResampler {
 public:
  explicit SoundResampler(int outputRate) : outputRate_(outputRate) {}

  // Appends every output frame (interleaved stereo) whose input is complete to `out`.
  void Add(const platform::AudioBlock& block, std::vector<std::int16_t>& out);
  // Output frames produced so far.
  std::uint64_t produced() const { return next_; }
  int outputRate() const { return outputRate_; }

 private:
  struct Sample {
    float left = 0, right = 0;
  };
  void BeginRun(const platform::AudioBlock& block, std::vector<std::int16_t>& out);
  void Produce(std::vector<std::int16_t>& out, double untilSeconds, bool clampAtEnd);
  Sample At(std::int64_t i) const;
  double InputPosition(std::uint64_t n) const;

  int outputRate_;
  std::uint64_t next_ = 0;      // next output frame
  double runRate_ = 0;          // input rate of the present run; 0 before the first block
  double runStart_ = 0;         // seconds: emulated time of the run's first input frame
  std::int64_t runFrames_ = 0;  // input frames received in the run
  std::int64_t keptFirst_ = 0;  // run index of kept_[0]
  std::vector<Sample> kept_;    // the input frames still needed for interpolation
};

// A single-producer, single-consumer queue of stereo frames at the device's rate. The machine
// pushes, the device's callback pulls; the frames the device has taken give the emulated time
// that is being heard.
class SoundQueue {
 public:
  // latencyFrames: how far the audible sound lags the frames handed to the device at a pull
  // (the caller knows its device: one buffer when the device consumes a buffer as it is
  // handed over, two when it plays one buffer while the next is handed over).
  SoundQueue(std::size_t capacityFrames, int rate, int latencyFrames);

  // Producer side. Returns the frames accepted (fewer only when the queue is full).
  std::size_t Push(const std::int16_t* samples, std::size_t frames);
  std::size_t Buffered() const;

  // Consumer side: fills `frames` stereo frames; past the queued sound it fills silence and
  // counts an underrun. Once the run is draining at its end, silence is no underrun and moves
  // the clock on like sound. wallNs: the wall clock now.
  void Pull(std::int16_t* out, std::size_t frames, std::int64_t wallNs);
  void SetDraining() { draining_ = true; }

  // The emulated time being heard at wall time `wallNs`: the frames taken by the device less
  // the latency, advanced by the wall clock since the last pull (never past what it took), and
  // never going back. Before the first pull: minus the latency.
  platform::Time Heard(std::int64_t wallNs);
  // Wall time of the last pull; -1 before the first.
  std::int64_t LastPullWall() const;

  std::uint64_t underruns() const { return underruns_.load(); }
  int rate() const { return rate_; }

 private:
  platform::Time FramesToTime(double frames) const;

  std::vector<std::int16_t> ring_;  // capacity × 2
  std::size_t capacity_;
  int rate_;
  int latencyFrames_;
  std::atomic<std::uint64_t> written_{0};  // frames pushed, ever
  std::atomic<std::uint64_t> read_{0};     // frames pulled from the ring, ever
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<bool> draining_{false};

  mutable std::mutex clockMutex_;  // guards the three below (callback vs. machine thread)
  std::uint64_t takenAtPull_ = 0;  // frames taken, as of the last pull (and silence, draining)
  std::int64_t pullWall_ = -1;     // wall ns of the last pull
  std::size_t pulledFrames_ = 0;   // sound frames (not silence) in the last pull
  platform::Time lastHeard_ = 0;   // the value last returned, for monotony
  bool heardAny_ = false;
};

}  // namespace tools

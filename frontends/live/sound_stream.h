// The card's stream at another rate with nothing but the C++ library: the portable resampler,
// for builds that have no libsamplerate (the browser page). The window uses the sinc converter
// of sinc_resampler.h, whose images lie some 60 dB lower.
//
// Time mapping: output frame n is the sound of emulated time n / outputRate. The resampler
// keeps that exactly over the whole run (it works from the blocks' start times, so nothing
// drifts).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/time.h"

namespace frontends {

// Converts the card's blocks (44,100 Hz at power-on, 30,870 Hz once the program sets 20
// voices, or any other rate) into one stream at the device's rate. Within a run of one rate it
// interpolates with a four-point cubic (Catmull-Rom); at a change of rate the new run starts at
// its block's start time. A run at the device's own rate is handed on unchanged, sample for
// sample, from the first output frame at or after its start (less than a frame late). Time
// before the first block is silence.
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
  double runOrigin_ = 0;        // the run's input position at output frame 0
  std::int64_t runFrames_ = 0;  // input frames received in the run
  std::int64_t keptFirst_ = 0;  // run index of kept_[0]
  std::vector<Sample> kept_;    // the input frames still needed for interpolation
};

}  // namespace frontends

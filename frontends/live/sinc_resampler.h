// The card's sound at the audio device's rate.
//
// The card plays at its own rate (44,100 Hz at power-on, 30,870 Hz once the program sets 20
// voices); the device runs at whatever rate it chose. Within a run of one input rate the
// stream goes through libsamplerate's best sinc converter: flat within 0.04 dB up to 12 kHz,
// its images above the card's Nyquist frequency (15,435 Hz) more than 120 dB below the signal,
// under the noise of the rounding to 16 bits (measured above 15,435 Hz: 91 dB below a loud
// test signal, 87 dB below the show); a look-ahead of 4.6 ms at 30,870 Hz and about 2.5 % of
// one core at 48 kHz. A device running at the card's rate gets the samples as they are.
//
// Time mapping: output frame n is the sound of emulated time origin + n / outputRate. Each run
// starts at its first block's start time (silence fills the time before it), and the frame
// count is held to that mapping at every change of rate, so nothing drifts over a run. Input
// before the origin is dropped: a frontend that went to a moment of the show starts its sound
// there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/time.h"

struct SRC_STATE_tag;

namespace frontends {

class SincResampler {
 public:
  explicit SincResampler(int outputRate, platform::Time origin = 0);
  ~SincResampler();
  SincResampler(const SincResampler&) = delete;
  SincResampler& operator=(const SincResampler&) = delete;

  // Appends every output frame (interleaved stereo) that the input so far determines.
  void Add(const platform::AudioBlock& block, std::vector<std::int16_t>& out);
  // The input has ended at emulated time `end`: appends the rest of the sound up to it.
  void Finish(platform::Time end, std::vector<std::int16_t>& out);
  // Output frames produced so far.
  std::uint64_t produced() const { return produced_; }
  int outputRate() const { return outputRate_; }

 private:
  void EndRun(platform::Time end, std::vector<std::int16_t>& out);
  void BeginRun(double rate, platform::Time start, std::vector<std::int16_t>& out);
  void Convert(const float* input, std::size_t frames, bool last, std::vector<std::int16_t>& out);
  // Output frames that belong before emulated time t.
  std::uint64_t FramesBefore(platform::Time t) const;

  int outputRate_;
  platform::Time origin_;
  std::uint64_t produced_ = 0;
  double runRate_ = 0;                // input rate of the present run; 0 before the first
  SRC_STATE_tag* converter_ = nullptr;  // null before the first run and when passing through
  std::vector<float> input_, output_;   // scratch
};

}  // namespace frontends

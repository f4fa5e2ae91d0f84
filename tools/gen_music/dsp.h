// Signal building blocks of the sample synthesizer: the player's sample filter and its
// pre-compensation, looped waveforms built from whole-cycle partials, a noise source, biquad
// filters and the conversion to signed 8-bit data. Everything is deterministic.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace tools::music {

using Signal = std::vector<double>;

// Response of the player's sample filter (weights 29, 17, 11, 7 of 64 at delays 0, 11, 18 and
// 23 source bytes) at f cycles per source byte.
std::complex<double> PlayerFilter(double f);

// What a sample must be multiplied by at f so that it leaves the player's filter as designed:
// the filter's phase undone and its loss made good, but by at most capDb where the response is
// deep (full correction there would spend the 8-bit range on a few narrow notches).
std::complex<double> Compensation(double f, double capDb);

// One partial of a looped waveform: `cycles` whole cycles per loop, amplitude and phase
// (radians, sine phase).
struct Partial {
  int cycles = 1;
  double amplitude = 0;
  double phase = 0;
};

// One loop of `length` bytes holding the partials, each pre-compensated (capDb < 0: none).
Signal LoopWave(int length, const std::vector<Partial>& partials, double capDb);

// A one-shot sound pre-compensated through a long FFT. The result has the same length; sound
// that the compensation moves before the start is dropped, so give the input a short silent
// lead-in.
Signal CompensateOneShot(const Signal& sound, double capDb);

// In-place radix-2 FFT; size a power of two.
void Fft(std::vector<std::complex<double>>& data, bool inverse);

// xorshift32 noise, uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  double Next();

 private:
  std::uint32_t state_;
};

// Second-order section (direct form I), coefficients after the usual cookbook formulas; f is the
// corner or centre frequency in cycles per sample.
class Biquad {
 public:
  static Biquad LowPass(double f, double q);
  static Biquad HighPass(double f, double q);
  static Biquad BandPass(double f, double q);
  double Step(double x);

 private:
  static Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double Peak(const Signal& s);
// Scale so the peak is `peak` (of 127) and round to signed bytes in -127..127.
std::vector<std::int8_t> ToBytes(const Signal& s, double peak);

}  // namespace tools::music

/*
 * Builds and filters sounds as doubles and turns them into signed bytes at the end. Compensation,
 * derived from PlayerFilter, is applied in two ways: LoopWave corrects each partial before
 * summing, and CompensateOneShot corrects each bin of a spectrum made with Fft. Noise and Biquad
 * carry state from call to call, so their output depends on the order of calls. ToBytes comes
 * last, since it scales by the peak of the whole signal.
 */
#include "tools/gen_music/dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools::music {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t size = 1;
  while (size < n) size <<= 1;
  return size;
}

}  // namespace

std::complex<double> PlayerFilter(double f) {
  // A delay of d bytes turns the phase by -2π·f·d. At f = 0 the taps add up to 64 / 64, a gain of
  // 1.
  auto tap = [f](double weight, int delay) { return std::polar(weight, -kTwoPi * f * delay); };
  return (tap(29, 0) + tap(17, 11) + tap(11, 18) + tap(7, 23)) / 64.0;
}

std::complex<double> Compensation(double f, double capDb) {
  const std::complex<double> h = PlayerFilter(f);
  const double cap = std::pow(10.0, capDb / 20);
  // With a 10 dB cap the gain stops at about 3.16: a response of 0.5 gets its full 2, one of 0.1
  // would need 10 and gets 3.16. The cap also covers a response of zero, where the quotient is
  // infinite.
  const double gain = std::min(1 / std::abs(h), cap);
  return std::polar(gain, -std::arg(h));
}

Signal LoopWave(int length, const std::vector<Partial>& partials, double capDb) {
  Signal wave(static_cast<std::size_t>(length), 0.0);
  for (const Partial& p : partials) {
    if (p.cycles <= 0 || 2 * p.cycles >= length) continue;  // above the loop's Nyquist limit
    // Amplitude and phase as one complex number, so a single product applies both the gain and the
    // phase shift.
    std::complex<double> c(p.amplitude * std::cos(p.phase), p.amplitude * std::sin(p.phase));
    if (capDb >= 0) c *= Compensation(static_cast<double>(p.cycles) / length, capDb);
    const double step = kTwoPi * p.cycles / length;
    for (std::size_t i = 0; i < wave.size(); ++i) {
      wave[i] += std::abs(c) * std::sin(step * static_cast<double>(i) + std::arg(c));
    }
  }
  return wave;
}

Signal CompensateOneShot(const Signal& sound, double capDb) {
  // Multiplying spectra wraps around the buffer, so the zero padding gives shifted sound room:
  // what moves before the start lands at the far end and is cut off below. 1,000 samples need
  // 2,256, hence a size of 4,096.
  const std::size_t size = PowerOfTwoAtLeast(2 * sound.size() + 256);
  std::vector<std::complex<double>> spectrum(size);
  for (std::size_t i = 0; i < sound.size(); ++i) spectrum[i] = sound[i];
  Fft(spectrum, false);
  // A real signal: bins above size / 2 mirror those below as complex conjugates.
  for (std::size_t k = 0; k < size; ++k) {
    // Bins past the middle stand for negative frequencies. With size 4,096, bin 4,000 takes the
    // conjugate of bin 96's factor, which keeps the result real.
    const std::size_t mirror = k <= size / 2 ? k : size - k;
    const std::complex<double> c =
        Compensation(static_cast<double>(mirror) / static_cast<double>(size), capDb);
    spectrum[k] *= k <= size / 2 ? c : std::conj(c);
  }
  Fft(spectrum, true);
  Signal out(sound.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = spectrum[i].real();
  return out;
}

void Fft(std::vector<std::complex<double>>& data, bool inverse) {
  const std::size_t n = data.size();
  // Puts the data in bit-reversed order, with j counting in reversed bits: for n = 8, i = 1 pairs
  // with 4 and 3 with 6. The test i < j swaps each pair once, not back again.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 into ones of len, so the passes must run
  // from short to long.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = (inverse ? kTwoPi : -kTwoPi) / static_cast<double>(len);
    for (std::size_t start = 0; start < n; start += len) {
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
        const std::complex<double> a = data[start + k];
        const std::complex<double> b = data[start + k + len / 2] * w;
        data[start + k] = a + b;
        data[start + k + len / 2] = a - b;
      }
    }
  }
  // Only the inverse divides by n, so forward and then inverse gives back the input.
  if (inverse) {
    for (auto& v : data) v /= static_cast<double>(n);
  }
}

double Noise::Next() {
  // The three steps never turn a nonzero state into zero, where the generator would stick; the
  // constructor replaces a zero seed.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

// Divides by a0 here so that Step needs no division.
Biquad Biquad::Make(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad b;
  b.b0_ = b0 / a0;
  b.b1_ = b1 / a0;
  b.b2_ = b2 / a0;
  b.a1_ = a1 / a0;
  b.a2_ = a2 / a0;
  return b;
}

// Needs a nonzero q. The gain is 1 at f = 0, where the b and a sums are both 2 - 2cw.
Biquad Biquad::LowPass(double f, double q) {
  const double w = kTwoPi * f, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
  return Make((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

Biquad Biquad::HighPass(double f, double q) {
  const double w = kTwoPi * f, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
  return Make((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

// The gain is 1 at the centre and falls to 0 at both ends of the band.
Biquad Biquad::BandPass(double f, double q) {
  const double w = kTwoPi * f, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
  return Make(alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha);
}

double Biquad::Step(double x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value moves first, or x1_ would be lost. The history belongs to one signal, so each
  // signal needs its own Biquad.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

double Peak(const Signal& s) {
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  return peak;
}

std::vector<std::int8_t> ToBytes(const Signal& s, double peak) {
  const double p = Peak(s);
  // A silent signal gets scale 0 and gives zero bytes, with no division by zero. With a signal
  // peak of 2 and `peak` 64, a sample of -1 becomes -32.
  const double scale = p > 0 ? peak / p : 0;
  std::vector<std::int8_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double v = std::clamp(std::round(s[i] * scale), -127.0, 127.0);
    out[i] = static_cast<std::int8_t>(v);
  }
  return out;
}

}  // namespace tools::music

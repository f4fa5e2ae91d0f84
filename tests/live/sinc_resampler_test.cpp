// The card's sound at the device's rate: the time mapping over rate changes and origins, and
// the filter's quality measured on a test signal and on the show.
#include "frontends/live/sinc_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "platform/machine.h"
#include "show/program.h"
#include "tests/live/feed_blocks.h"

namespace frontends {
namespace {

using platform::AudioBlock;
using platform::kSecond;

constexpr double kCardRate = 30'870;  // 617,400 voice slots a second over 20 voices
constexpr double kCardNyquist = kCardRate / 2;
constexpr int kDeviceRate = 48'000;

std::vector<double> Channel(const std::vector<std::int16_t>& stereo, int channel) {
  std::vector<double> mono(stereo.size() / 2);
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = stereo[2 * i + channel];
  return mono;
}

// In place, radix 2, with each stage's twiddles by recurrence: the measurements below transform
// a minute of sound, where a sine and cosine per butterfly would take seconds.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += length) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
        w *= step;
      }
    }
  }
}

// The signal's power spectrum (Welch: half-overlapping Blackman-Harris windows, whose side
// lobes lie 92 dB down, zero-padded to 65,536 points, fine enough that a band sums the same power at either rate), as mean-square power per sample in each
// bin, so that signals at different rates compare band by band. The windows span 0.2667 s at
// either rate (8,232 frames at 30,870 Hz, 12,800 at 48,000 Hz), so both signals are seen
// through the same windows in time.
struct Spectrum {
  double binHz = 0;
  std::vector<double> power;
  double Band(double fromHz, double toHz) const {
    double sum = 0;
    for (std::size_t k = 0; k < power.size(); ++k) {
      const double f = static_cast<double>(k) * binHz;
      if (f >= fromHz && f < toHz) sum += power[k];
    }
    return sum;
  }
};

constexpr std::size_t kFftSize = 16'384;
constexpr double kWindowSeconds = 8'232 / kCardRate;

Spectrum PowerSpectrum(const std::vector<double>& x, double rate) {
  const auto length = static_cast<std::size_t>(std::lround(kWindowSeconds * rate));
  std::vector<double> window(length);
  double windowPower = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length);
    window[i] = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) -
                0.01168 * std::cos(3 * t);
    windowPower += window[i] * window[i];
  }
  Spectrum spectrum{rate / kFftSize, std::vector<double>(kFftSize / 2 + 1, 0)};
  int segments = 0;
  for (std::size_t start = 0; start + length <= x.size(); start += length / 2, ++segments) {
    std::vector<std::complex<double>> a(kFftSize);
    for (std::size_t i = 0; i < length; ++i) a[i] = x[start + i] * window[i];
    Fft(a);
    for (std::size_t k = 0; k <= kFftSize / 2; ++k) {
      const double sides = k == 0 || k == kFftSize / 2 ? 1 : 2;
      spectrum.power[k] += sides * std::norm(a[k]) / (kFftSize * windowPower);
    }
  }
  for (double& p : spectrum.power) p /= std::max(segments, 1);
  return spectrum;
}

double Db(double ratio) { return 10 * std::log10(ratio); }

// The two figures of the sound path: the image energy above the card's Nyquist frequency
// against the whole signal, and the largest gain (dB, either way) of a band up to 12 kHz
// against the card's own sound.
struct Quality {
  double imagesDb = 0, flatnessDb = 0;
};

Quality Measure(const std::vector<double>& card, const std::vector<double>& device) {
  const Spectrum in = PowerSpectrum(card, kCardRate), out = PowerSpectrum(device, kDeviceRate);
  Quality quality;
  quality.imagesDb = Db(out.Band(kCardNyquist, kDeviceRate) / out.Band(0, kDeviceRate));
  // Octave bands from 94 Hz to 1.5 kHz, then third-octave bands up to 12 kHz, where a filter
  // would droop (narrower bands at the bottom would measure the windows, not the filter).
  for (double low = 93.75; low < 11'999;) {
    const double high = std::min(low * (low < 1'500 ? 2 : std::cbrt(2.0)), 12'000.0);
    const double gain = Db(out.Band(low, high) / in.Band(low, high));
    quality.flatnessDb = std::max(quality.flatnessDb, std::abs(gain));
    low = high;
  }
  return quality;
}

TEST(SincResampler, OnATestSignalImagesLieMoreThan70DbDownAndTheBandIsFlat) {
  // White noise at the card's rate, loud (-14 dBFS RMS) and the same on both channels but
  // for the sign, fed in the card's block sizes.
  std::mt19937 random(12);
  std::normal_distribution<double> noise(0, 6'500);
  std::vector<std::int16_t> in;
  for (int i = 0; i < 20 * static_cast<int>(kCardRate); ++i) {
    const auto v = static_cast<std::int16_t>(std::clamp(std::lround(noise(random)), -32768L, 32767L));
    in.push_back(v);
    in.push_back(static_cast<std::int16_t>(-v));
  }
  SincResampler resampler(kDeviceRate);
  const auto out = Resample(resampler, in, kCardRate, 0, 617);
  const Quality quality = Measure(Channel(in, 0), Channel(out, 0));
  EXPECT_LT(quality.imagesDb, -70.0);
  EXPECT_LT(quality.flatnessDb, 0.5);
  RecordProperty("images_db", std::to_string(quality.imagesDb));
  RecordProperty("flatness_db", std::to_string(quality.flatnessDb));
  for (std::size_t n = 0; n < out.size() / 2; ++n) {
    ASSERT_LE(std::abs(out[2 * n + 1] + out[2 * n]), 1) << n;  // channels stay apart
  }
}

TEST(SincResampler, OnTheShowImagesLieMoreThan70DbDownAndTheBandIsFlat) {
  // The first 60 s of the show as the machine hands the sound out (the card at 30,870 Hz from
  // the mode switch on), through the resampler to 48 kHz.
  struct Recorder final : platform::Frontend {
    void Frame(const platform::ScannedFrame&) override {}
    void Event(const platform::MachineEvent&) override {}
    void Console(std::string_view) override {}
    void Audio(const AudioBlock& block) override {
      resampler.Add(block, device);
      if (block.frameRate != kCardRate) return;
      if (card.empty()) cardStart = block.start;
      card.insert(card.end(), block.samples, block.samples + 2 * block.frames);
    }
    SincResampler resampler{kDeviceRate};
    std::vector<std::int16_t> card, device;
    platform::Time cardStart = 0;
  } recorder;
  platform::Machine machine;
  machine.SetFrontend(&recorder);
  machine.StopAt(60 * kSecond);
  machine.Run(show::RunIntro);
  ASSERT_GT(recorder.card.size(), 2u * 50 * 30'870);
  // The device's stream from the card's first block at its rate on.
  const auto device = Channel(recorder.device, 0);
  const auto skip = static_cast<std::ptrdiff_t>(platform::ToSeconds(recorder.cardStart) * kDeviceRate);
  const Quality quality =
      Measure(Channel(recorder.card, 0), std::vector<double>(device.begin() + skip, device.end()));
  EXPECT_LT(quality.imagesDb, -70.0);
  EXPECT_LT(quality.flatnessDb, 0.5);
  RecordProperty("images_db", std::to_string(quality.imagesDb));
  RecordProperty("flatness_db", std::to_string(quality.flatnessDb));
}

TEST(SincResampler, AtTheDevicesOwnRateEverySamplePassesThrough) {
  std::vector<std::int16_t> in;
  for (int i = 0; i < 5000; ++i) {
    in.push_back(static_cast<std::int16_t>(i * 37 % 60001 - 30000));
    in.push_back(static_cast<std::int16_t>(-i * 11 % 20000));
  }
  SincResampler resampler(30'870);
  EXPECT_EQ(Resample(resampler, in, 30'870, 0, 617), in);
}

// The card powers up at 44,100 Hz and changes rate when the program sets its voices: the new
// run starts at its block's time, and output frame n stays the sound of time n / rate.
TEST(SincResampler, ARateChangeStartsAtItsBlockTimeWithoutDrift) {
  SincResampler resampler(kDeviceRate);
  const std::vector<std::int16_t> silence(2 * 44'100, 0);  // one second
  auto out = Resample(resampler, silence, 44'100, 0, 1'000);
  std::vector<std::int16_t> step(2 * 30'870 * 10, 0);  // ten seconds at the new rate ...
  for (std::size_t i = 2 * 30'870 * 5; i < step.size(); ++i) step[i] = 10'000;  // ... loud at 6 s
  out = Resample(resampler, step, 30'870, kSecond, 440, std::move(out));
  std::size_t firstLoud = 0;
  while (firstLoud < out.size() / 2 && out[2 * firstLoud] < 5'000) ++firstLoud;
  EXPECT_NEAR(static_cast<double>(firstLoud), 6.0 * kDeviceRate, 1.0);
  // All but the filter's look-ahead is out; Finish brings the rest, to the end time exactly.
  EXPECT_NEAR(static_cast<double>(resampler.produced()), 11.0 * kDeviceRate, 300.0);
  resampler.Finish(11 * kSecond, out);
  EXPECT_EQ(resampler.produced(), 11u * kDeviceRate);
  EXPECT_EQ(out.size(), 2u * 11 * kDeviceRate);
}

TEST(SincResampler, TimeBeforeTheFirstBlockIsSilence) {
  SincResampler resampler(kDeviceRate);
  const std::vector<std::int16_t> loud(2 * 4'410, 1'000);
  const auto out = Resample(resampler, loud, 44'100, kSecond / 2, 441);
  ASSERT_GT(out.size() / 2, 24'100u);
  for (std::size_t n = 0; n < 24'000; ++n) ASSERT_EQ(out[2 * n], 0) << n;
  EXPECT_NEAR(out[2 * 24'100], 1'000, 2);
}

// Going to a moment of the show: sound before the origin is left out, and output frame 0 is
// the sound of the origin.
TEST(SincResampler, SoundBeforeTheOriginIsLeftOut) {
  SincResampler resampler(kDeviceRate, 2 * kSecond);
  std::vector<std::int16_t> step(2 * 30'870 * 4, 0);  // four seconds, loud from 2.5 s
  for (std::size_t i = 2 * 30'870 * 5 / 2; i < step.size(); ++i) step[i] = 10'000;
  const auto out = Resample(resampler, step, 30'870, 0, 617);
  std::size_t firstLoud = 0;
  while (firstLoud < out.size() / 2 && out[2 * firstLoud] < 5'000) ++firstLoud;
  EXPECT_NEAR(static_cast<double>(firstLoud), 0.5 * kDeviceRate, 1.0);
  EXPECT_NEAR(static_cast<double>(resampler.produced()), 2.0 * kDeviceRate, 300.0);
}

}  // namespace
}  // namespace frontends

// The portable resampler: its time mapping and accuracy.
#include "frontends/live/sound_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/live/feed_blocks.h"

namespace frontends {
namespace {

using platform::AudioBlock;
using platform::kSecond;

std::vector<std::int16_t> Sine(double hz, double rate, std::size_t frames, double amplitude) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
    samples.push_back(v);
    samples.push_back(static_cast<std::int16_t>(-v));
  }
  return samples;
}

// At the device's own rate the card's samples go out unchanged, from the first output frame at
// or after the run's start: from time 0, and after the card's power-on run at 44,100 Hz when the
// change of rate falls on an output frame or between two.
TEST(SoundResampler, AtTheDevicesOwnRateEverySamplePassesThrough) {
  std::vector<std::int16_t> in;
  for (int i = 0; i < 5000; ++i) {
    in.push_back(static_cast<std::int16_t>(i * 37 % 60001 - 30000));
    in.push_back(static_cast<std::int16_t>(-i * 11 % 20000));
  }
  struct Case {
    platform::Time start;       // of the run at 30,870 Hz
    std::size_t firstFrame;     // the output frame its first sample goes to
  };
  for (const Case c : {Case{0, 0}, Case{kSecond, 30'870},
                       Case{kSecond + kSecond / 30'870 / 3, 30'871},
                       Case{kSecond / 3 * 2, 20'580}}) {
    SCOPED_TRACE(c.start);
    SoundResampler resampler(30'870);
    std::vector<std::int16_t> out;
    if (c.start > 0) {
      const std::vector<std::int16_t> before(
          2 * static_cast<std::size_t>(platform::ToSeconds(c.start) * 44'100), 1'234);
      out = Resample(resampler, before, 44'100, 0, 441);
    }
    out = Resample(resampler, in, 30'870, c.start, 617, std::move(out));
    ASSERT_EQ(out.size(), 2 * c.firstFrame + in.size() - 4);  // the last two frames wait for more
    EXPECT_TRUE(std::equal(in.begin(), in.end() - 4, out.begin() + 2 * c.firstFrame));
  }
}

TEST(SoundResampler, CardRateToDeviceRateKeepsATonePure) {
  constexpr double kIn = 30'870, kOut = 48'000;
  const auto in = Sine(1'000, kIn, 30'870, 20'000);
  SoundResampler resampler(static_cast<int>(kOut));
  const auto out = Resample(resampler, in, kIn, 0, 440);
  ASSERT_NEAR(static_cast<double>(out.size() / 2), kOut, 4);
  double error = 0, signal = 0;
  for (std::size_t n = 0; n < out.size() / 2; ++n) {
    const double ideal = 20'000 * std::sin(2 * std::numbers::pi * 1'000 * n / kOut);
    error += (out[2 * n] - ideal) * (out[2 * n] - ideal);
    signal += ideal * ideal;
    EXPECT_EQ(out[2 * n + 1], -out[2 * n]);  // channels stay apart
  }
  EXPECT_GT(10 * std::log10(signal / error), 60.0);  // better than 60 dB
}

// The card powers up at 44,100 Hz and changes rate when the program sets its voices: the new
// run starts at its block's time, and output frame n stays the sound of time n / rate.
TEST(SoundResampler, ARateChangeStartsAtItsBlockTimeWithoutDrift) {
  SoundResampler resampler(48'000);
  const std::vector<std::int16_t> silence(2 * 44'100, 0);  // one second
  auto out = Resample(resampler, silence, 44'100, 0, 1'000);
  std::vector<std::int16_t> step(2 * 30'870 * 60, 0);  // a minute at the new rate ...
  for (std::size_t i = 2 * 30'870 * 30; i < step.size(); ++i) step[i] = 10'000;  // ... loud at 31 s
  out = Resample(resampler, step, 30'870, kSecond, 440, std::move(out));
  std::size_t firstLoud = 0;
  while (firstLoud < out.size() / 2 && out[2 * firstLoud] < 5'000) ++firstLoud;
  EXPECT_NEAR(static_cast<double>(firstLoud), 31.0 * 48'000, 1.0);
  EXPECT_NEAR(static_cast<double>(resampler.produced()), 61.0 * 48'000, 3.0);
}

TEST(SoundResampler, TimeBeforeTheFirstBlockIsSilence) {
  SoundResampler resampler(48'000);
  const std::vector<std::int16_t> loud(2 * 4'410, 1'000);
  const auto out = Resample(resampler, loud, 44'100, kSecond / 2, 441);
  ASSERT_GT(out.size() / 2, 24'000u);
  for (std::size_t n = 0; n < 24'000; ++n) ASSERT_EQ(out[2 * n], 0) << n;
  EXPECT_EQ(out[2 * 24'001], 1'000);
}

}  // namespace
}  // namespace frontends

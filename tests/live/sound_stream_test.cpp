// The live sound path: the resampler's time mapping and accuracy, the queue as a clock.
#include "frontends/live/sound_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tools {
namespace {

using platform::AudioBlock;
using platform::kSecond;

// Feeds `samples` (interleaved stereo) in blocks of `blockFrames`, starting at `start`.
std::vector<std::int16_t> Resample(SoundResampler& resampler, const std::vector<std::int16_t>& in,
                                   double rate, platform::Time start, std::size_t blockFrames,
                                   std::vector<std::int16_t> out = {}) {
  for (std::size_t first = 0; first < in.size() / 2; first += blockFrames) {
    AudioBlock block;
    block.samples = in.data() + 2 * first;
    block.frames = std::min(blockFrames, in.size() / 2 - first);
    block.frameRate = rate;
    block.start = start + static_cast<platform::Time>(std::llround(first * 1e9 / rate));
    resampler.Add(block, out);
  }
  return out;
}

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

TEST(SoundResampler, SameRateFromTimeZeroPassesEverySampleThrough) {
  std::vector<std::int16_t> in;
  for (int i = 0; i < 5000; ++i) {
    in.push_back(static_cast<std::int16_t>(i * 37 % 60001 - 30000));
    in.push_back(static_cast<std::int16_t>(-i * 11 % 20000));
  }
  SoundResampler resampler(44'100);
  const auto out = Resample(resampler, in, 44'100, 0, 441);
  // All but the last two frames (their right-hand neighbours have not come yet).
  ASSERT_EQ(out.size(), in.size() - 4);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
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

TEST(SoundQueue, PullsWhatWasPushedAndCountsUnderruns) {
  SoundQueue queue(8, 48'000, 4);
  const std::vector<std::int16_t> ten = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                         11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  EXPECT_EQ(queue.Push(ten.data(), 10), 8u);  // full at its capacity
  std::vector<std::int16_t> out(12, -1);
  queue.Pull(out.data(), 6, 0);
  EXPECT_EQ(out, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(queue.Push(ten.data(), 6), 6u);  // wraps around the ring
  queue.Pull(out.data(), 6, 0);
  EXPECT_EQ(out, (std::vector<std::int16_t>{13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(queue.underruns(), 0u);
  queue.Pull(out.data(), 6, 0);
  EXPECT_EQ(out, (std::vector<std::int16_t>{9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(queue.underruns(), 1u);
  queue.SetDraining();
  queue.Pull(out.data(), 6, 0);
  EXPECT_EQ(queue.underruns(), 1u);  // the end of the run is no underrun
}

TEST(SoundQueue, HeardTimeFollowsThePullsLessTheLatency) {
  constexpr int kRate = 1'000;  // one frame per millisecond
  SoundQueue queue(10'000, kRate, 100);
  EXPECT_EQ(queue.Heard(0), -100 * platform::kMillisecond);  // nothing pulled yet
  const std::vector<std::int16_t> sound(2 * 1'000, 1);
  queue.Push(sound.data(), 1'000);
  std::vector<std::int16_t> out(2 * 200);
  const std::int64_t wall = 5 * kSecond;
  queue.Pull(out.data(), 200, wall);
  EXPECT_EQ(queue.Heard(wall), 100 * platform::kMillisecond);
  // Between pulls the wall clock moves it on, but never past the frames taken ...
  EXPECT_EQ(queue.Heard(wall + 50 * platform::kMillisecond), 150 * platform::kMillisecond);
  EXPECT_EQ(queue.Heard(wall + kSecond), 300 * platform::kMillisecond);
  // ... and never back, even when the next pull comes early.
  queue.Pull(out.data(), 200, wall + 100 * platform::kMillisecond);
  EXPECT_EQ(queue.Heard(wall + 100 * platform::kMillisecond), 300 * platform::kMillisecond);
  EXPECT_EQ(queue.Heard(wall + 200 * platform::kMillisecond), 400 * platform::kMillisecond);
}

TEST(SoundQueue, AStarvedDeviceStopsTheClockUntilDraining) {
  SoundQueue queue(1'000, 1'000, 200);  // pulls of 200 frames, one pull of latency
  const std::vector<std::int16_t> sound(2 * 100, 1);
  queue.Push(sound.data(), 100);
  std::vector<std::int16_t> out(2 * 200);
  queue.Pull(out.data(), 200, 0);  // half of it silence
  EXPECT_EQ(queue.Heard(kSecond), 0);
  EXPECT_EQ(queue.Heard(10 * kSecond), 0);  // the wall clock does not move it on
  queue.SetDraining();                      // the run's end: silence counts like sound
  queue.Pull(out.data(), 200, 10 * kSecond);
  EXPECT_EQ(queue.Heard(11 * kSecond), 300 * platform::kMillisecond);
}

}  // namespace
}  // namespace tools

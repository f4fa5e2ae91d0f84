// The queue between the machine and the audio device: what the device gets, the volume, and
// the queue as the clock of a live run (latency, holding, a new run's origin).
#include "frontends/live/sound_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace frontends {
namespace {

using platform::kSecond;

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

TEST(SoundQueue, TheVolumeScalesWhatTheDeviceGets) {
  SoundQueue queue(16, 48'000, 4);
  const std::vector<std::int16_t> sound = {1'000, -1'000, 32'767, -32'768, 3, -3, 1, -1};
  std::vector<std::int16_t> out(8);
  struct Case {
    int percent;
    std::vector<std::int16_t> want;
  };
  for (const Case& c : {Case{100, sound}, Case{50, {500, -500, 16'384, -16'384, 2, -2, 1, -1}},
                        Case{10, {100, -100, 3'277, -3'277, 0, 0, 0, 0}},
                        Case{0, {0, 0, 0, 0, 0, 0, 0, 0}}}) {
    queue.SetVolume(c.percent);
    queue.Push(sound.data(), 4);
    queue.Pull(out.data(), 4, 0);
    EXPECT_EQ(out, c.want) << c.percent << " %";
  }
  EXPECT_EQ(queue.underruns(), 0u);
}

// A queue at 1,000 frames a second (a frame a millisecond) with 100 frames of latency, a second
// of sound pushed and its first 200 frames pulled at wall time 0.
class PlayingQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    queue.Push(sound.data(), 1'000);
    queue.Pull(out.data(), 200, 0);
  }
  SoundQueue queue{10'000, 1'000, 100};
  const std::vector<std::int16_t> sound = std::vector<std::int16_t>(2 * 1'000, 7);
  std::vector<std::int16_t> out = std::vector<std::int16_t>(2 * 200);
};

TEST_F(PlayingQueue, HoldingGivesSilenceAndStopsTheClockWhereItIs) {
  EXPECT_EQ(queue.Heard(50 * platform::kMillisecond), 150 * platform::kMillisecond);
  queue.SetHolding(true, 50 * platform::kMillisecond);  // paused 50 ms after that pull
  for (int k = 1; k <= 5; ++k) {
    queue.Pull(out.data(), 200, k * 200 * platform::kMillisecond);
    EXPECT_EQ(out, std::vector<std::int16_t>(2 * 200, 0));
    EXPECT_EQ(queue.Heard(k * 200 * platform::kMillisecond), 150 * platform::kMillisecond);
  }
  EXPECT_EQ(queue.underruns(), 0u);
  queue.SetHolding(false, kSecond);
  queue.Pull(out.data(), 200, kSecond);
  EXPECT_EQ(out, std::vector<std::int16_t>(2 * 200, 7));  // on from where it stopped
  EXPECT_EQ(queue.Heard(kSecond + 100 * platform::kMillisecond), 400 * platform::kMillisecond);
  // Nothing was lost: the 800 frames left after the first pull come out whole, then silence.
  for (int k = 2; k <= 4; ++k) {
    queue.Pull(out.data(), 200, k * kSecond);
    EXPECT_EQ(out, std::vector<std::int16_t>(2 * 200, 7)) << k;
  }
  EXPECT_EQ(queue.underruns(), 0u);
  queue.Pull(out.data(), 200, 5 * kSecond);
  EXPECT_EQ(out, std::vector<std::int16_t>(2 * 200, 0));
  EXPECT_EQ(queue.underruns(), 1u);
}

TEST_F(PlayingQueue, ARestartEmptiesItAndCountsFromTheNewOrigin) {
  queue.Restart(23 * kSecond);
  EXPECT_EQ(queue.Heard(kSecond), 23 * kSecond - 100 * platform::kMillisecond);
  queue.Pull(out.data(), 200, kSecond);  // held until the run starts: silence, no count
  EXPECT_EQ(out, std::vector<std::int16_t>(2 * 200, 0));
  EXPECT_EQ(queue.underruns(), 0u);
  const std::vector<std::int16_t> next(2 * 1'000, 9);  // the new run's sound
  queue.Push(next.data(), 1'000);
  queue.SetHolding(false, 2 * kSecond);
  queue.Pull(out.data(), 200, 2 * kSecond);
  EXPECT_EQ(out, std::vector<std::int16_t>(2 * 200, 9));  // none of the old run's frames
  EXPECT_EQ(queue.Heard(2 * kSecond), 23 * kSecond + 100 * platform::kMillisecond);
}

}  // namespace
}  // namespace frontends

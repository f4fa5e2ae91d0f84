// The playback clock: the tick rate, when ticks, voice work and the old handler fall.
#include "player/playback_clock.h"

#include <gtest/gtest.h>

#include "tests/player/player_fixture.h"

namespace player {
namespace {

using test::ModuleBuilder;
using test::Rig;

TEST(PlaybackClock, TickRateIsAnIntegerPartAndAFraction) {
  PlayerState state;
  const std::pair<int, std::uint32_t> cases[] = {
      {50, 0x0CCCCCCC}, {12, (786u << 16) | 28311}, {102, (6684u << 16) | 44040}};
  for (const auto& [rate, increment] : cases) {
    SetTickRate(state, static_cast<std::uint16_t>(rate));
    EXPECT_EQ(state.tickIncrement, increment) << rate;
  }
}

TEST(PlaybackClock, TicksVoiceWorkAndTheOldHandlerFallOnTheirInterrupts) {
  Rig rig;
  ASSERT_TRUE(rig.Load(ModuleBuilder().Note(0, 0, 0, 428, 1).SetSample(1, {.words = 8}).Build()));
  std::vector<int> ticks, chained, voiceWork;
  for (int interrupt = 1; interrupt <= 170; ++interrupt) {
    rig.recorder.Clear();
    if (PlayerInterruptSteps(rig.state, rig.card)) chained.push_back(interrupt);
    if (rig.state.phaseCount == 0) ticks.push_back(interrupt);
    if (!rig.recorder.accesses.empty()) voiceWork.push_back(interrupt);
  }
  EXPECT_EQ(ticks, (std::vector<int>{21, 41, 61, 81, 101, 121, 141, 161}));
  EXPECT_EQ(chained, (std::vector<int>{55, 110, 165}));
  // Four and five interrupts after each tick; nothing before the first.
  EXPECT_EQ(voiceWork, (std::vector<int>{25, 26, 45, 46, 65, 66, 85, 86, 105, 106, 125, 126, 145,
                                         146, 165, 166}));
}

TEST(PlaybackClock, TheFirstTickStartsTheFirstPattern) {
  Rig rig;
  ASSERT_TRUE(rig.Load(ModuleBuilder().Orders({3, 0, 1, 2}, 4).Build()));
  EXPECT_EQ(rig.state.songPosition, 0);
  EXPECT_EQ(rig.state.patternRow, 64);
  EXPECT_EQ(rig.Tick(), 21);
  EXPECT_EQ(rig.state.songPosition, 1);
  EXPECT_EQ(rig.state.patternRow, 1);
  EXPECT_EQ(rig.state.patternPointer, 3u * 256 * 8 + 32);  // order 0 names pattern 3
  EXPECT_EQ(rig.state.ticksLeft, 6);
  for (int t = 0; t < 5; ++t) rig.Tick();  // the later ticks of row 0
  EXPECT_EQ(rig.state.patternRow, 1);
  rig.Tick();
  EXPECT_EQ(rig.state.patternRow, 2);
}

TEST(PlaybackClock, TempoCommandChangesTheRateFromTheNextInterrupt) {
  Rig rig;
  ASSERT_TRUE(rig.Load(ModuleBuilder().Note(0, 0, 5, 0, 0, 0xF, 0x20).Build()));
  rig.Tick();
  EXPECT_EQ(rig.state.tickIncrement, (786u << 16) | 28311);  // 12 ticks a second
  // The next carry comes after ceil((2^32 - accumulator) / increment) interrupts at the new
  // rate (the accumulator keeps what the first tick left over).
  const std::uint64_t left = (1ull << 32) - rig.state.tickAccumulator;
  const auto expected =
      static_cast<int>((left + rig.state.tickIncrement - 1) / rig.state.tickIncrement);
  EXPECT_EQ(expected, 80);
  EXPECT_EQ(rig.Tick(), expected);
}

}  // namespace
}  // namespace player

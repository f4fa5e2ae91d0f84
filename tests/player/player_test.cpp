// The player on the emulated PC: start-up and its failures, the timer hook, and the music as
// the card plays it.
#include "player/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/bios_services.h"
#include "platform/machine.h"
#include "platform/pit.h"
#include "platform/ultrasound.h"
#include "platform/vga.h"
#include "tests/player/player_fixture.h"
#include "tests/support/null_frontend.h"

namespace player {
namespace {

using platform::kMillisecond;
using platform::kSecond;
using platform::Machine;
using platform::Time;
using test::ModuleBuilder;

constexpr std::int64_t kDivisor = 1193;

// Time of the k-th timer interrupt after StartPlaying at t0.
Time InterruptTime(Time t0, std::int64_t k) {
  return platform::EventTime(t0, k, kDivisor, platform::Pit::kInputHz);
}

// A looping wave of 64 source bytes, ten cycles: notes on channel 0 at rows 0 and 8, silenced
// by C00 at row 16.
std::vector<std::uint8_t> TwoNotes() {
  std::vector<std::int8_t> wave(640);
  for (std::size_t i = 0; i < wave.size(); ++i) {
    wave[i] = static_cast<std::int8_t>(std::lround(100 * std::sin(2 * M_PI * i / 64.0)));
  }
  ModuleBuilder builder;
  builder.SetSample(1,
                    {.words = 320, .volume = 64, .loopStart = 0, .loopLength = 320, .data = wave});
  builder.Note(0, 0, 0, 428, 1).Note(0, 8, 0, 214, 0).Note(0, 16, 0, 0, 0, 0xC, 0x00);
  return builder.Build();
}

struct Rig {
  explicit Rig(platform::MachineConfig config = {}) : pc(config), player(pc) {
    pc.SetFrontend(&frontend);
  }
  Machine pc;
  test_support::NullFrontend frontend;
  Player player;
  bool returned = false;  // StartMusic came back
  int returnCode = -1;
};

TEST(Player, StartMusicHooksTheTimerAndStopPlayingGivesItBack) {
  Rig run;
  const auto image = TwoNotes();
  platform::FarPtr during{}, after{};
  std::uint32_t divisorDuring = 0;
  std::uint16_t positionBefore = 0xFFFF, rowBefore = 0xFFFF;
  Time firstRow = -1, t0 = 0;
  run.returnCode = run.pc.Run([&](platform::Pc&) {
    Machine& pc = run.pc;
    const platform::FarPtr bios = pc.Vector(8);
    run.player.StartMusic(pc.ProgramSegment(), image.data());
    t0 = pc.Now();
    during = pc.Vector(8);
    divisorDuring = pc.pit().Divisor();
    positionBefore = run.player.songPosition();
    rowBefore = run.player.patternRow();
    while (run.player.patternRow() == 64) pc.Idle();
    firstRow = pc.Now();
    pc.AdvanceTo(t0 + 2 * kSecond);
    run.player.StopPlaying();
    run.player.FreePatterns();
    after = pc.Vector(8);
    EXPECT_EQ(after, bios);
    EXPECT_NE(during, bios);
    EXPECT_EQ(pc.pit().Divisor(), 65536u);
  });
  EXPECT_EQ(run.returnCode, 0);
  EXPECT_EQ(divisorDuring, 1193u);
  EXPECT_EQ(positionBefore, 0);
  EXPECT_EQ(rowBefore, 64);
  EXPECT_EQ(firstRow, InterruptTime(t0, 21));
  EXPECT_EQ(run.player.songPosition(), 1);
  // 2 s at 50 ticks a second and 6 ticks a row: row 16 is playing.
  EXPECT_EQ(run.player.patternRow(), 17);
  EXPECT_EQ(run.frontend.console, "");
}

TEST(Player, EveryFiftyFifthInterruptReachesTheBiosClock) {
  Rig run;
  const auto image = TwoNotes();
  std::uint16_t ticks = 0;
  run.pc.Run([&](platform::Pc&) {
    Machine& pc = run.pc;
    run.player.StartMusic(pc.ProgramSegment(), image.data());
    const Time t0 = pc.Now();
    const std::uint16_t before = pc.PeekWord(platform::BiosServices::kTickCount);
    pc.AdvanceTo(InterruptTime(t0, 165));
    ticks = static_cast<std::uint16_t>(pc.PeekWord(platform::BiosServices::kTickCount) - before);
    pc.AdvanceTo(InterruptTime(t0, 219));
    EXPECT_EQ(pc.PeekWord(platform::BiosServices::kTickCount) - before, 3);
    run.player.StopPlaying();
  });
  EXPECT_EQ(ticks, 3);  // interrupts 55, 110 and 165
}

TEST(Player, FailuresPrintTheirMessageAndEndTheProgramWithZero) {
  struct Case {
    std::uint32_t freeBytes;
    const char* message;
  };
  const std::uint32_t program = kProgramParagraphs * 16u;
  const Case cases[] = {
      {program - 16, "    Internal Error. Restart the computer and try again."},
      {program + 16 + 1000, "    Not enough memory!"},  // no room for the patterns
      {program + 16 + 16 + 30720 + 16 + 1000, "    Not enough memory!"},  // nor for the staging
  };
  for (const Case& c : cases) {
    Rig run(platform::MachineConfig{c.freeBytes});
    const auto image = ModuleBuilder().Orders({0, 14}, 2).Build();  // 15 patterns, 30,720 bytes
    run.returnCode = run.pc.Run([&](platform::Pc&) {
      Machine& pc = run.pc;
      pc.bios().SetVideoMode(0x13);
      run.player.StartMusic(pc.ProgramSegment(), image.data());
      run.returned = true;
    });
    EXPECT_EQ(run.returnCode, 0) << c.freeBytes;
    EXPECT_TRUE(run.pc.Ended());
    EXPECT_FALSE(run.returned) << c.freeBytes;
    EXPECT_EQ(run.frontend.console, c.message) << c.freeBytes;
    EXPECT_EQ(run.pc.vga().Mode(), 0x13);  // printed on the graphics screen, left as it is
    EXPECT_EQ(run.pc.Vector(8), platform::BiosServices::kTimerHandler);
  }
}

// The frequency of the left channel over [from, to), from its upward zero crossings.
std::optional<double> Pitch(const test_support::NullFrontend& fe, Time from, Time to) {
  const double rate = fe.audioRate;
  const auto first = static_cast<std::size_t>(platform::ToSeconds(from) * rate);
  const auto last =
      std::min(fe.audio.size() / 2, static_cast<std::size_t>(platform::ToSeconds(to) * rate));
  std::vector<double> crossings;
  for (std::size_t k = first + 1; k < last; ++k) {
    const double a = fe.audio[2 * (k - 1)], b = fe.audio[2 * k];
    if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(k - 1) + a / (a - b));
  }
  if (crossings.size() < 3) return std::nullopt;
  return rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

double Level(const test_support::NullFrontend& fe, Time from, Time to) {
  const double rate = fe.audioRate;
  const auto first = static_cast<std::size_t>(platform::ToSeconds(from) * rate);
  const auto last = static_cast<std::size_t>(platform::ToSeconds(to) * rate);
  int peak = 0;
  for (std::size_t k = first; k < last && 2 * k < fe.audio.size(); ++k) {
    peak = std::max({peak, std::abs(fe.audio[2 * k]), std::abs(fe.audio[2 * k + 1])});
  }
  return peak;
}

TEST(Player, NotesSoundAtThePitchesAndTimesOfTheirPeriodsAndRows) {
  Rig run;
  const auto image = TwoNotes();
  Time t0 = 0;
  run.pc.Run([&](platform::Pc&) {
    Machine& pc = run.pc;
    run.player.StartMusic(pc.ProgramSegment(), image.data());
    t0 = pc.Now();
    pc.AdvanceTo(t0 + 2500 * kMillisecond);
    run.player.StopPlaying();
  });
  ASSERT_DOUBLE_EQ(run.frontend.audioRate, 30870.0);
  const PlayerState& s = run.player.state();
  // A 64-byte wave at FrequencyTable[p] / 1024 source bytes per output frame.
  const double low = s.FrequencyTable[428] / 1024.0 * 30870 / 64;   // about 130 Hz
  const double high = s.FrequencyTable[214] / 1024.0 * 30870 / 64;  // about 260 Hz
  // Row r is voiced at the update five interrupts after its tick: 26 + 120 r.
  const Time row0 = InterruptTime(t0, 26), row8 = InterruptTime(t0, 26 + 960),
             row16 = InterruptTime(t0, 26 + 1920);
  EXPECT_LT(Level(run.frontend, 0, row0), 2);
  EXPECT_GT(Level(run.frontend, row0, row0 + 5 * kMillisecond), 1000);
  const auto first = Pitch(run.frontend, row0 + 50 * kMillisecond, row8);
  const auto second = Pitch(run.frontend, row8 + 50 * kMillisecond, row16);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(*first, low, low * 0.002);
  EXPECT_NEAR(*second, high, high * 0.002);
  // The change of pitch falls on row 8's update: the last long crossing interval ends there.
  const auto justBefore = Pitch(run.frontend, row8 - 40 * kMillisecond, row8);
  const auto justAfter = Pitch(run.frontend, row8 + 1 * kMillisecond, row8 + 40 * kMillisecond);
  ASSERT_TRUE(justBefore && justAfter);
  EXPECT_NEAR(*justBefore, low, low * 0.05);
  EXPECT_NEAR(*justAfter, high, high * 0.05);
  // C00 at row 16 ramps the voice to the silent level, VolumeCurve[0]: more than 40 dB down.
  const double playing = Level(run.frontend, row8, row16);
  EXPECT_LT(Level(run.frontend, row16 + 5 * kMillisecond, row16 + 100 * kMillisecond),
            playing / 100);
}

}  // namespace
}  // namespace player

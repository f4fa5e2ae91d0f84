// The web frontend on the real program, with a page of the test's own whose audio clock moves
// only when the frontend gives it a turn: the wait for the sound to start, the lead, pause, the
// sound handed over, pictures by the heard time, ESC, and the sound reaching the end.
#include "frontends/web/web_frontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "show/program.h"

namespace frontends::web {
namespace {

using platform::kMillisecond;
using platform::kSecond;
using platform::Time;

constexpr int kRate = 48'000;
constexpr Time kLeadBeforeSound = 100 * kMillisecond;
constexpr Time kLead = 150 * kMillisecond;
constexpr int kUsageEscape = 41;
const Time kOneFrame = ShowTime(1);  // a refresh: how far the machine runs between looks

// A page whose clock runs only while it is playing, by the length of each turn it is given.
// `turn` stands for what the page does between turns (input, drawing).
class SimulatedPage final : public Page {
 public:
  Time Heard() override { return heard; }
  void Sound(std::span<const std::int16_t> samples) override {
    sound.insert(sound.end(), samples.begin(), samples.end());
  }
  void Sleep(Time wait) override {
    EXPECT_GT(wait, 0);
    ++turns;
    if (playing) heard += std::min(wait, 20 * kMillisecond);
    if (turn) turn();
  }
  void Note(const platform::MachineEvent& event) override { notes.push_back(event); }
  void Console(std::string_view) override {}
  void CardSound(const platform::AudioBlock& block) override {
    card.push_back(
        {{block.samples, block.samples + 2 * block.frames}, block.frameRate, block.start});
  }
  bool Noted(platform::EventKind kind) const {
    for (const auto& note : notes) {
      if (note.kind == kind) return true;
    }
    return false;
  }

  struct Block {
    std::vector<std::int16_t> samples;
    double rate;
    Time start;
  };
  Time heard = 0;
  bool playing = false;
  int turns = 0;
  std::function<void()> turn;
  std::vector<std::int16_t> sound;
  std::vector<Block> card;
  std::vector<platform::MachineEvent> notes;
};

struct PageRun {
  platform::Machine machine;
  SimulatedPage page;
  WebFrontend frontend{machine, page, kLeadBeforeSound};
  Time largestAhead = 0;  // of the machine over the heard time, once the sound had started

  PageRun() { machine.SetFrontend(&frontend); }
  void Start() {
    frontend.StartSound(kRate, kLead);
    page.playing = true;
  }
  void Track() {
    if (page.playing) largestAhead = std::max(largestAhead, machine.Now() - page.heard);
  }
  int Run() {
    const int code = machine.Run(show::RunIntro);
    frontend.Finish(machine.Now());
    return code;
  }
};

TEST(WebFrontend, WaitsWithItsFirstFrameUpUntilTheSoundStartsThenHandsOverAllOfItFromTimeZero) {
  PageRun run;
  run.page.turn = [&run] {
    if (run.page.turns == 30) {
      // Waiting for a click: the machine stands the lead ahead of time 0, the first frame due.
      EXPECT_LE(run.machine.Now(), kLeadBeforeSound + kOneFrame);
      EXPECT_EQ(run.page.heard, 0);
      EXPECT_TRUE(run.page.sound.empty());
      EXPECT_TRUE(run.frontend.Present(0));
      EXPECT_EQ(run.frontend.presentedIndex(), 0);
      EXPECT_EQ(run.frontend.width(), 720);  // the prologue's text page
      run.Start();
    }
    run.Track();
    if (run.page.heard >= 9 * kSecond) run.frontend.Stop();
  };
  run.Run();
  EXPECT_LE(run.largestAhead, kLead + kOneFrame);

  // What the page got is the card's own sound resampled from time 0, none of it lost while the
  // sound was held before the start.
  SoundResampler direct(kRate);
  std::vector<std::int16_t> expected;
  for (const auto& block : run.page.card) {
    direct.Add({block.samples.data(), block.samples.size() / 2, block.rate, block.start}, expected);
  }
  const auto handed = static_cast<std::uint64_t>(run.page.sound.size() / 2);
  EXPECT_GE(handed, static_cast<std::uint64_t>(platform::ToSeconds(run.machine.Now()) * kRate));
  ASSERT_GE(run.page.sound.size(), expected.size());  // and the silence after the stop
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), run.page.sound.begin()));
  EXPECT_NE(std::count(expected.begin(), expected.end(), 0),
            static_cast<std::ptrdiff_t>(expected.size()));  // the music had begun
}

TEST(WebFrontend, StaysTheLeadAheadOfTheHeardTimeAndStandsStillWhilePaused) {
  PageRun run;
  run.Start();
  Time pausedAt = -1, machineAtPause = 0;
  run.page.turn = [&] {
    run.Track();
    if (pausedAt < 0 && run.page.heard >= 10 * kSecond) {
      run.page.playing = false;
      pausedAt = run.page.heard;
      machineAtPause = run.machine.Now();
    }
    if (pausedAt >= 0 && run.page.playing == false) {
      EXPECT_EQ(run.page.heard, pausedAt);
      EXPECT_LE(run.machine.Now() - pausedAt, kLead + kOneFrame);
      if (run.page.turns > 2000) run.frontend.Stop();
    }
  };
  run.Run();
  ASSERT_GE(pausedAt, 0);
  EXPECT_LE(run.machine.Now() - machineAtPause, ShowTime(1));  // nothing ran on
  EXPECT_LE(run.largestAhead, kLead + kOneFrame);
}

TEST(WebFrontend, PicturesAreTheNewestFramesWhoseSoundIsHeardEvenAfterAStretchUndrawn) {
  PageRun run;
  run.Start();
  std::int64_t last = -1;
  run.page.turn = [&] {
    const Time heard = run.page.heard;
    const bool hidden = heard > 12 * kSecond && heard < 14 * kSecond;  // a tab in the background
    if (hidden) {
      EXPECT_LE(run.frontend.Stats().held, kLead / kOneFrame + 2);  // none piles up
    }
    if (!hidden && run.frontend.Present(heard)) {
      const std::int64_t index = run.frontend.presentedIndex();
      EXPECT_LE(ShowTime(index), heard);
      EXPECT_GT(ShowTime(index + 1), heard);  // the newest: the next one is not due
      EXPECT_GT(index, last);
      last = index;
    }
    if (heard >= 16 * kSecond) run.frontend.Stop();
  };
  run.Run();
  const PictureStats stats = run.frontend.Stats();
  EXPECT_GT(stats.presented, 0);
  EXPECT_GE(stats.skipped, 2 * 70 - 5);  // the frames of the undrawn two seconds
  EXPECT_LT(stats.offsetMaxMs, platform::ToSeconds(kOneFrame) * 1e3);
}

TEST(WebFrontend, EscEndsTheShowAndTheSoundReachesTheEndSoTheClosingPageComesUp) {
  PageRun run;
  run.Start();
  bool pressed = false;
  run.page.turn = [&] {
    if (!pressed && run.page.heard >= 12 * kSecond) {
      run.frontend.Key(kUsageEscape, true);  // a tap: the release follows at once
      run.frontend.Key(kUsageEscape, false);
      pressed = true;
    }
  };
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(run.machine.Ended());
  EXPECT_TRUE(run.page.Noted(platform::EventKind::Shutdown));
  EXPECT_TRUE(run.page.Noted(platform::EventKind::Exit));
  const Time end = run.machine.Now();
  EXPECT_LT(end, 40 * kSecond);  // long before the show's own end
  EXPECT_EQ(run.page.sound.size() / 2,
            static_cast<std::size_t>(std::ceil(platform::ToSeconds(end) * kRate)));
  ASSERT_TRUE(run.frontend.Present(end));
  EXPECT_EQ(run.frontend.width(), 720);  // the closing page, in text mode
  run.frontend.Key(kUsageEscape, true);  // keys after the end go nowhere
}

}  // namespace
}  // namespace frontends::web

// The whole program on the emulated PC with the null frontend: pages, modes, scenes, fade,
// ESC, the start-up failures, and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/pixel_path.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/vga.h"
#include "show/program.h"
#include "tests/support/null_frontend.h"
#include "tests/support/show_fingerprint.h"

namespace show {
namespace {

using platform::EventField;
using platform::EventKind;
using platform::kSecond;
using platform::MachineEvent;
using platform::Time;

std::int64_t Field(const MachineEvent& event, EventField field) {
  if (const auto value = event.Field(field)) return *value;
  ADD_FAILURE() << platform::EventName(event.kind) << " has no field "
                << platform::FieldName(field);
  return -1;
}

std::string Cells(std::span<const std::uint8_t> text, int row, int column, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(text[(row * 80 + column + i) * 2]);
  return s;
}

// Hands everything to the null frontend and to the digest.
class Tee final : public platform::Frontend {
 public:
  Tee(platform::Frontend& a, platform::Frontend& b) : a_(a), b_(b) {}
  void Frame(const platform::ScannedFrame& frame) override {
    a_.Frame(frame);
    b_.Frame(frame);
  }
  void Event(const MachineEvent& event) override {
    a_.Event(event);
    b_.Event(event);
  }
  void Console(std::string_view text) override {
    a_.Console(text);
    b_.Console(text);
  }
  void Audio(const platform::AudioBlock& block) override {
    a_.Audio(block);
    b_.Audio(block);
  }

 private:
  platform::Frontend& a_;
  platform::Frontend& b_;
};

struct IntroRun {
  test_support::NullFrontend frontend;
  test_support::FingerprintFrontend digest{false};
  int returnCode = -2;
  Time end = 0;
  // The last text frame before the graphics mode and the last one after it.
  std::vector<std::uint8_t> prologue, closing;

  IntroRun(std::vector<std::pair<Time, std::uint8_t>> keys = {},
           std::uint32_t memory = platform::MachineConfig{}.freeMemoryBytes) {
    frontend.keepAudio = false;
    frontend.onFrame = [this](const platform::ScannedFrame& frame) {
      if (frame.mode != platform::kTextMode) {
        graphicsSeen_ = true;
        return;
      }
      std::vector<std::uint8_t>& page = graphicsSeen_ ? closing : prologue;
      page.assign(frame.text.begin(), frame.text.end());
    };
    platform::Machine pc(platform::MachineConfig{memory});
    Tee tee(frontend, digest);
    pc.SetFrontend(&tee);
    for (const auto& [t, code] : keys) pc.ScheduleKey(t, code);
    returnCode = pc.Run(RunIntro);
    end = pc.Now();
  }
  std::vector<MachineEvent> Events(EventKind kind) const { return frontend.Events(kind); }

 private:
  bool graphicsSeen_ = false;
};

const IntroRun& FullShow() {
  static const IntroRun run;
  return run;
}

Time Seconds(double s) { return static_cast<Time>(s * kSecond); }

std::vector<std::pair<Time, std::uint8_t>> Esc(Time at, Time held = Seconds(0.1)) {
  return {{at, platform::kScancodeEscape},
          {at + held, platform::kScancodeEscape | platform::kReleaseBit}};
}

TEST(Intro, PrologueStandsUntilTheGraphicsModeAt7_864Seconds) {
  const IntroRun& run = FullShow();
  ASSERT_EQ(run.prologue.size(), 4000u);
  const int rows[14] = {2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 15, 16, 18, 21};
  for (int row : rows) {
    // Every record starts in column 12 and is 52 characters long, spaces included.
    EXPECT_NE(Cells(run.prologue, row, 12, 52).find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(run.prologue[(row * 80 + 11) * 2], 0) << row;
    EXPECT_EQ(run.prologue[(row * 80 + 64) * 2], 0) << row;
  }
  EXPECT_EQ(Cells(run.prologue, 2, 12, 49), "Corwin Lisand Vessmarlowe, an American scientist,");
  EXPECT_EQ(Cells(run.prologue, 18, 12, 52),
            "This intro is dedicated to Lisand Vessmarlowe.      ");
  const auto modes = run.Events(EventKind::Mode);
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(Field(modes[0], EventField::Mode), 19);
  EXPECT_EQ(modes[0].time, 7'864'320'000);  // the pause of 0078h:0000h microseconds
}

TEST(Intro, ScenesFollowTheSongPositionsInOrder) {
  const IntroRun& run = FullShow();
  const auto scenes = run.Events(EventKind::Scene);
  ASSERT_EQ(scenes.size(), 21u);
  const int starts[21] = {1,  2,  3,  5,  9,  13, 14, 15, 16, 17, 18,
                          19, 21, 23, 25, 27, 29, 31, 35, 36, 37};
  for (int n = 0; n < 21; ++n) {
    EXPECT_EQ(Field(scenes[n], EventField::Scene), n + 1);
    EXPECT_EQ(Field(scenes[n], EventField::SongPosition), starts[n]) << "scene " << n + 1;
  }
  // Scene 1 starts right after the song's first row; every later scene within a frame of
  // its order's first row.
  EXPECT_EQ(Field(scenes[0], EventField::PatternRow), 1);
  for (int n = 1; n < 21; ++n) EXPECT_LE(Field(scenes[n], EventField::PatternRow), 2) << n + 1;
}

TEST(Intro, FadeRuns256RefreshesFromSongPosition38ThenTheClosingPage) {
  const IntroRun& run = FullShow();
  const auto fade = run.Events(EventKind::Fade);
  ASSERT_EQ(fade.size(), 1u);
  EXPECT_EQ(Field(fade[0], EventField::SongPosition), 38);
  const auto shutdown = run.Events(EventKind::Shutdown);
  ASSERT_EQ(shutdown.size(), 1u);
  EXPECT_EQ(shutdown[0].frame - fade[0].frame, 256);
  // About 142 s of show after start-up: 37 orders of 3.84 s, less the start-up's lead.
  const double show = platform::ToSeconds(fade[0].time - run.Events(EventKind::Scene)[0].time);
  EXPECT_NEAR(show, 37 * 3.84, 3.84);
  const auto modes = run.Events(EventKind::Mode);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(Field(modes[1], EventField::Mode), 3);
  // The closing page stands 3.28 s, then the program ends with return code 0.
  EXPECT_EQ(run.end - modes[1].time, 3'276'800'000);
  EXPECT_EQ(run.returnCode, 0);
  const auto exits = run.Events(EventKind::Exit);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(Field(exits[0], EventField::Code), 0);
}

// The length a frontend's progress expects, from the build's play of the module: never
// short of the run, and at most a frame and a timer interrupt over it (the build takes each
// scene's end as late as an end test can come, as the player's interrupts see it).
TEST(Intro, TheExpectedRunLengthIsTheRunsWithinAFrame) {
  const IntroRun& run = FullShow();
  const double refresh =
      static_cast<double>(platform::Vga::kClocksPerRefresh) / platform::Vga::kPixelClockHz;
  const RunLength length = ExpectedRunLength(refresh);
  const double end = platform::ToSeconds(run.end);
  EXPECT_GE(length.ends, end - 1e-6);
  EXPECT_LE(length.ends, end + refresh + 0.001);
  EXPECT_DOUBLE_EQ(length.showStarts, 7.86432);
  EXPECT_DOUBLE_EQ(length.closing, 3.2768);
}

TEST(Intro, ClosingPageHoldsItsFifteenRecords) {
  const IntroRun& run = FullShow();
  ASSERT_EQ(run.closing.size(), 4000u);
  EXPECT_EQ(Cells(run.closing, 12, 30, 25), "Code & Music by:    Quill");
  EXPECT_EQ(Cells(run.closing, 17, 30, 45), std::string(20, ' ') + "by K. Brennvall (Murelle)");
  EXPECT_EQ(Cells(run.closing, 23, 20, 45), "disapproval to the government of France :< !!");
  EXPECT_EQ(Cells(run.closing, 10, 10, 33), std::string(33, '\xC4'));
  for (int row = 1; row <= 5; ++row) {
    for (int column = 0; column < 78; ++column) {
      const auto c = static_cast<std::uint8_t>(run.closing[(row * 80 + column) * 2]);
      const bool block = c == 0xDB || c == 0xDC || c == 0xDF || c == ' ';
      EXPECT_TRUE(block || (row == 5 && column >= 75)) << row << "," << column;
    }
  }
  EXPECT_EQ(Cells(run.closing, 5, 75, 3), "kav");
}

TEST(Intro, EscDuringThePrologueHasNoEffect) {
  const IntroRun run(Esc(Seconds(3.0)));
  EXPECT_EQ(run.Events(EventKind::Scene).size(), 21u);
  EXPECT_EQ(run.returnCode, 0);
}

TEST(Intro, EscHeldWhenSceneOnesFirstFrameEndsGoesStraightToShutdown) {
  const IntroRun run({{Seconds(7.0), platform::kScancodeEscape}});  // pressed, never released
  EXPECT_EQ(run.Events(EventKind::Scene).size(), 1u);
  const auto shutdown = run.Events(EventKind::Shutdown);
  ASSERT_EQ(shutdown.size(), 1u);
  // One frame of scene 1: its retrace wait, then the ESC test.
  EXPECT_EQ(shutdown[0].frame - run.Events(EventKind::Scene)[0].frame, 1);
  EXPECT_EQ(run.returnCode, 0);
  EXPECT_EQ(Cells(run.closing, 12, 30, 25), "Code & Music by:    Quill");
}

TEST(Intro, EscDuringTheFadeEndsItWithTheClosingPage) {
  const auto& full = FullShow();
  const IntroRun run(Esc(full.Events(EventKind::Fade)[0].time + Seconds(1.0)));
  ASSERT_EQ(run.Events(EventKind::Fade).size(), 1u);
  const auto shutdown = run.Events(EventKind::Shutdown);
  ASSERT_EQ(shutdown.size(), 1u);
  EXPECT_LT(shutdown[0].frame - run.Events(EventKind::Fade)[0].frame, 256);
  EXPECT_EQ(Cells(run.closing, 12, 30, 25), "Code & Music by:    Quill");
  EXPECT_EQ(run.returnCode, 0);
}

TEST(Intro, EscBetweenTwoFramesIsNotSeen) {
  // Pressed after one frame's ESC test and released before the next: that test reads 81h.
  const Time after = platform::Vga::RetraceEnd(2100);  // a frame of scene 4 ends here
  const IntroRun run(Esc(after + platform::kMillisecond, 10 * platform::kMillisecond));
  EXPECT_EQ(run.Events(EventKind::Scene).size(), 21u);
}

TEST(Intro, StartUpFailuresPrintTheirMessageAndEndWithCodeZero) {
  struct Case {
    std::uint32_t memory;
    const char* message;
  };
  for (const Case& c : {Case{480 * 1024, "    Internal Error. Restart the computer and try again."},
                        Case{500016 + 16 + 20 * 1024, "    Not enough memory!"}}) {
    const IntroRun run({}, c.memory);
    EXPECT_EQ(run.frontend.console, c.message);
    EXPECT_EQ(run.returnCode, 0);
    EXPECT_TRUE(run.Events(EventKind::Scene).empty());
    EXPECT_TRUE(run.Events(EventKind::Shutdown).empty());
    // The display stays in the graphics mode; no closing page is printed.
    EXPECT_EQ(run.Events(EventKind::Mode).size(), 1u);
    EXPECT_TRUE(run.closing.empty());
  }
}

TEST(Intro, TwoRunsAreIdentical) {
  auto fingerprint = [](double until) {
    test_support::NullFrontend frontend;
    frontend.keepAudio = false;
    platform::Machine pc;
    pc.SetFrontend(&frontend);
    pc.StopAt(static_cast<Time>(until * kSecond));
    pc.Run(RunIntro);
    std::uint64_t hash = frontend.audioHash;
    for (const auto& frame : frontend.frames) hash = hash * 31 + frame.hash;
    return std::pair{hash, frontend.frames.size()};
  };
  EXPECT_EQ(fingerprint(25.0), fingerprint(25.0));
}

}  // namespace
}  // namespace show

namespace show {
namespace {

TEST(Intro, AStoppedRunLeavesNoVectorIntoTheEndedProgram) {
  platform::Machine pc;
  pc.StopAt(20 * kSecond);  // the player's timer routine is hooked then
  pc.Run(RunIntro);
  EXPECT_EQ(pc.Vector(8), (platform::FarPtr{0xFEA5, 0xF000}));
  pc.AdvanceTo(pc.Now() + kSecond);  // time may go on: the BIOS counts its ticks
  SUCCEED();
}

}  // namespace
}  // namespace show

namespace show {
namespace {

// Every scanned frame and every sound sample of the whole run, folded two ways: the recorded
// fingerprint and the fast digest that the benchmarks and the build matrix check (both recorded
// in tests/support/show_fingerprint.h). The show is exact to the byte: any change to what it
// shows or plays changes them.
std::uint64_t Fingerprint(const IntroRun& run) {
  std::uint64_t fingerprint = run.frontend.audioHash;
  for (const auto& frame : run.frontend.frames)
    fingerprint = fingerprint * 1099511628211ull ^ frame.hash;
  return fingerprint;
}

TEST(Intro, TheWholeRunIsTheOneRecorded) {
  const IntroRun& run = FullShow();
  EXPECT_EQ(run.frontend.frames.size(), test_support::kShowFrames);
  EXPECT_EQ(run.frontend.audioFrames, test_support::kShowAudioFrames);
  EXPECT_EQ(Fingerprint(run), test_support::kShowFingerprint)
      << std::hex << "0x" << Fingerprint(run);
  EXPECT_EQ(run.digest.DigestValue(), test_support::kShowDigest)
      << std::hex << "0x" << run.digest.DigestValue();
}

// The effects' other pixel paths (the run above takes the best this processor has) render the
// same show, the portable scalar path and the reference among them.
class IntroOnPixelPath : public testing::TestWithParam<effects::PixelPath> {};

TEST_P(IntroOnPixelPath, TheWholeRunIsTheOneRecorded) {
  const effects::PixelPath path = GetParam();
  if (!effects::PixelPathSupported(path)) GTEST_SKIP() << "this processor has no such path";
  if (path == effects::BestPixelPath()) GTEST_SKIP() << "the default run takes this path";
  const effects::PixelPath saved = effects::ActivePixelPath();
  effects::UsePixelPath(path);
  const IntroRun run;
  effects::UsePixelPath(saved);
  EXPECT_EQ(Fingerprint(run), test_support::kShowFingerprint)
      << std::hex << "0x" << Fingerprint(run);
}

std::string PathName(const testing::TestParamInfo<effects::PixelPath>& param) {
  std::string name(effects::PixelPathName(param.param));
  std::erase(name, '.');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, IntroOnPixelPath, testing::ValuesIn(effects::kPixelPaths),
                         PathName);

}  // namespace
}  // namespace show

// Frames wait for their sound: show times, the newest due frame, dropped frames, the lead.
#include "frontends/live/pacing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/vga.h"

namespace frontends {
namespace {

using platform::Time;

struct FakeFrame {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(platform::kScreenBytes, 0);
  std::vector<std::uint8_t> dac = std::vector<std::uint8_t>(768, 0);
  platform::ScannedFrame Frame(std::int64_t index, std::uint8_t mark) {
    pixels[0] = mark;
    platform::ScannedFrame frame;
    frame.index = index;
    frame.time = platform::Vga::RetraceStart(index);
    frame.mode = platform::kGraphicsMode;
    frame.pixels = pixels;
    frame.dac = dac;
    return frame;
  }
};

TEST(Pacing, AFrameGoesUpWhenTheSoundOfItsRefreshBegins) {
  // Refresh k runs from k × 359,200 / 25,175,000 s; frame k is handed out 63.6 µs before its end.
  EXPECT_EQ(ShowTime(0), 0);
  EXPECT_EQ(ShowTime(1), 14'268'123);
  for (const std::int64_t k : {1, 551, 10'993}) {
    EXPECT_EQ(ShowTime(k), platform::Vga::RefreshEnd(k - 1));
    EXPECT_LT(ShowTime(k), platform::Vga::RetraceStart(k));  // up before it is even scanned
  }
}

TEST(Pacing, TheNewestDueFrameIsShownAndTheOlderOnesDropped) {
  FakeFrame source;
  FramePacer pacer;
  for (std::int64_t k = 0; k < 5; ++k) pacer.Hold(source.Frame(k, static_cast<std::uint8_t>(k)));
  EXPECT_EQ(pacer.TakeDue(ShowTime(0) - 1), nullptr);
  const HeldFrame* first = pacer.TakeDue(ShowTime(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->index, 0);
  EXPECT_EQ(pacer.TakeDue(ShowTime(1) - 1), nullptr);  // frame 0 stays up until frame 1's time
  // A slow screen: by the time it looks again, frames 1 to 3 are due; only 3 goes up.
  const HeldFrame* late = pacer.TakeDue(ShowTime(3) + 1);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->index, 3);
  EXPECT_EQ(late->content[0], 3);
  EXPECT_EQ(pacer.NextShowAt(), ShowTime(4));
  EXPECT_EQ(pacer.shown(), 2);
  EXPECT_EQ(pacer.dropped(), 2);
  EXPECT_EQ(pacer.held(), 1u);
}

TEST(Pacing, HeldFramesKeepTheirOwnPixelsAndPalette) {
  FakeFrame source;
  FramePacer pacer;
  pacer.Hold(source.Frame(0, 7));
  source.dac[3] = 63;  // the machine changes the screen after handing the frame out
  pacer.Hold(source.Frame(1, 9));
  const HeldFrame* frame = pacer.TakeDue(ShowTime(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->content[0], 7);
  EXPECT_EQ(frame->dac[3], 0);
  const platform::ScannedFrame view = frame->View();
  EXPECT_EQ(view.pixels.size(), static_cast<std::size_t>(platform::kScreenBytes));
  EXPECT_TRUE(view.text.empty());
}

TEST(Pacing, TheLeadCoversTheDeviceLatencyAndOneMoreBuffer) {
  const Time buffer = 1'024 * platform::kSecond / 48'000;
  const Time lead = LeadFor(2'048, 1'024, 48'000);
  EXPECT_GE(lead, 3 * buffer + 2 * ShowTime(1));
  EXPECT_LT(lead, 3 * buffer + 2 * ShowTime(1) + 10 * platform::kMillisecond);
}

TEST(Pacing, TheLeadAllowsForTwiceTheRecentLongestPresent) {
  constexpr Time kBase = 76 * platform::kMillisecond;
  PresentCost cost;
  EXPECT_EQ(cost.Lead(kBase), kBase);
  cost.Add(20 * platform::kMillisecond);
  EXPECT_EQ(cost.Lead(kBase), kBase + 40 * platform::kMillisecond);
  cost.Add(1 * platform::kMillisecond);  // a fast present: the slow one fades by a sixteenth
  EXPECT_EQ(cost.Lead(kBase), kBase + 2 * (20 - 1.25) * platform::kMillisecond);
  for (int k = 0; k < 200; ++k) cost.Add(1 * platform::kMillisecond);
  EXPECT_EQ(cost.Lead(kBase), kBase + 2 * platform::kMillisecond);
  cost.Add(500 * platform::kMillisecond);  // however slow, at most 150 ms more
  EXPECT_EQ(cost.Lead(kBase), kBase + 150 * platform::kMillisecond);
}

TEST(Pacing, OffsetsCountFramesLaterThanOneRefresh) {
  OffsetStats stats;
  for (const Time offset : {Time{1'000'000}, Time{3'000'000}, Time{20'000'000}}) stats.Add(offset);
  EXPECT_EQ(stats.count(), 3);
  EXPECT_DOUBLE_EQ(stats.MeanMs(), 8.0);
  EXPECT_DOUBLE_EQ(stats.MaxMs(), 20.0);
  EXPECT_EQ(stats.late(), 1);
}

TEST(Pacing, AWallClockStandsStillWhilePausedAndRestartsAtAnOrigin) {
  WallClock clock(5 * platform::kSecond);
  EXPECT_FALSE(clock.started());
  EXPECT_EQ(clock.Heard(), 5 * platform::kSecond);
  clock.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  clock.SetPaused(true);
  const Time paused = clock.Heard();
  EXPECT_GE(paused, 5 * platform::kSecond + 20 * platform::kMillisecond);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(clock.Heard(), paused);
  clock.SetPaused(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(clock.Heard(), paused + 5 * platform::kMillisecond);
  EXPECT_LT(clock.Heard(), paused + 15 * platform::kSecond);  // the pause is not counted
  clock.Restart(23 * platform::kSecond);
  EXPECT_FALSE(clock.started());
  EXPECT_EQ(clock.Heard(), 23 * platform::kSecond);
}

// Calls from the machine into the frontend, in wall ns: emulation is the time between them,
// frontend work the time inside less the sleeps; only intervals between two live frames of one
// run count.
TEST(Pacing, WorkBetweenRetracesIsSplitIntoEmulationAndTheFrontendsOwn) {
  WorkStats work;
  const auto call = [&work](std::int64_t enter, std::int64_t leave, std::int64_t slept,
                            std::optional<bool> frame) {
    work.Enter(enter);
    if (frame) work.Retrace(*frame);
    work.Slept(slept);
    work.Leave(leave);
  };
  constexpr std::int64_t ms = 1'000'000;
  call(0, 1 * ms, 0, false);           // a frame while going to a scene
  call(90 * ms, 91 * ms, 0, true);     // the first live one: the 89 ms before it do not count
  call(92 * ms, 92 * ms + ms / 2, 0, std::nullopt);  // a sound block: 0.5 ms of work
  call(94 * ms, 110 * ms, 14 * ms, true);  // 2 ms of work here, 14 ms asleep
  EXPECT_DOUBLE_EQ(work.EmulationMaxMs(), 2.5);  // 91 to 92 and 92.5 to 94
  EXPECT_DOUBLE_EQ(work.FrontendMaxMs(), 1.5);   // the frame at 90 and the sound block
  call(111 * ms, 111 * ms, 0, true);
  EXPECT_DOUBLE_EQ(work.EmulationMaxMs(), 2.5);
  EXPECT_DOUBLE_EQ(work.FrontendMaxMs(), 2.0);  // the frame at 94, less its sleep
  work.NewRun();  // again from power-on: the sound of the run before played out meanwhile
  call(300 * ms, 301 * ms, 0, true);
  call(306 * ms, 306 * ms, 0, true);
  EXPECT_DOUBLE_EQ(work.EmulationMaxMs(), 5.0);  // 111 to 300 does not count; 301 to 306 does
}

}  // namespace
}  // namespace frontends

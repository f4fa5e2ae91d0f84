// The show's clocks as the program polls them: the end of the vertical retrace, the ESC byte
// at the keyboard port, and the player's pattern row.
#include "show/frame_sync.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/vga.h"
#include "player/player.h"

namespace show {
namespace {

using platform::Time;
using platform::Vga;

TEST(FrameSync, WaitRetraceReturnsAsARetraceEnds) {
  struct Case {
    const char* when;
    Time calledAt;
    Time returnsAt;
  };
  const Time us = platform::kMicrosecond;
  for (const Case& c : {
           Case{"mid-refresh", Vga::RetraceStart(5) - 3000 * us, Vga::RetraceEnd(5)},
           Case{"during a retrace", Vga::RetraceStart(5) + 10 * us, Vga::RetraceEnd(5)},
           Case{"as a retrace starts", Vga::RetraceStart(5), Vga::RetraceEnd(5)},
           Case{"as a retrace ends", Vga::RetraceEnd(5), Vga::RetraceEnd(6)},
       }) {
    platform::Machine pc;
    pc.AdvanceTo(c.calledAt);
    WaitRetrace(pc);
    EXPECT_EQ(pc.Now(), c.returnsAt) << c.when;
  }
}

TEST(FrameSync, AbortKeyDownWhileEscIsTheLastByteTheKeyboardSent) {
  platform::Machine pc;
  const Time ms = platform::kMillisecond;
  pc.ScheduleKey(10 * ms, platform::kScancodeEscape);
  pc.ScheduleKey(20 * ms, 0x1E);  // A pressed while ESC is still held
  pc.ScheduleKey(30 * ms, platform::kScancodeEscape);
  pc.ScheduleKey(40 * ms, platform::kScancodeEscape | platform::kReleaseBit);
  struct Case {
    Time at;
    bool down;
  };
  for (const Case& c : {Case{5 * ms, false}, Case{10 * ms, true}, Case{15 * ms, true},
                        Case{20 * ms, false}, Case{35 * ms, true}, Case{45 * ms, false}}) {
    pc.AdvanceTo(c.at);
    EXPECT_EQ(AbortKeyDown(pc), c.down) << c.at;
    EXPECT_EQ(AbortKeyDown(pc), c.down) << "a second read at " << c.at;  // nothing taken away
  }
}

// A stand-in for the player's interrupt: every timer interrupt plays one row.
struct RowTicker {
  explicit RowTicker(std::uint16_t firstRow) : player(pc) {
    player.state().patternRow = firstRow;
    pc.SetVector(8, pc.InstallHandler([this] {
      std::uint16_t& row = player.state().patternRow;
      row = static_cast<std::uint16_t>(row % 64 + 1);
      ++ticks;
      pc.Out8(0x20, 0x20);
    }));
  }
  platform::Machine pc;
  player::Player player;
  int ticks = 0;
};

TEST(FrameSync, WaitRowMultiple16ReturnsOnTheRowAfterAMultipleOf16) {
  struct Case {
    std::uint16_t startRow;
    int ticks;  // rows played until it returns
    std::uint16_t endRow;
  };
  // After the reset (64) it returns as soon as the first row has been played.
  for (const Case& c : {Case{64, 1, 1}, Case{5, 12, 17}, Case{16, 1, 17}, Case{33, 16, 49}}) {
    RowTicker ticker(c.startRow);
    WaitRowMultiple16(ticker.pc, ticker.player);
    EXPECT_EQ(ticker.ticks, c.ticks) << c.startRow;
    EXPECT_EQ(ticker.player.patternRow(), c.endRow) << c.startRow;
  }
}

}  // namespace
}  // namespace show

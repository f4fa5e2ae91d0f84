// The emulated PC driven the way the program drives it: ports, vectors, DOS and BIOS calls.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/bios_services.h"
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/line_out.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/vga.h"
#include "tests/support/null_frontend.h"

namespace platform {
namespace {

using test_support::NullFrontend;

// Program the timer the way the player does: 36h to 43h, then the divisor low, high.
void SetDivisor(Machine& pc, std::uint16_t divisor) {
  pc.Out8(0x43, 0x36);
  pc.Out8(0x40, static_cast<std::uint8_t>(divisor & 0xFF));
  pc.Out8(0x40, static_cast<std::uint8_t>(divisor >> 8));
}

// Hooks vector 8 with a routine that records the time of every interrupt and acknowledges.
std::shared_ptr<std::vector<Time>> HookTimer(Machine& pc) {
  auto times = std::make_shared<std::vector<Time>>();
  const FarPtr handler = pc.InstallHandler([&pc, times] {
    times->push_back(pc.Now());
    pc.Out8(0x20, 0x20);
  });
  pc.SetVector(8, handler);
  return times;
}

TEST(Machine, TimerRateFollowsTheDivisorsTheProgramWrites) {
  struct Case {
    std::uint16_t written;
    std::uint32_t divisor;
    double hz;
  };
  for (const Case& c : {Case{1193, 1193, 1000.1525}, Case{0, 65536, 18.2065}}) {
    Machine pc;
    const auto times = HookTimer(pc);
    SetDivisor(pc, c.written);
    const Time start = pc.Now();
    pc.AdvanceTo(start + 10 * kSecond);
    EXPECT_EQ(pc.pit().Divisor(), c.divisor);
    const double measured = static_cast<double>(times->size()) / 10.0;
    EXPECT_NEAR(measured, c.hz, 0.1) << c.written;
    // Interrupt k lies exactly k divisors after the load: nothing drifts.
    const std::size_t k = times->size();
    EXPECT_EQ((*times)[k - 1],
              EventTime(start, static_cast<std::int64_t>(k), c.divisor, Pit::kInputHz));
  }
}

TEST(Machine, ControlWordStopsTheTimerUntilTheDivisorIsComplete) {
  Machine pc;
  const auto times = HookTimer(pc);
  pc.Out8(0x43, 0x36);
  pc.Out8(0x40, 0xA9);  // the low byte only
  pc.AdvanceTo(kSecond);
  EXPECT_TRUE(times->empty());
  pc.Out8(0x40, 0x04);
  pc.AdvanceTo(2 * kSecond);
  EXPECT_EQ(times->size(), 1000u);
}

TEST(Machine, DefaultTimerHandlerCountsTheDailyClockAndAcknowledges) {
  Machine pc;
  pc.AdvanceTo(10 * kSecond);
  const std::uint32_t ticks =
      pc.PeekWord(BiosServices::kTickCount) | (pc.PeekWord(BiosServices::kTickCount + 2) << 16);
  EXPECT_EQ(ticks, 182u);  // 18.2065 per second
  EXPECT_EQ(pc.pic().InService(), 0);
}

TEST(Machine, ChainingToTheOldHandlerReachesTheBiosTick) {
  Machine pc;
  const FarPtr old = pc.Vector(8);
  int calls = 0;
  pc.SetVector(8, pc.InstallHandler([&] {
    pc.Out8(0x20, 0x20);
    if (++calls % 2 == 0) pc.JumpToHandler(old);  // which acknowledges once more
  }));
  pc.AdvanceTo(10 * kSecond);
  EXPECT_EQ(calls, 182);
  EXPECT_EQ(pc.PeekWord(BiosServices::kTickCount), 91);
}

TEST(Machine, InterruptsDisabledHoldTheTimerUntilEnabled) {
  Machine pc;
  const auto times = HookTimer(pc);
  SetDivisor(pc, 1193);
  pc.DisableInterrupts();
  pc.AdvanceTo(5 * kMillisecond);
  EXPECT_TRUE(times->empty());
  pc.EnableInterrupts();  // one pending request: the line was raised five times, held once
  ASSERT_EQ(times->size(), 1u);
  EXPECT_EQ((*times)[0], 5 * kMillisecond);
}

TEST(Machine, RetraceFollowsThe70HzRefreshWithATwoLineRetrace) {
  Machine pc;
  const Time period = EventTime(0, 1, 359200, 25175000);  // 14,268,123 ns
  EXPECT_EQ(period, 14268123);
  EXPECT_EQ(Vga::RetraceEnd(0) - Vga::RetraceStart(0), 63555);
  EXPECT_EQ(Vga::RetraceEnd(69), EventTime(0, 70, 359200, 25175000));
  // Bit 3 of 3DAh as the program polls it.
  pc.AdvanceTo(Vga::RetraceStart(3) - 1);
  EXPECT_EQ(pc.In8(0x3DA) & 8, 0);
  pc.AdvanceTo(Vga::RetraceStart(3));
  EXPECT_EQ(pc.In8(0x3DA) & 8, 8);
  pc.AdvanceTo(Vga::RetraceEnd(3) - 1);
  EXPECT_EQ(pc.In8(0x3DA) & 8, 8);
  pc.AdvanceTo(Vga::RetraceEnd(3));
  EXPECT_EQ(pc.In8(0x3DA) & 8, 0);
  // 70.086 refreshes a second.
  EXPECT_NEAR(1e9 / static_cast<double>(Vga::RetraceEnd(100000) - Vga::RetraceEnd(0)) * 100000,
              70.0863, 0.0001);
}

TEST(Machine, IdleStepsFromEdgeToEdgeAndHandsOutAFramePerRetrace) {
  Machine pc;
  NullFrontend frontend;
  pc.SetFrontend(&frontend);
  pc.AdvanceTo(Vga::RetraceEnd(9));
  ASSERT_EQ(frontend.frames.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(frontend.frames[k].index, k);
    EXPECT_EQ(frontend.frames[k].time, Vga::RetraceStart(k));
  }
  const Time before = pc.Now();
  pc.Idle();  // the next event is the timer's or the next retrace's start
  EXPECT_GT(pc.Now(), before);
  EXPECT_LE(pc.Now(), Vga::RetraceStart(10));
}

TEST(Machine, KeyboardPortHoldsTheLastByteSent) {
  Machine pc;
  pc.ScheduleKey(kSecond, kScancodeEscape);
  pc.ScheduleKey(kSecond + 100 * kMillisecond, kScancodeEscape | kReleaseBit);
  pc.AdvanceTo(kSecond - 1);
  EXPECT_NE(pc.In8(0x60), 0x01);
  pc.AdvanceTo(kSecond);
  EXPECT_EQ(pc.In8(0x60), 0x01);
  EXPECT_EQ(pc.In8(0x60), 0x01);  // reading does not take it away
  pc.AdvanceTo(2 * kSecond);
  EXPECT_EQ(pc.In8(0x60), 0x81);
}

TEST(Machine, DacWritesAndReadsBackThroughItsPorts) {
  Machine pc;
  pc.Out8(0x3C8, 254);
  for (std::uint8_t v : {1, 2, 3, 70, 5, 6}) pc.Out8(0x3C9, v);  // two entries; 70 keeps 6 bits
  pc.Out8(0x3C7, 254);
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(pc.In8(0x3C9));
  EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 6, 5, 6}));
}

// A block of bytes to the data port (REP OUTSB) goes on from the component and entry where the
// writes before it left off, wraps past entry 255 and keeps 6 bits, as that many OUTs would; to
// any other port it is that many OUTs too.
TEST(Machine, DacTakesABlockOfBytesAsThatManyWrites) {
  std::vector<std::uint8_t> block(770);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 37);
  Machine byBlock, byByte;
  for (Machine* pc : {&byBlock, &byByte}) {
    pc->Out8(0x3C8, 253);
    pc->Out8(0x3C9, 9);  // the block starts at entry 253's green
  }
  byBlock.OutBlock8(0x3C9, block);
  for (const std::uint8_t v : block) byByte.Out8(0x3C9, v);
  EXPECT_TRUE(std::equal(byBlock.vga().Dac(), byBlock.vga().Dac() + 768, byByte.vga().Dac()));
  EXPECT_EQ(byBlock.vga().Dac()[253 * 3 + 1], block[0] & 0x3F);
  byBlock.OutBlock8(0x3C8, std::vector<std::uint8_t>{7, 200});  // index 7, then 200
  byBlock.Out8(0x3C9, 50);
  EXPECT_EQ(byBlock.vga().Dac()[200 * 3], 50);
}

TEST(Machine, ModeSetClearsMemoryLoadsThePaletteAndIsLogged) {
  Machine pc;
  NullFrontend frontend;
  pc.SetFrontend(&frontend);
  pc.VideoMemory()[100] = 7;
  pc.bios().SetVideoMode(kGraphicsMode);
  EXPECT_EQ(pc.VideoMemory()[100], 0);
  EXPECT_EQ(pc.vga().Dac()[15 * 3], 63);  // entry 15 is white
  pc.bios().SetVideoMode(kTextMode);
  EXPECT_EQ(pc.TextMemory()[0], 0x20);
  EXPECT_EQ(pc.TextMemory()[1], 0x07);
  const auto modes = frontend.Events(EventKind::Mode);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].Field(EventField::Mode), 0x13);
  EXPECT_EQ(modes[1].Field(EventField::Mode), 0x03);
}

TEST(Machine, DosMemoryResizeAllocateAndFree) {
  // 620 KB free: the program's block shrinks to 7A13h paragraphs and the player's two blocks
  // fit; with less memory the resize or the allocations fail as on a real machine.
  struct Case {
    std::uint32_t freeBytes;
    bool resize, patterns, staging;
  };
  for (const Case& c :
       {Case{620 * 1024, true, true, true}, Case{480 * 1024, false, false, false},
        Case{520 * 1024, true, true, false}, Case{500016 + 16, true, false, false}}) {
    Machine pc(MachineConfig{c.freeBytes});
    Dos& dos = pc.dos();
    const bool resized = dos.ResizeBlock(pc.ProgramSegment(), 0x7A13);
    EXPECT_EQ(resized, c.resize) << c.freeBytes;
    const std::uint16_t patterns = dos.Allocate(1920);
    EXPECT_EQ(patterns != 0, c.patterns) << c.freeBytes;
    const std::uint16_t staging = dos.Allocate(4096);
    EXPECT_EQ(staging != 0, c.staging) << c.freeBytes;
    if (patterns != 0) {
      EXPECT_EQ(patterns, pc.ProgramSegment() + 0x7A13 + 1);  // right after a block header
    }
    if (staging != 0) {
      EXPECT_TRUE(dos.Free(staging));
      EXPECT_FALSE(dos.Free(staging));  // not a block any more
    }
  }
}

TEST(Machine, DosPrintGoesToTheConsoleAndTheGraphicsScreen) {
  Machine pc;
  NullFrontend frontend;
  pc.SetFrontend(&frontend);
  pc.bios().SetVideoMode(kGraphicsMode);
  // A glyph with its top row set, so the teletype's drawing shows.
  *pc.Memory(BiosServices::kFont8x8.Linear() + 8 * 'A') = 0xFF;
  pc.dos().Print("AB$CD");
  EXPECT_EQ(frontend.console, "AB");
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pc.VideoMemory()[x], BiosServices::kTeletypeColour);
  EXPECT_EQ(pc.vga().CursorColumn(), 2);
}

TEST(Machine, GraphicsTeletypeBelowTheScreenStaysInFrameMemory) {
  Machine pc;
  pc.bios().SetVideoMode(kGraphicsMode);
  *pc.Memory(BiosServices::kFont8x8.Linear() + 8 * 'A') = 0xFF;
  pc.bios().SetCursor(0, 200, 3);  // row 200: offset 200 × 2,560 + 24 wraps to 53,272
  pc.dos().Print("A$");
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pc.VideoMemory()[53272 + x], BiosServices::kTeletypeColour);
}

TEST(Machine, RunEndsThroughDosWithItsReturnCode) {
  Machine pc;
  NullFrontend frontend;
  pc.SetFrontend(&frontend);
  bool afterExit = false;
  const int code = pc.Run([&](Pc& m) {
    m.bios().Wait(1000);
    m.dos().Exit(0);
    afterExit = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(pc.Ended());
  EXPECT_FALSE(afterExit);
  EXPECT_EQ(pc.Now(), kMillisecond);
  const auto exits = frontend.Events(EventKind::Exit);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].Field(EventField::Code), 0);
}

TEST(Machine, StopAtEndsTheRunAtThatTime) {
  Machine pc;
  pc.StopAt(3 * kSecond);
  const int code = pc.Run([](Pc& m) {
    for (;;) m.Idle();
  });
  EXPECT_EQ(code, -1);
  EXPECT_FALSE(pc.Ended());
  EXPECT_EQ(pc.Now(), 3 * kSecond);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(LineOut, RaisesTheCardsMixBy18DbAndSaturates) {
  struct Keep : AudioSink {
    void Audio(const AudioBlock& block) override {
      samples.assign(block.samples, block.samples + block.frames * 2);
      rate = block.frameRate;
    }
    std::vector<std::int16_t> samples;
    double rate = 0;
  } keep;
  LineOut lineOut;
  lineOut.SetSink(&keep);
  const std::int16_t mix[] = {0, 1, -1, 1000, -1000, 4095, 4096, -4096, -4097, 32767};
  lineOut.Audio({mix, 5, 30870.0, 0});
  EXPECT_EQ(keep.samples, (std::vector<std::int16_t>{0, 8, -8, 8000, -8000, 32760, 32767, -32768,
                                                     -32768, 32767}));
  EXPECT_EQ(keep.rate, 30870.0);
}

}  // namespace
}  // namespace platform

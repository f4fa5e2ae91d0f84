// The timeline's arithmetic: the zoom rectangle, the anchor glide, the orbit step, the credit
// roll and the fade.
#include "show/timeline_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/port_bus.h"
#include "platform/vga.h"

namespace show {
namespace {

TEST(TimelineSteps, ZoomInsetAndViewRectangle) {
  struct Case {
    std::int16_t phaseA;
    std::int16_t inset;
  };
  // (sin(phaseA / 10.5) + 1) × 30, rounded; phaseA read as signed.
  for (const Case& c : {Case{0, 30}, Case{16, 60}, Case{-16, 0}, Case{5, 44}, Case{1, 33},
                        Case{7, 49}, Case{-33, 30}}) {
    memory::ShowState s;
    s.phaseA = c.phaseA;
    SetZoomRectangle(s);
    // Phase 16 gives 59.97, so 60, and a rectangle from (60, 60) to (260, 140). Phase -16 gives
    // 0.03, so 0, and the whole 320 × 200 screen.
    EXPECT_EQ(s.zoomInset, c.inset) << c.phaseA;
    EXPECT_EQ(s.viewLeft, c.inset);
    EXPECT_EQ(s.viewTop, c.inset);
    EXPECT_EQ(s.viewRight, 320 - c.inset);
    EXPECT_EQ(s.viewBottom, 200 - c.inset);
  }
}

TEST(TimelineSteps, AnchorsArriveAfter241_501_829And1039FramesAndStay) {
  memory::ShowState s;
  const memory::Point home{159, 99};
  const int arrivals[4] = {241, 501, 829, 1039};
  for (int frame = 1; frame <= 1100; ++frame) {
    GlideAnchors(s);
    for (int i = 0; i < 4; ++i) {
      // Comparing the two conditions for equality catches an anchor that arrives early or late and
      // one that leaves home again. The frame counts depend on the anchors' starting points in a
      // new ShowState.
      EXPECT_EQ(s.anchors[i] == home, frame >= arrivals[i]) << "anchor " << i << " frame " << frame;
    }
  }
}

TEST(TimelineSteps, OrbitPhasesStartAgainAtExactlyZero) {
  memory::ShowState s;
  StepOrbits(s);
  EXPECT_EQ(s.orbitPhases, (std::array<std::int16_t, 6>{120, 430, 940, 1310, 1750, 0}));
  // The second phase runs 430, 460, … 1990, then 0, 30: no remainder carried.
  std::vector<std::int16_t> second;
  // The step above left this phase at 430, so second[k] is 430 + 30 × (k + 1) until it wraps.
  // Index 51 gives 1990; the next sum, 2020, becomes 0 and not 20.
  for (int frame = 0; frame < 55; ++frame) {
    StepOrbits(s);
    second.push_back(s.orbitPhases[1]);
  }
  EXPECT_EQ(second[51], 1990);
  EXPECT_EQ(second[52], 0);
  EXPECT_EQ(second[53], 30);
}

TEST(TimelineSteps, CreditRollStepsOncePerMultipleOf32) {
  memory::ShowState s;
  // patternRow as successive frames see it: several frames per row.
  const std::vector<std::uint16_t> rows = {30, 31, 31, 32, 32, 32, 33, 33, 63, 64, 64, 1, 2, 32};
  std::vector<std::int16_t> offsets;
  for (std::uint16_t row : rows) {
    StepCreditRoll(s, row);
    offsets.push_back(s.creditOffset);
  }
  EXPECT_EQ(offsets,
            (std::vector<std::int16_t>{0, 0, 0, 33, 33, 33, 33, 33, 33, 66, 66, 66, 66, 99}));
}

TEST(TimelineSteps, CreditRollStepsOnTheFirstFrameWhenItSeesAMultiple) {
  memory::ShowState s;  // creditLatch 0 when the scene begins
  StepCreditRoll(s, 64);
  EXPECT_EQ(s.creditOffset, 33);
  EXPECT_EQ(s.creditLatch, 1);
}

TEST(TimelineSteps, CreditRectanglesStayInTheirRanges) {
  memory::ShowState s;
  for (int frame = 0; frame < 40000; frame += 7) {
    // The doubled frame number passes 32767, so the casts wrap and negative phases are covered as
    // well. The 13 keeps the two phases from running in step.
    s.phaseA = static_cast<std::int16_t>(frame * 2 + 13);
    s.phaseB = static_cast<std::int16_t>(frame * 2);
    SetPortraitRectangle(s);
    ASSERT_GE(s.viewLeft, 68);
    ASSERT_LE(s.viewLeft, 100);
    ASSERT_GE(s.viewTop, 6);
    ASSERT_LE(s.viewTop, 38);
    ASSERT_GE(s.viewRight, 205);
    ASSERT_LE(s.viewRight, 237);
    ASSERT_GE(s.viewBottom, 145);
    ASSERT_LE(s.viewBottom, 177);
    EXPECT_EQ(s.viewWidth, 320);
    EXPECT_EQ(s.viewHeight, 198);
    // This overwrites the same view fields, so the portrait's checks have to come before it.
    SetStripRectangle(s);
    ASSERT_GE(s.viewLeft, 8);
    ASSERT_LE(s.viewLeft, 48);
    ASSERT_GE(s.viewTop, 32);
    ASSERT_LE(s.viewTop, 72);
    ASSERT_GE(s.viewRight, 247);
    ASSERT_LE(s.viewRight, 287);
    ASSERT_GE(s.viewBottom, 103);
    ASSERT_LE(s.viewBottom, 143);
    EXPECT_EQ(s.viewWidth, 250);
    EXPECT_EQ(s.viewHeight, 31);
  }
  // At phase 0: sine swings sit at a, cosine swings at 2a.
  s.phaseA = 0;
  s.phaseB = 0;
  SetPortraitRectangle(s);
  // The portrait's edges swing over 32 pixels, so a is 16: left and bottom follow a sine and sit
  // in mid-range, top and right follow a cosine and sit at their maximum.
  EXPECT_EQ(s.viewLeft, 68 + 16);
  EXPECT_EQ(s.viewTop, 6 + 32);
  EXPECT_EQ(s.viewRight, 205 + 32);
  EXPECT_EQ(s.viewBottom, 145 + 16);
  SetStripRectangle(s);
  // For the strip a is 20: left and right are at their cosine maximum, 48 and 287, and bottom is
  // in mid-range at 123.
  EXPECT_EQ(s.viewLeft, 8 + 40);
  EXPECT_EQ(s.viewRight, 247 + 40);
  EXPECT_EQ(s.viewBottom, 103 + 20);
}

TEST(TimelineSteps, FadeLowersEveryNonZeroComponentAndNeverWraps) {
  platform::Clock clock;
  std::vector<std::uint8_t> memory(1 << 20);
  platform::Vga vga(clock, memory.data());
  platform::PortBus bus;
  vga.AttachTo(bus);
  // Entry i = (i % 64, 0, 63 - i % 64): zeros, small and full values side by side.
  bus.Out8(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    bus.Out8(0x3C9, static_cast<std::uint8_t>(i % 64));
    bus.Out8(0x3C9, 0);
    bus.Out8(0x3C9, static_cast<std::uint8_t>(63 - i % 64));
  }
  memory::ShowState s;
  FadeStep(bus, s);
  EXPECT_EQ(vga.Dac()[5 * 3], 4);
  EXPECT_EQ(vga.Dac()[5 * 3 + 1], 0);  // 0 stays 0
  EXPECT_EQ(vga.Dac()[0], 0);
  EXPECT_EQ(vga.Dac()[2], 62);
  EXPECT_EQ(vga.Dac()[63 * 3 + 2], 0);
  // With the step above this makes 64. The largest component, 63, is gone after 63 steps, so the
  // last step runs on zeros alone and would show a wrap.
  for (int step = 1; step < 64; ++step) FadeStep(bus, s);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(vga.Dac()[i], 0) << i;
}

}  // namespace
}  // namespace show

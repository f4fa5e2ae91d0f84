#include "effects/lissajous.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "gfx/tables.h"

namespace {

constexpr int kRow = 320;

using effects::CurveParameters;
using effects::CurveTableAB;
using effects::CurveTableCD;

void Fill(memory::AreaView area, std::uint8_t value, int bytes = 65536) {
  for (int i = 0; i < bytes; ++i) area[static_cast<std::uint16_t>(i)] = value;
}

std::uint8_t At(memory::AreaView area, int x, int y) {
  return area[static_cast<std::uint16_t>(kRow * y + x)];
}

// The stamp's pixels around (x, y) by ring.
struct Ring {
  int dx, dy, ring;
};
constexpr Ring kRings[] = {{0, 0, 0},   {-1, 0, 1}, {1, 0, 1},  {0, -1, 1}, {0, 1, 1},
                           {-1, -1, 2}, {1, -1, 2}, {-1, 1, 2}, {1, 1, 2},  {-2, 0, 3},
                           {2, 0, 3},   {0, -2, 3}, {0, 2, 3}};

int ChangedPixels(memory::AreaView area, std::uint8_t background) {
  int changed = 0;
  for (int i = 0; i < 65536; ++i) changed += area[static_cast<std::uint16_t>(i)] != background;
  return changed;
}

TEST(CurveTableAB, ParametersAtPhaseZeroWithTheInitialAnchors) {
  const memory::ShowState state;
  const CurveParameters expected[] = {{0, 421, 400, 130},
                                      {490, -207, 181, 589},
                                      {512, 500, -661, 83},
                                      {35, 437, 138, -955},
                                      {-344, 521, 169, 116}};
  for (int i = 0; i < 5; ++i) {
    const auto q = static_cast<std::uint16_t>(CurveTableAB[i].phaseOffset);
    const CurveParameters p = effects::CurveParametersAB(CurveTableAB[i], state, q);
    EXPECT_EQ(p.ampX, expected[i].ampX) << "curve " << i + 1;
    EXPECT_EQ(p.ampY, expected[i].ampY) << "curve " << i + 1;
    EXPECT_EQ(p.centreX, expected[i].centreX) << "curve " << i + 1;
    EXPECT_EQ(p.centreY, expected[i].centreY) << "curve " << i + 1;
  }
}

// At phaseA 0 the first curve's Q is 0, so sin(0) and cos(0) hide its divisors and two of its
// amplitudes. Away from 0 every constant of both tables shows. The values come from an x87
// evaluation (fsin, fcos, fistp) of the curve formulas made apart from this code; phaseA 32,767
// also wraps the phase offsets (curve 2's q is −32,701 read as signed).
TEST(CurveTables, ParametersAwayFromPhaseZeroShowEveryConstant) {
  const struct {
    std::int16_t phaseA;
    CurveParameters ab[5];       // initial anchors
    memory::Point centresCD[6];  // all anchors at (159, 99)
  } cases[] = {
      {1000,
       {{-210, 417, 420, 103},
        {497, 94, 138, 597},
        {-442, -486, -672, 117},
        {364, -345, 141, -928},
        {-564, -75, 189, 110}},
       {{179, 103}, {138, 96}, {157, 117}, {141, 111}, {155, 119}, {138, 156}}},
      {-20000,
       {{233, -372, 389, 78},
        {104, -153, 145, 582},
        {-179, -247, -654, 91},
        {521, -395, 157, -918},
        {-611, -516, 174, 107}},
       {{148, 78}, {145, 81}, {175, 91}, {157, 121}, {184, 117}, {145, 72}}},
      {32767,
       {{-195, -299, 384, 68},
        {-340, -252, 145, 580},
        {611, -295, -667, 81},
        {445, 505, 151, -940},
        {601, 502, 144, 80}},
       {{143, 68}, {145, 79}, {162, 81}, {151, 99}, {190, 86}, {135, 155}}},
  };
  for (const auto& c : cases) {
    memory::ShowState state;
    state.phaseA = c.phaseA;
    for (int i = 0; i < 5; ++i) {
      const auto q = static_cast<std::uint16_t>(c.phaseA + CurveTableAB[i].phaseOffset);
      const CurveParameters p = effects::CurveParametersAB(CurveTableAB[i], state, q);
      const CurveParameters& e = c.ab[i];
      EXPECT_EQ((std::array{p.ampX, p.ampY, p.centreX, p.centreY}),
                (std::array{e.ampX, e.ampY, e.centreX, e.centreY}))
          << "phaseA " << c.phaseA << ", curve " << i + 1 << " of A and B";
    }
    state.anchors.fill({159, 99});
    for (int i = 0; i < 6; ++i) {
      const auto q = static_cast<std::uint16_t>(c.phaseA + CurveTableCD[i].phaseOffset);
      const CurveParameters p = effects::CurveCentre(CurveTableCD[i], state, q);
      EXPECT_EQ((memory::Point{p.centreX, p.centreY}), c.centresCD[i])
          << "phaseA " << c.phaseA << ", curve " << i + 1 << " of C and D";
    }
  }
}

// All anchors at (159, 99), phaseA 0, all orbit amplitudes 0: each curve's 1,000 dots stand
// on its centre, so the rings there gain 1,000 times the stamp's values modulo 256.
TEST(LissajousDotsC, AmplitudeZeroPilesEveryDotOnTheSixCentres) {
  auto arena = std::make_unique<memory::Arena>();
  memory::ShowState& state = arena->state();
  state.anchors.fill({159, 99});
  state.orbitPhases.fill(0);
  state.sourcePicture = memory::Picture::None;
  Fill(arena->BackBuffer(), 0xEE);
  gfx::BuildSineBytes(*arena);
  effects::LissajousDotsC(*arena);
  const struct {
    int x, y;
    int rings[4];
  } centres[] = {{159, 130, {128, 64, 160, 208}}, {181, 88, {64, 112, 160, 208}},
                 {168, 83, {64, 112, 160, 208}},  {138, 84, {64, 112, 160, 208}},
                 {128, 95, {64, 112, 160, 208}},  {182, 53, {64, 112, 160, 208}}};
  memory::AreaView back = arena->BackBuffer();
  for (const auto& c : centres) {
    for (const Ring& r : kRings) {
      EXPECT_EQ(At(back, c.x + r.dx, c.y + r.dy), c.rings[r.ring]) << c.x << ',' << c.y;
    }
  }
  EXPECT_EQ(ChangedPixels(back, 0), 6 * 13 + 1536);  // the rest black; 64,000.. untouched
  EXPECT_EQ(back[64000], 0xEE);
  EXPECT_EQ(state.curveCentreX, 182);  // the sixth curve's values are left behind
  EXPECT_EQ(state.curveCentreY, 53);
  for (int i = 0; i < 64000; ++i) {
    ASSERT_EQ(arena->VideoMemory()[static_cast<std::uint16_t>(i)],
              back[static_cast<std::uint16_t>(i)]);
  }
}

TEST(LissajousDotsD, DrawsOverTheSourcePictureAndLeavesTheScreen) {
  auto arena = std::make_unique<memory::Arena>();
  memory::ShowState& state = arena->state();
  state.anchors.fill({159, 99});
  state.orbitPhases.fill(0);
  state.sourcePicture = memory::Picture::SymbolImage;
  Fill(arena->SymbolImage(), 250);
  Fill(arena->VideoMemory(), 0x11);
  effects::LissajousDotsD(*arena);
  EXPECT_EQ(At(arena->BackBuffer(), 181, 88), (250 + 8000) % 256);  // the sums wrap at 256
  EXPECT_EQ(At(arena->BackBuffer(), 10, 10), 250);
  EXPECT_EQ(ChangedPixels(arena->VideoMemory(), 0x11), 0);
}

// A single curve drawn straight through the dot rule, over black.
struct DotFixture {
  std::unique_ptr<memory::Arena> arena = std::make_unique<memory::Arena>();
  void Draw(const effects::CurveRow& row, std::uint16_t q, CurveParameters p) {
    effects::DrawCurve(arena->BackBuffer(), arena->WaveBuffer(), row, q, p);
  }
  int Changed() { return ChangedPixels(arena->BackBuffer(), 0); }
};

TEST(DotRule, RangeLimitsKeepTheStampInsideThePicture) {
  const struct {
    int x, y;
    bool drawn;
  } cases[] = {{2, 100, true},    {1, 100, false},   {317, 100, true},
               {318, 100, false}, {100, 2, true},    {100, 1, false},
               {100, 197, true},  {100, 198, false}, {-300, 100, false}};
  for (const auto& c : cases) {
    DotFixture f;
    // All samples 0: every dot at the centre, y = ⌊−1 × 0 / 512⌋ + centre.
    f.Draw(CurveTableAB[0], 0,
           {0, 0, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)});
    EXPECT_EQ(f.Changed(), c.drawn ? 13 : 0) << c.x << ',' << c.y;
    if (c.drawn) {
      EXPECT_EQ(At(f.arena->BackBuffer(), c.x, c.y), 0xC0);
    }
  }
}

// x = ⌊sx × ampX / 512⌋ + centre rounds towards minus infinity, and y takes the complement:
// with every sample −1, x = centre + ⌊−1999 / 512⌋ = centre − 4 and y = centre + ⌊0⌋.
// With every sample 100 and ampY 512, y = centre + (−101), not centre − 100.
TEST(DotRule, FloorShiftAndTheComplementInY) {
  {
    DotFixture f;
    Fill(f.arena->WaveBuffer(), 0xFF);
    f.Draw(CurveTableAB[1], 0, {1999, 1999, 150, 100});
    EXPECT_EQ(At(f.arena->BackBuffer(), 146, 100), 8u * 1000 % 256);
    EXPECT_EQ(f.Changed(), 13);
  }
  {
    DotFixture f;
    Fill(f.arena->WaveBuffer(), 100);
    f.Draw(CurveTableAB[1], 0, {0, 512, 150, 150});
    EXPECT_EQ(At(f.arena->BackBuffer(), 150, 49), 8u * 1000 % 256);
    EXPECT_EQ(f.Changed(), 13);
  }
}

// Curve 5 adds a second sample per coordinate at full width: samples of 100 give an x factor
// of 200 (not −56, the 8-bit wrap) and a y factor of ~100 + 100 = −1.
TEST(DotRule, CurveFivesSecondSampleIsAddedAtFullWidth) {
  DotFixture f;
  Fill(f.arena->WaveBuffer(), 100);
  f.Draw(CurveTableAB[4], 0, {512, 512, 100, 100});
  EXPECT_EQ(At(f.arena->BackBuffer(), 300, 99), 8u * 1000 % 256);
  EXPECT_EQ(f.Changed(), 13);
}

TEST(DotRule, SampleIndicesWrap) {
  DotFixture f;
  f.arena->WaveBuffer()[464] = 100;  // (1,000 + 65,000) modulo 65,536
  f.Draw(CurveTableAB[1], 65000, {512, 0, 100, 100});
  EXPECT_EQ(At(f.arena->BackBuffer(), 200, 100), 8);  // dot 1,000 alone, 100 to the right
  EXPECT_EQ(At(f.arena->BackBuffer(), 100, 100), 8u * 999 % 256);
}

TEST(DotRule, SetStampReplacesAddStampAccumulates) {
  DotFixture f;
  Fill(f.arena->BackBuffer(), 250);
  f.Draw(CurveTableAB[0], 0, {0, 0, 50, 50});
  f.Draw(CurveTableAB[2], 0, {0, 0, 52, 50});  // overlaps the first stamp's right side
  memory::AreaView back = f.arena->BackBuffer();
  EXPECT_EQ(At(back, 50, 49), 0xA0);  // the set stamp alone, over the background
  EXPECT_EQ(At(back, 48, 50), 0x88);
  EXPECT_EQ(At(back, 50, 50), static_cast<std::uint8_t>(0xC0 + 2 * 1000));  // + ring 3
  EXPECT_EQ(At(back, 51, 50), static_cast<std::uint8_t>(0xA0 + 6 * 1000));  // ring 1 of both
  EXPECT_EQ(At(back, 54, 50), static_cast<std::uint8_t>(250 + 2 * 1000));
}

TEST(LissajousDots, PhaseAIsGivenBackAndOnlyTheFirst64000BytesAreWritten) {
  using Routine = void (*)(memory::Arena&);
  const Routine routines[] = {effects::LissajousDotsA, effects::LissajousDotsB,
                              effects::LissajousDotsC, effects::LissajousDotsD};
  for (const std::int16_t phase : {std::int16_t{0}, std::int16_t{32000}, std::int16_t{-20000}}) {
    for (const Routine routine : routines) {
      auto arena = std::make_unique<memory::Arena>();
      gfx::BuildSineBytes(*arena);
      arena->state().phaseA = phase;
      arena->state().anchors.fill({159, 99});
      arena->state().sourcePicture = memory::Picture::SymbolImage;
      Fill(arena->BackBuffer(), 0x5A);
      routine(*arena);
      EXPECT_EQ(arena->state().phaseA, phase);
      for (int i = 64000; i < 65536; ++i) {
        ASSERT_EQ(arena->BackBuffer()[static_cast<std::uint16_t>(i)], 0x5A) << i;
      }
    }
  }
}

TEST(LissajousDotsAB, ACopiesToTheScreenBStartsFromTheTrefoilAndLeavesTheScreen) {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildSineBytes(*arena);
  Fill(arena->SymbolImage(), 63);
  Fill(arena->VideoMemory(), 0x11);
  effects::LissajousDotsB(*arena);
  EXPECT_EQ(ChangedPixels(arena->VideoMemory(), 0x11), 0);
  EXPECT_EQ(At(arena->BackBuffer(), 0, 0), 63);
  EXPECT_GT(ChangedPixels(arena->BackBuffer(), 63), 1536);  // the dots of curve 5
  const memory::ShowState& state = arena->state();
  EXPECT_EQ(state.curveAmpX, -344);  // the fifth curve's values are left behind
  EXPECT_EQ(state.curveCentreY, 116);
  effects::LissajousDotsA(*arena);
  for (int i = 0; i < 64000; ++i) {
    ASSERT_EQ(arena->VideoMemory()[static_cast<std::uint16_t>(i)],
              arena->BackBuffer()[static_cast<std::uint16_t>(i)]);
  }
}

}  // namespace

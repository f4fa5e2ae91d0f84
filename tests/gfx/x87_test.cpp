#include "gfx/x87.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RoundHalfEven, NearestWithTiesToEven) {
  const struct {
    long double x;
    std::int32_t rounded;
  } cases[] = {{0.5L, 0},         {1.5L, 2},          {2.5L, 2},         {-0.5L, 0},
               {-1.5L, -2},       {-2.5L, -2},        {2.4999999L, 2},   {2.5000001L, 3},
               {-2.5000001L, -3}, {64880.64L, 64881}, {65126.4L, 65126}, {-0.2L, 0}};
  for (const auto& c : cases) EXPECT_EQ(gfx::RoundHalfEven(c.x), c.rounded) << double(c.x);
}

TEST(RoundHalfEven, SeesTheLastBitOfTheExtendedMantissa) {
  // Just above one half by one unit in the last place of a long double: rounds up, where a
  // conversion through double (which would make it exactly 0.5) would round to 0.
  EXPECT_EQ(gfx::RoundHalfEven(std::nextafter(0.5L, 1.0L)), 1);
  EXPECT_EQ(gfx::RoundHalfEven(std::nextafter(100.5L, 101.0L)), 101);
  EXPECT_EQ(gfx::RoundHalfEven(std::nextafter(-2.5L, -3.0L)), -3);
  EXPECT_EQ(static_cast<double>(std::nextafter(0.5L, 1.0L)), 0.5);
}

TEST(FloatFormulas, SwingAndSineTerms) {
  // The zoom inset's swing: 30 at phase 0, 60 at the top, 0 at the bottom.
  EXPECT_EQ(gfx::SwingTerm(gfx::Trig::Sine, 0, 10.5f, 30.0f), 30);
  EXPECT_EQ(gfx::SwingTerm(gfx::Trig::Sine, 16, 10.5f, 30.0f), 60);  // 16 / 10.5 ≈ π / 2
  EXPECT_EQ(gfx::SwingTerm(gfx::Trig::Sine, -16, 10.5f, 30.0f), 0);
  // The offset is added before the rounding: cos(0) × 31.18902 + 99 = 130.18902.
  EXPECT_EQ(gfx::SineTerm(gfx::Trig::Cosine, 0, 42.23487f, 31.18902f, 99), 130);
  EXPECT_EQ(gfx::SineTerm(gfx::Trig::Cosine, 0, 42.23487f, 0.5f, 0.0L), 0);  // tie to even
  EXPECT_EQ(gfx::SineTerm(gfx::Trig::Cosine, 0, 42.23487f, 0.5f, 1.0L), 2);
}

}  // namespace

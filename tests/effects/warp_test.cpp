/*
 * Checks both warp effects pixel by pixel against source offsets computed from the wave formulas.
 * Each test builds a fresh WarpFixture, with a patterned BackBuffer and a screen of EEh, may set
 * phaseA and wave words, then runs one effect and compares the screen. Two tests also compare the
 * wave positions the effect leaves in the state. Words a test does not set are expected to be 0,
 * so a single set word shows which row or column reads it.
 */
#include "effects/warp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "gfx/tables.h"

namespace {

constexpr int kRow = 320;

// The product alone repeats every 256 offsets; the second term moves the pattern on every 512,
// which helps a read from a wrong row to show. Offset 0 gives 3, offset 512 gives 10.
std::uint8_t Hash(int i) { return static_cast<std::uint8_t>(i * 11 + (i >> 9) * 7 + 3); }

struct WarpFixture {
  std::unique_ptr<memory::Arena> arena = std::make_unique<memory::Arena>();
  WarpFixture() {
    // The effects look rows up in this table, so it has to be built before a test runs one.
    gfx::BuildRowOffsets(*arena);
    for (int i = 0; i < 65536; ++i) {
      arena->BackBuffer()[static_cast<std::uint16_t>(i)] = Hash(i);
      arena->VideoMemory()[static_cast<std::uint16_t>(i)] = 0xEE;
    }
  }
  // Word n of the word form.
  void SetWord(int n, std::int16_t value) {
    // Two's complement, low byte first: −14 is FFF2h, stored as F2h, FFh.
    const auto word = static_cast<std::uint16_t>(value);
    arena->WaveBuffer()[static_cast<std::uint16_t>(2 * n)] = static_cast<std::uint8_t>(word);
    arena->WaveBuffer()[static_cast<std::uint16_t>(2 * n + 1)] =
        static_cast<std::uint8_t>(word >> 8);
  }
  // Covers all 65,536 bytes, so each wave position reads `value` whatever phaseA is.
  void SetAllWords(std::int16_t value) {
    for (int n = 0; n < 32768; ++n) SetWord(n, value);
  }
  std::uint8_t Screen(int x, int y) {
    return arena->VideoMemory()[static_cast<std::uint16_t>(kRow * y + x)];
  }
};

bool InWindowA(int i) {
  for (int k = 0; k < 175; ++k) {
    // Runs of 268 pixels that end at column 259. For k = 0 the last is 59,139 = 320 × 184 + 259
    // and the first 58,872, which is column 312 of row 183.
    const int last = 59139 - kRow * k;
    if (i <= last && i > last - 268) return true;
  }
  return false;
}

TEST(WarpToScreenA, ZeroWavesShowTheSourceNineColumnsRightOneRowDownInItsWindowOnly) {
  WarpFixture f;
  f.arena->state().phaseA = 1234;
  effects::WarpToScreenA(*f.arena);
  for (int i = 0; i < 65536; ++i) {
    const std::uint8_t pixel = f.arena->VideoMemory()[static_cast<std::uint16_t>(i)];
    ASSERT_EQ(pixel, InWindowA(i) ? Hash(i + 329) : 0xEE) << i;
  }
  // The window: rows 10..184 at columns 0..259, and columns 312..319 of rows 9..183.
  EXPECT_NE(f.Screen(0, 10), 0xEE);
  // Hash can give EEh too; these inequalities hold because it gives 208, 115 and 120 at the three
  // source offsets.
  EXPECT_NE(f.Screen(259, 184), 0xEE);
  EXPECT_EQ(f.Screen(260, 184), 0xEE);
  EXPECT_NE(f.Screen(312, 9), 0xEE);
  EXPECT_EQ(f.Screen(311, 9), 0xEE);
  EXPECT_EQ(f.Screen(312, 184), 0xEE);
}

TEST(WarpToScreenB, ZeroWavesShowTheSourceOneColumnRightNineRowsUpRaisedBy32) {
  WarpFixture f;
  effects::WarpToScreenB(*f.arena);
  for (int i = 0; i < 65536; ++i) {
    const std::uint8_t pixel = f.arena->VideoMemory()[static_cast<std::uint16_t>(i)];
    const bool written = i >= kRow * 10 && i < kRow * 190;
    // Nine rows up and one column right is −2,880 + 1, so offset 3,200, the first written, reads
    // 321.
    ASSERT_EQ(pixel, written ? static_cast<std::uint8_t>(Hash(i - 2879) + 32) : 0xEE) << i;
  }
}

// One word of each wave set: rowWave is word (phaseA + 104 + 5 × (184 − y)) and columnWave is
// word (−phaseA − 3 × (259 − x)), positions modulo 32,768.
TEST(WarpToScreenA, WavePositionsFollowPhaseA) {
  WarpFixture f;
  f.arena->state().phaseA = 1000;
  f.SetWord(1000 + 104 + 5 * (184 - 150), 3);    // rowWave of row 150
  // The position −1,177 is negative; adding 32,768 gives word 31,591.
  f.SetWord(32768 - 1000 - 3 * (259 - 200), 2);  // columnWave of column 200
  effects::WarpToScreenA(*f.arena);
  EXPECT_EQ(f.Screen(100, 150), Hash(kRow * 151 + 100 + 9 + 3));
  EXPECT_EQ(f.Screen(100, 149), Hash(kRow * 150 + 100 + 9));
  EXPECT_EQ(f.Screen(200, 120), Hash(kRow * (121 + 2) + 200 + 9));
  EXPECT_EQ(f.Screen(200, 150), Hash(kRow * (151 + 2) + 200 + 9 + 3));
  // Byte positions after the last step: five words a row over 175 rows here, three words a column
  // over 268 columns below.
  EXPECT_EQ(f.arena->state().warpRowPos, 2 * (1000 + 104) + 175 * 10);
  EXPECT_EQ(f.arena->state().warpColumnPos, -2 * 1000 - 268 * 6);
}

TEST(WarpToScreenB, WavePositionsFollowPhaseAAndLiftFollowsBothWaves) {
  WarpFixture f;
  f.arena->state().phaseA = 500;
  f.SetWord(500 + 3 * (189 - 60), 14);           // rowWave of row 60
  f.SetWord(32768 - 500 - 5 * (319 - 30), -14);  // columnWave of column 30
  effects::WarpToScreenB(*f.arena);
  // The lift is 32 plus half the sum of both waves: 14 alone gives 39, −14 alone 25, and together
  // they cancel to 32.
  EXPECT_EQ(f.Screen(100, 60), static_cast<std::uint8_t>(Hash(kRow * 51 + 101 + 14) + 39));
  EXPECT_EQ(f.Screen(30, 100), static_cast<std::uint8_t>(Hash(kRow * (91 - 14) + 31) + 25));
  EXPECT_EQ(f.Screen(30, 60), static_cast<std::uint8_t>(Hash(kRow * (51 - 14) + 31 + 14) + 32));
  EXPECT_EQ(f.arena->state().warpRowPos, 2 * 500 + 180 * 6);
  EXPECT_EQ(f.arena->state().warpColumnPos, -2 * 500 - 320 * 10);
}

TEST(WarpToScreenB, LiftRangeAndValueWrap) {
  for (const std::int16_t wave : {14, -14}) {
    WarpFixture f;
    f.SetAllWords(wave);
    for (int i = 0; i < 65536; ++i) f.arena->BackBuffer()[static_cast<std::uint16_t>(i)] = 240;
    effects::WarpToScreenB(*f.arena);
    EXPECT_EQ(f.Screen(160, 100), wave > 0 ? 30 : 2);  // 240 + 46 and 240 + 18, modulo 256
  }
}

// Rows below 0 (the top runs with a columnWave below −m) take 320 × row modulo 65,536, so the
// source keeps following 320 × (y + 1 + columnWave) + x + 9 + rowWave, modulo 65,536.
TEST(WarpToScreenA, RowsAboveTheTableContinueItsFormula) {
  WarpFixture f;
  f.SetAllWords(-14);
  effects::WarpToScreenA(*f.arena);
  for (int y = 10; y <= 22; ++y) {
    for (const int x : {0, 100, 259}) {
      // For y = 10 and x = 0 this is 320 × −3 − 5 = −965, which the cast turns into 64,571. From y
      // = 13 on the row is 0 or more.
      const auto source = static_cast<std::uint16_t>(kRow * (y + 1 - 14) + x + 9 - 14);
      EXPECT_EQ(f.Screen(x, y), f.arena->BackBuffer()[source]) << x << ',' << y;
    }
  }
}

TEST(WarpToScreenB, ReadsBelowOffsetZeroThroughTheWindow) {
  WarpFixture f;
  f.SetAllWords(-14);
  effects::WarpToScreenB(*f.arena);
  // Row 23, column 0: row counter 14, so the looked-up row is 14 − 14 = 0, and
  // rowWave + c = −14 + 1 reaches 13 places below offset 0: BackBuffer 65,523.
  EXPECT_EQ(f.Screen(0, 23), static_cast<std::uint8_t>(Hash(65523) + 18));
}

}  // namespace

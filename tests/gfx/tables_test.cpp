/*
 * Checks the table builders against known entries and against the formulas evaluated here in
 * double precision. The byte and word sine tables share the wave buffer, so a build can leave
 * bytes of the previous one behind, and the ripple table goes into the module's area. Tests
 * therefore look at what a builder must not touch as well as at what it writes. Each test starts
 * from its own arena, and where several builds run in one arena their order matters.
 */
#include "gfx/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The index counts table entries, not bytes; SineWord doubles it to reach the word's offset.
struct Entry {
  int index;
  int value;
};

// The buffer holds unsigned bytes, so the cast brings back the sign: a stored 254 reads as −2.
std::int8_t SineByte(memory::Arena& arena, int k) {
  return static_cast<std::int8_t>(arena.WaveBuffer()[static_cast<std::uint16_t>(k)]);
}

std::int16_t SineWord(memory::Arena& arena, int k) {
  return gfx::WaveWord(arena.WaveBuffer(), static_cast<std::uint16_t>(2 * k));
}

// Row 204 starts at 65,280, the last offset that fits in 16 bits. Row 205 would be 65,600 and is
// stored as 65,600 − 65,536 = 64.
TEST(RowOffsets, TrueOffsetsUpToRow204ThenTheSixteenBitWrap) {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildRowOffsets(*arena);
  const Entry entries[] = {{0, 0}, {1, 320}, {199, 63680}, {204, 65280}, {205, 64}, {300, 30464}};
  for (const Entry& e : entries) EXPECT_EQ(arena->data.RowOffsets[e.index], e.value) << e.index;
}

// The argument is 65,535 − k taken as a signed 16-bit number, so it falls from −1 at entry 0 to
// −32,768 at entry 32,767, then jumps to 32,767. The entries on both sides of that jump are
// checked.
TEST(SineBytes, TellingEntries) {
  auto arena = std::make_unique<memory::Arena>();
  arena->WaveBuffer()[65535] = 0x5A;  // never written by the builder
  gfx::BuildSineBytes(*arena);
  const Entry entries[] = {{0, -2},      {1, -4},     {2, -6},    {3, -8},   {73, -100},
                           {32767, -94}, {32768, 95}, {65533, 4}, {65534, 2}};
  for (const Entry& e : entries) EXPECT_EQ(SineByte(*arena, e.index), e.value) << e.index;
  EXPECT_EQ(arena->WaveBuffer()[65535], 0x5A);
}

TEST(SineWords, TellingEntries) {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildSineWords(*arena);
  const Entry entries[] = {{0, 0},    {1, 0},     {2, 0},     {3, -1},    {131, -14}, {459, 14},
                           {8191, 0}, {16383, 0}, {24575, 0}, {32766, 0}, {32767, 0}};
  for (const Entry& e : entries) EXPECT_EQ(SineWord(*arena, e.index), e.value) << e.index;
}

TEST(SineWords, LastWordKeepsTheByteFormsTailAfterAByteFormBuild) {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildSineWords(*arena);
  EXPECT_EQ(SineWord(*arena, 32767), 0);
  // The byte form writes up to byte 65,534 while the word form stops at byte 65,533, so word
  // 32,767 keeps its low byte from this build. Swapping the two builds would lose the effect.
  gfx::BuildSineBytes(*arena);
  gfx::BuildSineWords(*arena);
  EXPECT_EQ(SineWord(*arena, 32767), 2);  // byte 65,534 (2) and the untouched byte 65,535 (0)
  EXPECT_EQ(SineWord(*arena, 32766), 0);
}

// The word form's constants are single-precision numbers: the same formula with the decimal
// values taken as doubles gives a table that differs, so the float constants must be in use.
TEST(SineWords, EveryEntryMatchesTheFormulaWithSinglePrecisionConstants) {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildSineWords(*arena);
  int differencesFromDoubleConstants = 0;
  for (int k = 0; k < 32767; ++k) {
    const double v = 32767 - k;
    // The float literals are widened to double after being rounded to single precision, so the
    // sine itself is still evaluated in double. nearbyint rounds ties to even in the default
    // rounding mode.
    const double single = std::nearbyint(std::sin(v / double{104.30379f}) * double{14.17268f});
    ASSERT_EQ(SineWord(*arena, k), single) << k;
    const double decimal = std::nearbyint(std::sin(v / 104.30379) * 14.17268);
    if (decimal != single) ++differencesFromDoubleConstants;
  }
  EXPECT_GT(differencesFromDoubleConstants, 0);
}

TEST(SineBytesAndRipple, EveryEntryMatchesADoublePrecisionEvaluation) {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildSineBytes(*arena);
  gfx::BuildRippleTable(*arena);
  for (int k = 0; k < 65535; ++k) {
    // The cast wraps the upper half to negative numbers: k = 0 gives 65,535, which becomes −1.
    const double v = static_cast<std::int16_t>(65535 - k);
    const double sine = std::nearbyint(std::sin(v / 50) * 100);
    ASSERT_EQ(SineByte(*arena, k), sine) << k;
    // The ripple table has 64,384 entries, fewer than the sine bytes, and later offsets are not
    // compared.
    if (k < 64384) {
      const double ripple = std::nearbyint((std::sin(v / 30) + 1) * 16);
      ASSERT_EQ(arena->ModuleImage()[static_cast<std::uint16_t>(k)], ripple) << k;
    }
  }
}

// Each entry passes through scratchInt as it is rounded, so a build leaves the last entry's
// value there; a build that copies the table computed by an earlier one leaves it too.
TEST(SineTables, EveryBuildLeavesTheLastEntryInScratchInt) {
  auto arena = std::make_unique<memory::Arena>();
  // The last entry depends on the smallest argument reached: 1 for both sine tables, which gives 2
  // and 0, but 65,535 − 64,383 = 1,152 for the ripple, which gives 26. The second round of three
  // covers repeated builds.
  const struct {
    void (*build)(memory::Arena&);
    std::int16_t last;
  } builds[] = {{gfx::BuildSineBytes, 2}, {gfx::BuildSineWords, 0}, {gfx::BuildRippleTable, 26},
                {gfx::BuildSineBytes, 2}, {gfx::BuildSineWords, 0}, {gfx::BuildRippleTable, 26}};
  for (const auto& b : builds) {
    // No expected value equals 0x5A5A, so a build that leaves scratchInt alone fails.
    arena->state().scratchInt = 0x5A5A;
    b.build(*arena);
    EXPECT_EQ(arena->state().scratchInt, b.last);
  }
}

TEST(RippleTable, TellingEntriesAndRange) {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildRippleTable(*arena);
  const Entry entries[] = {{0, 15},   {1, 15},     {2, 14},    {3, 14},    {39, 0},
                           {133, 32}, {32767, 30}, {32768, 2}, {64383, 26}};
  memory::AreaView table = arena->ModuleImage();
  for (const Entry& e : entries) {
    EXPECT_EQ(table[static_cast<std::uint16_t>(e.index)], e.value) << e.index;
  }
  // (sin + 1) × 16 lies between 0 and 32, so a larger byte cannot come from the formula.
  for (int k = 0; k < 64384; ++k) ASSERT_LE(table[static_cast<std::uint16_t>(k)], 32) << k;
}

TEST(RippleTable, WritesOnlyTheModulesArea) {
  auto arena = std::make_unique<memory::Arena>();
  const auto fill = [](memory::AreaView area, std::size_t bytes, std::uint8_t value) {
    for (std::size_t i = 0; i < bytes; ++i) area[static_cast<std::uint16_t>(i)] = value;
  };
  // Each area gets its own value, so any byte the ripple build writes outside its table shows up
  // unless it happens to match.
  fill(arena->WaveBuffer(), memory::kWaveBufferBytes, 0x11);
  fill(arena->PortraitImage(), memory::kPortraitImageBytes, 0x22);
  fill(arena->SymbolImage(), memory::kSymbolImageBytes, 0x33);
  fill(arena->BackBuffer(), memory::kBackBufferBytes, 0x44);
  const std::uint16_t rowOffset = arena->data.RowOffsets[100];
  gfx::BuildRippleTable(*arena);
  for (std::size_t i = 0; i < memory::kWindowBytes; ++i) {
    const auto at = static_cast<std::uint16_t>(i);
    ASSERT_EQ(arena->WaveBuffer()[at], 0x11) << i;
    // The portrait image is filled and compared only up to its own size, while the other three
    // areas are compared over the whole window.
    if (i < memory::kPortraitImageBytes) {
      ASSERT_EQ(arena->PortraitImage()[at], 0x22) << i;
    }
    ASSERT_EQ(arena->SymbolImage()[at], 0x33) << i;
    ASSERT_EQ(arena->BackBuffer()[at], 0x44) << i;
  }
  EXPECT_EQ(arena->data.RowOffsets[100], rowOffset);
}

}  // namespace

/*
 * Checks an in-place smoothing filter over a 65,536-byte window, where each byte becomes the sum
 * of its four neighbours less a bias, quartered. Because the pass overwrites what it reads, its
 * direction decides which neighbours already hold new values. Single offsets pin the arithmetic,
 * one bright pixel pins the order, and a whole patterned window pins the two passes of
 * SoftenBackBuffer. The hand-worked values count on a new arena's bytes being 0. The last test
 * covers a fill that wraps round the end of the symbol window.
 */
#include "gfx/glow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::uint16_t kBias = 10;

// Copies the bytes, so a later pass over the same area leaves the snapshot as it was.
std::vector<std::uint8_t> Snapshot(memory::AreaView area) {
  return std::vector<std::uint8_t>(area.data(), area.data() + 65536);
}

// Sets the four neighbours of p to values summing to `sum` and filters p alone.
int GlowOf(int sum) {
  auto arena = std::make_unique<memory::Arena>();
  memory::AreaView back = arena->BackBuffer();
  const std::uint16_t p = 30000;
  // The lower neighbour takes the remainder, so the sum is exact: 13 becomes 3, 3, 3 and 4. A sum
  // of at most 1,020 keeps all four within a byte.
  const int quarter = sum / 4;
  back[p - 320] = static_cast<std::uint8_t>(quarter);
  back[p - 1] = static_cast<std::uint8_t>(quarter);
  back[p + 1] = static_cast<std::uint8_t>(quarter);
  back[p + 320] = static_cast<std::uint8_t>(sum - 3 * quarter);
  back[p] = 255;  // its own value plays no part
  gfx::GlowPass(back, p, 1, gfx::GlowDirection::Forward, kBias);
  return back[p];
}

// The quotient is truncated: (512 − 10) / 4 = 125.5 gives 125. Sums below the bias give 0 rather
// than wrapping, and 13 and 14 stand on either side of the first nonzero result.
TEST(GlowPass, FourNeighboursLessTheBiasQuartered) {
  const struct {
    int sum, glow;
  } cases[] = {{512, 125}, {0, 0}, {9, 0}, {10, 0}, {13, 0}, {14, 1}, {1020, 252}};
  for (const auto& c : cases) EXPECT_EQ(GlowOf(c.sum), c.glow) << c.sum;
}

TEST(GlowPass, ForwardReadsTheNewValuesOfLeftAndUpperNeighbours) {
  auto arena = std::make_unique<memory::Arena>();
  memory::AreaView back = arena->BackBuffer();
  back[1000] = 240;
  gfx::GlowPass(back, 1001, 2 * 320, gfx::GlowDirection::Forward, kBias);
  EXPECT_EQ(back[1001], (240 - 10) / 4);      // 57
  EXPECT_EQ(back[1002], (57 - 10) / 4);       // 11: its left neighbour's new value
  EXPECT_EQ(back[1003], 0);                   // (11 − 10) / 4
  EXPECT_EQ(back[1320], (240 - 10) / 4);      // below the bright pixel
  EXPECT_EQ(back[1321], (57 + 57 - 10) / 4);  // 26: upper and left, both new
  EXPECT_EQ(back[1000], 240);                 // before the first offset: untouched
}

TEST(GlowPass, BackwardReadsTheNewValuesOfRightAndLowerNeighbours) {
  auto arena = std::make_unique<memory::Arena>();
  memory::AreaView back = arena->BackBuffer();
  back[5000] = 240;
  // The offsets run down from 4999 to 4360, so 4680 reads the bright pixel as its lower neighbour,
  // and 4679 then adds two new values: (57 + 57 − 10) / 4 = 26.
  gfx::GlowPass(back, 4999, 2 * 320, gfx::GlowDirection::Backward, kBias);
  EXPECT_EQ(back[4999], 57);
  EXPECT_EQ(back[4998], 11);
  EXPECT_EQ(back[4680], 57);
  EXPECT_EQ(back[4679], 26);
  EXPECT_EQ(back[5000], 240);
}

TEST(SoftenBackBuffer, FiltersTheWholeWindowThenItsFirst16064OffsetsAgain) {
  auto arena = std::make_unique<memory::Arena>();
  memory::AreaView back = arena->BackBuffer();
  for (int i = 0; i < 65536; ++i) back[static_cast<std::uint16_t>(i)] = (i * 37 + i / 320) & 0xFF;
  // The expected picture, from passes of exactly 65,536 and then 16,064 offsets.
  auto reference = std::make_unique<memory::Arena>();
  std::copy(back.data(), back.data() + 65536, reference->BackBuffer().data());
  gfx::GlowPass(reference->BackBuffer(), 0, 65536, gfx::GlowDirection::Forward, kBias);
  const std::vector<std::uint8_t> once = Snapshot(reference->BackBuffer());
  gfx::GlowPass(reference->BackBuffer(), 0, 16064, gfx::GlowDirection::Forward, kBias);
  const std::vector<std::uint8_t> twice = Snapshot(reference->BackBuffer());

  gfx::SoftenBackBuffer(*arena);
  const std::vector<std::uint8_t> softened = Snapshot(back);
  EXPECT_EQ(softened, twice);
  // Offset 16,063 is the last one filtered twice and 16,064 the first filtered once, so the pair
  // also shows that the second pass really changes the picture.
  EXPECT_NE(softened[16063], once[16063]);
  EXPECT_EQ(softened[16064], once[16064]);
}

// In 16-bit offsets 0 − 1 is 65,535 and 0 − 320 is 65,216, the two bytes lit here; the result is
// 290 / 4 = 72.
TEST(SoftenBackBuffer, OffsetZerosLeftAndUpperNeighboursWrapToTheWindowsEnd) {
  auto arena = std::make_unique<memory::Arena>();
  memory::AreaView back = arena->BackBuffer();
  back[65535] = 200;
  back[65216] = 100;
  gfx::GlowPass(back, 0, 1, gfx::GlowDirection::Forward, kBias);
  EXPECT_EQ(back[0], (200 + 100 - 10) / 4);
}

TEST(FillSymbolBand, TenThousandOffsetsFrom60000WrappingPastTheEnd) {
  auto arena = std::make_unique<memory::Arena>();
  memory::AreaView symbol = arena->SymbolImage();
  for (int i = 0; i < 65536; ++i) symbol[static_cast<std::uint16_t>(i)] = 63;
  gfx::FillSymbolBand(*arena);
  for (int i = 0; i < 65536; ++i) {
    // 60,000 to 65,535 is 5,536 offsets, and the remaining 4,464 of the 10,000 are 0 to 4,463.
    const bool inBand = i >= 60000 || i <= 4463;
    ASSERT_EQ(symbol[static_cast<std::uint16_t>(i)], inBand ? 64 : 63) << i;
  }
}

}  // namespace

/*
 * Checks the zooming blits by filling a source area with bytes that tell their own offset, row,
 * column or region, running the blit and working out from the result where pixels were read.
 * BlitZoomed goes from the back buffer to video memory, while BlitZoomedFrom and BlitZoomedStrip
 * draw from a picture into a rectangle of the back buffer and must leave the rest of it alone. The
 * view edges in the arena's state are input, so they are set before each blit; some sizes and
 * steps are left there as output and checked afterwards.
 */
#include "effects/blit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

constexpr int kRow = 320;

// Covers the whole 65,536-byte area, not just the 64,000 picture bytes. The counter is an int
// because a 16-bit one would wrap to 0 and never end the loop.
void Fill(memory::AreaView area, const std::function<std::uint8_t(int)>& value) {
  for (int i = 0; i < 65536; ++i) area[static_cast<std::uint16_t>(i)] = value(i);
}

// The i >> 8 term keeps the pattern from repeating every 256 bytes: offsets i and i + 256 differ
// by 3, neighbours by 7 or 10.
std::uint8_t Hash(int i) { return static_cast<std::uint8_t>(i * 7 + (i >> 8) * 3 + 1); }

// Sets the edges only; width and height are left for BlitZoomed to work out. Inset 25 gives edges
// 25, 25, 295, 175, a window of 270 by 150.
void SetZoom(memory::ShowState& state, int inset) {
  state.viewLeft = state.viewTop = static_cast<std::int16_t>(inset);
  state.viewRight = static_cast<std::int16_t>(320 - inset);
  state.viewBottom = static_cast<std::int16_t>(200 - inset);
}

TEST(BlitZoomed, StepsAtTellingInsets) {
  // Steps are window size over screen size in 1/65,536ths, to the nearest whole: inset 25 gives
  // 270 / 320 × 65,536 = 55,296 and 150 / 200 × 65,536 = 49,152.
  const struct {
    int inset;
    std::uint32_t stepX, stepY;
  } cases[] = {{0, 65536, 65536},
               {1, 65126, 64881},  // 65,126.4 rounded down, 64,880.64 rounded up
               {25, 55296, 49152},
               {30, 53248, 45875},
               {60, 40960, 26214}};
  for (const auto& c : cases) {
    auto arena = std::make_unique<memory::Arena>();
    memory::ShowState& state = arena->state();
    SetZoom(state, c.inset);
    EXPECT_EQ(effects::BlitStep(static_cast<std::int16_t>(320 - 2 * c.inset), 320), c.stepX);
    effects::BlitZoomed(*arena);
    // The vertical step is the one still in stepScratch when the blit returns.
    EXPECT_EQ(state.stepScratch, static_cast<std::int32_t>(c.stepY)) << c.inset;
    EXPECT_EQ(state.viewWidth, 320 - 2 * c.inset);
    EXPECT_EQ(state.viewHeight, 200 - 2 * c.inset);
    EXPECT_EQ(state.destWidth, 320);
    EXPECT_EQ(state.destHeight, 200);
  }
}

TEST(BlitZoomed, InsetZeroShowsThePixelOneRowLowerAndOneColumnRight) {
  auto arena = std::make_unique<memory::Arena>();
  Fill(arena->BackBuffer(), Hash);  // bytes past 63,999 too: row 199 reads 64,001..64,320
  SetZoom(arena->state(), 0);
  effects::BlitZoomed(*arena);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(arena->VideoMemory()[static_cast<std::uint16_t>(kRow * y + x)],
                Hash(kRow * y + x + 321))
          << x << ',' << y;
    }
  }
}

// The row term holds viewTop twice, so at inset 25 the top screen row reads source row 38 (not
// 19) and the bottom one row 187; horizontally the run is centred, columns 295 down to 25.
TEST(BlitZoomed, InsetTwentyFiveRowsAndColumnsRead) {
  auto arena = std::make_unique<memory::Arena>();
  SetZoom(arena->state(), 25);
  // Each byte holds its row number, at most 65,535 / 320 = 204, so it fits without wrapping.
  Fill(arena->BackBuffer(), [](int i) { return static_cast<std::uint8_t>(i / kRow); });
  effects::BlitZoomed(*arena);
  memory::AreaView screen = arena->VideoMemory();
  EXPECT_EQ(screen[0], 38);
  EXPECT_EQ(screen[kRow * 199 + 319], 187);
  // Column numbers above 255 wrap in a byte, so column 295 is stored as 39.
  Fill(arena->BackBuffer(), [](int i) { return static_cast<std::uint8_t>(i % kRow); });
  effects::BlitZoomed(*arena);
  EXPECT_EQ(screen[kRow * 100 + 319], 295 & 0xFF);
  EXPECT_EQ(screen[kRow * 100], 25);
}

TEST(BlitZoomed, InsetSixtyReadsOffsets15420To40900Only) {
  auto arena = std::make_unique<memory::Arena>();
  // 15,420 is row 48, column 60 and 40,900 is row 127, column 260. Both ends have their own value,
  // so the flags below prove they are reached, and a 0 on screen means a read outside the range.
  Fill(arena->BackBuffer(), [](int i) -> std::uint8_t {
    if (i == 15420) return 2;
    if (i == 40900) return 3;
    return i > 15420 && i < 40900 ? 1 : 0;
  });
  SetZoom(arena->state(), 60);
  effects::BlitZoomed(*arena);
  bool sawFirst = false, sawLast = false;
  for (int i = 0; i < 64000; ++i) {
    const std::uint8_t pixel = arena->VideoMemory()[static_cast<std::uint16_t>(i)];
    ASSERT_NE(pixel, 0) << i;
    sawFirst |= pixel == 2;
    sawLast |= pixel == 3;
  }
  EXPECT_TRUE(sawFirst);
  EXPECT_TRUE(sawLast);
}

// As the blits use it, left and top lie just outside and right and bottom inside: left 68 and
// right 205 cover columns 69 to 205, which is right − left = 137 pixels.
struct Rectangle {
  int left, top, right, bottom;
};

// The corners of the credit scene's ranges.
std::vector<Rectangle> Corners(Rectangle low, Rectangle high) {
  std::vector<Rectangle> all;
  // Mixing the edges independently gives 16 rectangles with the extreme sizes among them: lefts 68
  // and 100 with rights 205 and 237 give widths from 105 to 169.
  for (const int left : {low.left, high.left}) {
    for (const int top : {low.top, high.top}) {
      for (const int right : {low.right, high.right}) {
        for (const int bottom : {low.bottom, high.bottom}) {
          all.push_back({left, top, right, bottom});
        }
      }
    }
  }
  return all;
}

void SetRectangle(memory::ShowState& state, const Rectangle& r, int width, int height) {
  state.viewLeft = static_cast<std::int16_t>(r.left);
  state.viewTop = static_cast<std::int16_t>(r.top);
  state.viewRight = static_cast<std::int16_t>(r.right);
  state.viewBottom = static_cast<std::int16_t>(r.bottom);
  state.viewWidth = static_cast<std::int16_t>(width);
  state.viewHeight = static_cast<std::int16_t>(height);
}

// Checks that exactly the rectangle's pixels changed, each to a value `isSource` accepts.
void ExpectRectangleOnly(memory::AreaView back, const Rectangle& r, std::uint8_t background,
                         const std::function<bool(std::uint8_t)>& isSource) {
  // Runs past byte 63,999, so a write below the picture fails as well.
  for (int i = 0; i < 65536; ++i) {
    const int y = i / kRow, x = i % kRow;
    const bool inside = y > r.top && y <= r.bottom && x > r.left && x <= r.right;
    const std::uint8_t pixel = back[static_cast<std::uint16_t>(i)];
    if (inside) {
      // int{pixel} prints a number where a uint8_t would print as a character. A failed ASSERT
      // leaves only this helper, and the caller carries on.
      ASSERT_TRUE(isSource(pixel)) << x << ',' << y << " holds " << int{pixel};
    } else {
      ASSERT_EQ(pixel, background) << x << ',' << y;
    }
  }
}

TEST(BlitZoomedFrom, ReadsTheMiddleOfThePortraitIntoTheRectangleOnly) {
  for (const Rectangle& r : Corners({68, 6, 205, 145}, {100, 38, 237, 177})) {
    auto arena = std::make_unique<memory::Arena>();
    // Rows 1..198, columns 61..260 hold 1..100; everything else, the window included, 0.
    Fill(arena->PortraitImage(), [](int i) -> std::uint8_t {
      const int y = i / kRow, x = i % kRow;
      const bool middle = i < 64000 && y >= 1 && y <= 198 && x >= 61 && x <= 260;
      return middle ? static_cast<std::uint8_t>(1 + x % 100) : 0;
    });
    // 0xEE is 238, outside the accepted 1 to 100, so a pixel inside the rectangle that is never
    // drawn fails too.
    Fill(arena->BackBuffer(), [](int) { return std::uint8_t{0xEE}; });
    SetRectangle(arena->state(), r, 320, 198);
    effects::BlitZoomedFrom(*arena);
    ExpectRectangleOnly(arena->BackBuffer(), r, 0xEE,
                        [](std::uint8_t p) { return p >= 1 && p <= 100; });
    // The width went in as 320; the blit replaces it with 200, the number of columns from 61 to
    // 260.
    EXPECT_EQ(arena->state().viewWidth, 200);
    EXPECT_EQ(arena->state().destWidth, r.right - r.left);
    EXPECT_EQ(arena->state().destHeight, r.bottom - r.top);
  }
}

TEST(BlitZoomedStrip, ReadsThirtyTwoRowsFromCreditOffsetIntoTheRectangle) {
  // The largest offset reads rows 165 to 196, still within the picture's 200 rows.
  for (const int creditOffset : {0, 99, 165}) {
    for (const Rectangle& r : Corners({8, 32, 247, 103}, {48, 72, 287, 143})) {
      auto arena = std::make_unique<memory::Arena>();
      Fill(arena->SymbolImage(), [creditOffset](int i) -> std::uint8_t {
        const int y = i / kRow, x = i % kRow;
        // Pixels outside the strip hold 2, not 0, because a zero source pixel is skipped and would
        // not show up as a stray read.
        return y >= creditOffset && y <= creditOffset + 31 && x <= 250 ? 1 : 2;
      });
      Fill(arena->BackBuffer(), [](int) { return std::uint8_t{0xEE}; });
      arena->state().creditOffset = static_cast<std::int16_t>(creditOffset);
      SetRectangle(arena->state(), r, 250, 31);
      effects::BlitZoomedStrip(*arena, memory::Picture::SymbolImage);
      ExpectRectangleOnly(arena->BackBuffer(), r, 0xEE, [](std::uint8_t p) { return p == 1; });
    }
  }
}

TEST(BlitZoomedStrip, ZeroSourcePixelsKeepTheDestination) {
  auto arena = std::make_unique<memory::Arena>();
  Fill(arena->BackBuffer(), Hash);
  SetRectangle(arena->state(), {30, 50, 260, 120}, 250, 31);
  effects::BlitZoomedStrip(*arena, memory::Picture::SymbolImage);  // all 0
  for (int i = 0; i < 65536; ++i)
    ASSERT_EQ(arena->BackBuffer()[static_cast<std::uint16_t>(i)], Hash(i));
  // A source with every other column set: only those pixels land.
  Fill(arena->SymbolImage(), [](int i) { return static_cast<std::uint8_t>(i % 2 ? 9 : 0); });
  // No refill is needed: the loop above has shown that the back buffer still holds Hash.
  effects::BlitZoomedStrip(*arena, memory::Picture::SymbolImage);
  int kept = 0, drawn = 0;
  // Rows 51 to 120 and columns 31 to 260 are exactly the rectangle's pixels, with top 50 and left
  // 30 excluded.
  for (int y = 51; y <= 120; ++y) {
    for (int x = 31; x <= 260; ++x) {
      const int i = kRow * y + x;
      const std::uint8_t pixel = arena->BackBuffer()[static_cast<std::uint16_t>(i)];
      ASSERT_TRUE(pixel == 9 || pixel == Hash(i)) << x << ',' << y;
      (pixel == 9 ? drawn : kept) += 1;
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(drawn, 0);
}

}  // namespace

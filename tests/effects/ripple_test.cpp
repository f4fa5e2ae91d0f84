#include "effects/ripple.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

constexpr int kRow = 320;

void Fill(memory::AreaView area, const std::function<std::uint8_t(int)>& value, int bytes = 65536) {
  for (int i = 0; i < bytes; ++i) area[static_cast<std::uint16_t>(i)] = value(i);
}

std::uint8_t Hash(int i) { return static_cast<std::uint8_t>(i * 13 + (i >> 7) * 5); }

void FillTable(memory::Arena& arena, std::uint8_t value) {
  Fill(
      arena.ModuleImage(), [value](int) { return value; }, 64384);
}

struct RippleFixture {
  std::unique_ptr<memory::Arena> arena = std::make_unique<memory::Arena>();
  RippleFixture() {
    Fill(arena->PortraitImage(), Hash, 64000);
    arena->state().sourcePicture = memory::Picture::PortraitImage;
    Fill(arena->VideoMemory(), [](int) { return std::uint8_t{0xEE}; });
  }
  std::uint8_t Screen(int i) { return arena->VideoMemory()[static_cast<std::uint16_t>(i)]; }
  std::uint8_t Back(int i) { return arena->BackBuffer()[static_cast<std::uint16_t>(i)]; }
};

TEST(RippleToScreen, ShiftZeroReadsThirtyBeforeAndShiftSixtyFourThirtyFourAfterRaised) {
  const struct {
    std::uint8_t entry;
    int pull, raise;
  } cases[] = {{0, -30, 0}, {32, 34, 64}, {10, -10, 20}};
  for (const auto& c : cases) {
    RippleFixture f;
    FillTable(*f.arena, c.entry);
    f.arena->state().phaseB = 777;
    effects::RippleToScreen(*f.arena);
    for (int i = 0; i < 64000; ++i) {
      const bool edgeRow = i < kRow || i >= kRow * 199;
      const auto expected = edgeRow ? 0 : static_cast<std::uint8_t>(Hash(i + c.pull) + c.raise);
      ASSERT_EQ(f.Screen(i), expected) << int{c.entry} << " offset " << i;
    }
    EXPECT_EQ(f.Screen(64000), 0xEE);  // past the shown frame: untouched
  }
}

TEST(RippleToScreen, IndexSumWrapsTheValue) {
  RippleFixture f;
  FillTable(*f.arena, 32);
  f.arena->PortraitImage()[kRow * 100 + 50 + 34] = 200;
  effects::RippleToScreen(*f.arena);
  EXPECT_EQ(f.Screen(kRow * 100 + 50), 8);  // 200 + 64 modulo 256
}

// One table entry set: it is the row term of one row and the column term of the pixels whose
// row and column counters add up to it. The screen counts rows from y, BackBuffer from y + 1.
TEST(Ripple, RowCounterIsYOnTheScreenAndYPlusOneInBackBuffer) {
  RippleFixture f;
  Fill(
      f.arena->PortraitImage(), [](int) { return std::uint8_t{0}; }, 64000);
  FillTable(*f.arena, 0);
  f.arena->state().phaseB = 1000;
  f.arena->ModuleImage()[1000 + 100] = 5;
  effects::RippleToScreen(*f.arena);
  effects::RippleToBackBuffer(*f.arena);
  // A source of 0 leaves rippleShift as the pixel's value (the read lands in zeros).
  EXPECT_EQ(f.Screen(kRow * 100 + 319), 5);  // row term, r = 100
  EXPECT_EQ(f.Screen(kRow * 99 + 319), 0);
  EXPECT_EQ(f.Screen(kRow * 99 + 0), 5);  // column term, r + c = 99 + 1
  EXPECT_EQ(f.Screen(kRow * 90 + 9), 5);  // 90 + 10
  EXPECT_EQ(f.Back(kRow * 99 + 319), 5);  // row term, r = 99 + 1
  EXPECT_EQ(f.Back(kRow * 100 + 319), 0);
  EXPECT_EQ(f.Back(kRow * 90 + 8), 5);  // 91 + 9
}

TEST(RippleToScreen, ReadsOnlyInsideThePicture) {
  RippleFixture f;
  // Offsets 290..63,713 hold 0, all others 80h; any read outside would show 80h or more.
  Fill(f.arena->PortraitImage(),
       [](int i) -> std::uint8_t { return i >= 290 && i <= 63713 ? 0 : 0x80; });
  std::uint32_t seed = 12345;
  Fill(
      f.arena->ModuleImage(),
      [&seed](int) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>((seed >> 16) % 33);
      },
      64384);
  effects::RippleToScreen(*f.arena);
  for (int i = 0; i < 64000; ++i) ASSERT_LE(f.Screen(i), 64) << i;
}

// Past either end of the portrait the reads go through its window into SymbolImage, which
// holds 63 there while it is the stored trefoil.
TEST(RippleToBackBuffer, ReadsThroughThePortraitsWindowAtBothEnds) {
  RippleFixture f;
  memory::AreaView symbol = f.arena->SymbolImage();
  for (int i = 0; i < 1536; ++i) symbol[static_cast<std::uint16_t>(i)] = 63;
  FillTable(*f.arena, 0);
  effects::RippleToBackBuffer(*f.arena);
  for (int p = 0; p < 30; ++p) EXPECT_EQ(f.Back(p), 63) << p;  // PortraitImage 65,506 + p
  EXPECT_EQ(f.Back(30), Hash(0));
  FillTable(*f.arena, 32);
  effects::RippleToBackBuffer(*f.arena);
  for (int p = 63966; p < 64000; ++p) EXPECT_EQ(f.Back(p), 63 + 64) << p;  // 64,000.. + 64
  EXPECT_EQ(f.Back(63965), static_cast<std::uint8_t>(Hash(63999) + 64));
}

}  // namespace

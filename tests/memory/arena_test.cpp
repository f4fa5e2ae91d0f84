// The memory areas: the window rule and the extents of the four bulk operations.
#include "memory/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace memory {
namespace {

// Since 7 is odd, any 256 consecutive indices give 256 different bytes, so data shifted by a few
// places shows up; Mark(0) is 3 and Mark(1) is 10.
std::uint8_t Mark(int i) { return static_cast<std::uint8_t>(i * 7 + 3); }

TEST(Arena, ShortAreasSeeTheFollowingAreaThroughTheRestOfTheirWindow) {
  auto arena = std::make_unique<Arena>();
  for (int i = 0; i < 1536; ++i) arena->SymbolImage()[static_cast<std::uint16_t>(i)] = Mark(i);
  // The marks start one step later than the symbol image's, so the two areas differ at each offset
  // and one can't pass for the other.
  for (int i = 0; i < 1152; ++i) arena->BackBuffer()[static_cast<std::uint16_t>(i)] = Mark(i + 1);
  for (int i = 0; i < 1536; ++i) {
    // The portrait image has 64,000 bytes of its own; offsets 64,000 to 65,535 reach the first
    // 1,536 bytes of the symbol image behind it.
    ASSERT_EQ(arena->PortraitImage()[static_cast<std::uint16_t>(64000 + i)], Mark(i)) << i;
  }
  for (int i = 0; i < 1152; ++i) {
    // Likewise the module image ends at 64,384, and the 1,152 offsets left in its window fall in
    // the back buffer.
    ASSERT_EQ(arena->ModuleImage()[static_cast<std::uint16_t>(64384 + i)], Mark(i + 1)) << i;
  }
  // The full-size areas follow one another with nothing between them.
  EXPECT_EQ(arena->PortraitImage().data() - arena->WaveBuffer().data(), 65536);
  EXPECT_EQ(arena->ModuleImage().data() - arena->SymbolImage().data(), 65536);
}

TEST(Arena, BulkOperationsTouchExactlyTheirBytes) {
  auto arena = std::make_unique<Arena>();
  std::vector<std::uint8_t> video(65536, 0xEE);
  arena->BindVideoMemory(video.data());
  for (int i = 0; i < 65536; ++i) {
    arena->BackBuffer()[static_cast<std::uint16_t>(i)] = Mark(i);
    arena->SymbolImage()[static_cast<std::uint16_t>(i)] = 0xEE;
  }
  // Portrait byte 63,999 and module byte 0 enclose the symbol image, and module byte 64,383 lies
  // just before the back buffer. They are set after the fills, so a clear that starts early or
  // runs on would zero one.
  arena->PortraitImage()[63999] = 0xEE;  // the neighbours of the cleared areas
  arena->ModuleImage()[0] = 0xEE;
  arena->ModuleImage()[64383] = 0xEE;

  CopyBackBufferToScreen(*arena);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(video[i], Mark(i)) << i;
  // A copy of the whole window would leave marks here, of which only 6 in 1,536 equal 0xEE.
  EXPECT_EQ(std::count(video.begin() + 64000, video.end(), 0xEE), 1536);  // not shown: kept
  ClearScreen(*arena);
  EXPECT_EQ(std::count(video.begin(), video.begin() + 64000, 0), 64000);
  EXPECT_EQ(std::count(video.begin() + 64000, video.end(), 0xEE), 1536);

  ClearBackBuffer(*arena);
  // Unlike the two screen operations, which stop at 64,000 bytes, this clear covers the full
  // 65,536.
  EXPECT_EQ(std::count(arena->BackBuffer().data(), arena->BackBuffer().data() + 65536, 0), 65536);
  EXPECT_EQ(arena->ModuleImage()[64383], 0xEE);
  ClearSymbolImage(*arena);
  EXPECT_EQ(std::count(arena->SymbolImage().data(), arena->SymbolImage().data() + 65536, 0), 65536);
  EXPECT_EQ(arena->PortraitImage()[63999], 0xEE);
  EXPECT_EQ(arena->ModuleImage()[0], 0xEE);
}

}  // namespace
}  // namespace memory

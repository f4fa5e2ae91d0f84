// What the program image puts into the memory areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "assets/assets.h"
#include "memory/record_store.h"
#include "show/intro.h"

namespace show {
namespace {

TEST(ProgramImage, FillsTheAreasWithTheStoredContents) {
  auto arena = std::make_unique<memory::Arena>();
  LoadProgramImage(*arena);
  // Compares as many bytes as are stored and ignores the rest of the area, so the tail behind the
  // trefoil needs its own check below. The area must be at least as long as the stored data, and
  // empty stored data would pass.
  const auto equal = [](memory::AreaView area, std::span<const std::uint8_t> stored) {
    return std::equal(stored.begin(), stored.end(), area.data());
  };
  EXPECT_TRUE(equal(arena->PortraitImage(), assets::Portrait()));
  EXPECT_TRUE(equal(arena->SymbolImage(), assets::Trefoil()));
  EXPECT_TRUE(equal(arena->ModuleImage(), assets::Module()));
  EXPECT_TRUE(equal(arena->BackBuffer(), assets::Logo()));
  // Past the trefoil: 1,535 bytes of 64, then one 0.
  for (int i = 64000; i < 65535; ++i) {
    ASSERT_EQ(arena->SymbolImage()[static_cast<std::uint16_t>(i)], 64) << i;
  }
  EXPECT_EQ(arena->SymbolImage()[65535], 0);
  for (int p = 0; p < memory::kStoredPaletteCount; ++p) {
    EXPECT_TRUE(std::equal(arena->data.storedPalettes[p].begin(),
                           arena->data.storedPalettes[p].end(), assets::Palette(p).begin()))
        << p;
  }
  // Checks that the marks can be found in the record store; the records themselves are not
  // compared.
  EXPECT_TRUE(memory::FindRecordMarks(arena->data.recordStore).has_value());
}

}  // namespace
}  // namespace show

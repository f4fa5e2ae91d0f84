// Glyph expansion, text drawing, captions and credit lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/captions.h"
#include "gfx/glow.h"
#include "gfx/glyphs.h"
#include "platform/machine.h"

namespace {

constexpr int kRow = 320;

// A fixture font: glyph 'A' a single pixel at row 1, column 2; glyph 'B' a full top row; every
// other glyph, the space included, empty.
std::vector<std::uint8_t> FixtureFont() {
  std::vector<std::uint8_t> font(gfx::kFontBytes, 0);
  font[8 * 'A' + 1] = 0x20;  // bit 5: column 2
  font[8 * 'B'] = 0xFF;
  return font;
}

void Expand(memory::Arena& arena, const std::vector<std::uint8_t>& font) {
  gfx::ExpandFontBytes(
      arena.data, std::span<const std::uint8_t, gfx::kFontBytes>(font.data(), gfx::kFontBytes));
}

void Fill(memory::AreaView area, std::uint8_t value) {
  for (int i = 0; i < 65536; ++i) area[static_cast<std::uint16_t>(i)] = value;
}

TEST(ExpandFont, ReadsTheBiosFontBit7Leftmost) {
  auto machine = std::make_unique<platform::Machine>();
  auto arena = std::make_unique<memory::Arena>();
  std::uint8_t* font = machine->Memory(machine->bios().Font8x8().Linear());
  font[8 * 200 + 3] = 0x81;  // a glyph above 127: the bytes after the first 1,024
  font[8 * 'x' + 7] = 0x40;
  gfx::ExpandFont(*arena, *machine);
  const auto pixel = [&](int c, int r, int k) {
    return arena->data.GlyphBitmaps[64 * c + 8 * r + k];
  };
  EXPECT_EQ(pixel(200, 3, 0), 128);
  EXPECT_EQ(pixel(200, 3, 7), 128);
  EXPECT_EQ(pixel(200, 3, 1), 0);
  EXPECT_EQ(pixel('x', 7, 1), 128);
  EXPECT_EQ(pixel('x', 7, 0), 0);
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 8; ++r) {
      for (int k = 0; k < 8; ++k) {
        const bool set = (font[8 * c + r] >> (7 - k)) & 1;
        ASSERT_EQ(pixel(c, r, k), set ? 128 : 0) << c << ' ' << r << ' ' << k;
      }
    }
  }
}

TEST(DrawText, EachFontPixelIsATwoByFourBlockAndClearPixelsAreTransparent) {
  auto arena = std::make_unique<memory::Arena>();
  Expand(*arena, FixtureFont());
  memory::AreaView back = arena->BackBuffer();
  Fill(back, 7);
  const std::uint8_t text[] = {' ', 'A'};  // the space draws nothing but shifts 'A' by 16
  const std::uint16_t origin = 320 * 50 + 100;
  gfx::DrawText(arena->data, back, origin, text);
  // 'A' (cell at column 116) has its pixel at font row 1, column 2: rows 54..57, columns 120, 121.
  int changed = 0;
  for (int i = 0; i < 65536; ++i) {
    if (back[static_cast<std::uint16_t>(i)] == 7) continue;
    ++changed;
    const int y = i / kRow, x = i % kRow;
    EXPECT_TRUE(y >= 54 && y <= 57 && (x == 120 || x == 121)) << y << ',' << x;
    EXPECT_EQ(back[static_cast<std::uint16_t>(i)], 128);
  }
  EXPECT_EQ(changed, 8);
}

TEST(DrawText, OffsetsWrapAtTheEndOfTheWindow) {
  auto arena = std::make_unique<memory::Arena>();
  Expand(*arena, FixtureFont());
  memory::AreaView symbol = arena->SymbolImage();
  const std::uint8_t text[] = {'B'};
  gfx::DrawText(arena->data, symbol, 65535 - 640, text);  // top row reaches past 65,535
  EXPECT_EQ(symbol[65535 - 640], 128);
  EXPECT_EQ(symbol[65535 - 640 + 15], 128);
  EXPECT_EQ(symbol[65535], 128);         // row 2 of the block, column 0
  EXPECT_EQ(symbol[319 + 15 - 1], 128);  // row 3 of the block, wrapped past the end
}

// Record store fixture helpers.
void PutCaption(std::vector<std::uint8_t>& store, int x, int y, const char* text) {
  const auto length = static_cast<std::uint8_t>(std::strlen(text));
  store.insert(store.end(),
               {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8), length});
  store.insert(store.end(), text, text + length);
}

void PutCreditLine(std::vector<std::uint8_t>& store, const char* text) {
  const auto length = static_cast<std::uint8_t>(std::strlen(text));
  store.push_back(length);
  store.insert(store.end(), text, text + length);
}

// Over a picture of 255 every glowed pixel changes (the glow is at most 252), so the band's
// ends show exactly.
struct BandCase {
  int x, y;
  const char* text;
};

TEST(DrawCaption, GlowsTheFortyRowBandEndingBelowAndRightOfTheCells) {
  const BandCase cases[] = {{95, 85, "PRESENTS:"}, {72, 40, "but he was "}, {0, 8, "A"}};
  for (const BandCase& c : cases) {
    auto arena = std::make_unique<memory::Arena>();
    Expand(*arena, FixtureFont());
    std::vector<std::uint8_t> store = {0xEE, 0xEE};  // something before the caption
    PutCaption(store, c.x, c.y, c.text);
    store.push_back(0xEE);
    arena->data.recordStore = store;
    arena->data.textRecordCursor = 2;
    memory::AreaView back = arena->BackBuffer();
    Fill(back, 255);
    gfx::DrawCaption(*arena);
    const int length = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(arena->data.textRecordCursor, 2 + 5 + length) << c.text;
    const int bandEnd = 320 * (c.y + 32) + c.x + 16 * length;
    const int bandStart = bandEnd - 12799;
    for (int i = 0; i < 65536; ++i) {
      const bool inBand = i >= bandStart && i <= bandEnd;
      ASSERT_EQ(back[static_cast<std::uint16_t>(i)] != 255, inBand) << c.text << " offset " << i;
    }
  }
}

TEST(DrawCreditLine, DrawsAtCreditOffsetAndGlowsItsRowsForwardThroughTheWindow) {
  auto arena = std::make_unique<memory::Arena>();
  Expand(*arena, FixtureFont());
  std::vector<std::uint8_t> store;
  PutCreditLine(store, "B");
  PutCreditLine(store, " B");
  arena->data.recordStore = store;
  memory::AreaView symbol = arena->SymbolImage();
  // Row 0's upper neighbours are the window's last row; offset 0's left one is 65,535.
  symbol[65535] = 100;
  symbol[65216] = 60;
  arena->state().creditOffset = 0;
  gfx::DrawCreditLine(*arena);
  EXPECT_EQ(arena->data.textRecordCursor, 2);
  // Offset 0 holds 128 from 'B'; its glow reads left 100, up 60, right 128, down 128.
  EXPECT_EQ(symbol[0], (100 + 60 + 128 + 128 - 10) / 4);
  EXPECT_EQ(symbol[65535], 100);  // outside the 32 rows: not filtered
  EXPECT_EQ(symbol[10240], 0);
  arena->state().creditOffset = 33;
  gfx::DrawCreditLine(*arena);
  EXPECT_EQ(arena->data.textRecordCursor, 5);
  // The block of the second 'B' (column 16) lies in rows 33..36; the glow darkens it but
  // leaves it bright, and nothing before row 33 changes.
  EXPECT_GT(symbol[320 * 34 + 20], 0);
  EXPECT_EQ(symbol[320 * 34 + 2], 0);
  EXPECT_EQ(symbol[320 * 33 - 1], 0);
}

}  // namespace

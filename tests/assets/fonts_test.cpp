// The two fonts of the emulated PC: the BIOS 8×8 font the captions are drawn from and the
// 8×16 text-mode font the pages are shown with. Every character the program's texts use has
// to be drawn.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <span>
#include <vector>

#include "assets/assets.h"
#include "memory/record_store.h"
#include "platform/bios_font.h"
#include "platform/text_font.h"

namespace {

std::span<const std::uint8_t> Glyph8(int code) {
  return std::span(platform::kBiosFont8x8).subspan(code * 8, 8);
}
std::span<const std::uint8_t> Glyph16(int code) {
  return std::span(platform::kTextFont8x16).subspan(code * 16, 16);
}
bool Blank(std::span<const std::uint8_t> glyph) {
  for (std::uint8_t row : glyph) {
    if (row != 0) return false;
  }
  return true;
}

TEST(Fonts, PrintableCharactersAreDrawnAndDistinctSpaceIsBlank) {
  EXPECT_TRUE(Blank(Glyph8(' ')));
  EXPECT_TRUE(Blank(Glyph16(' ')));
  std::set<std::vector<std::uint8_t>> seen8, seen16;
  for (int c = 33; c < 127; ++c) {
    EXPECT_FALSE(Blank(Glyph8(c))) << static_cast<char>(c);
    EXPECT_FALSE(Blank(Glyph16(c))) << static_cast<char>(c);
    EXPECT_TRUE(seen8.emplace(Glyph8(c).begin(), Glyph8(c).end()).second) << static_cast<char>(c);
    EXPECT_TRUE(seen16.emplace(Glyph16(c).begin(), Glyph16(c).end()).second)
        << static_cast<char>(c);
  }
}

// The first and last rows holding pixels in a text-mode glyph.
std::pair<int, int> InkRows(int code) {
  int first = 16, last = -1;
  for (int r = 0; r < 16; ++r) {
    if (Glyph16(code)[r] != 0) first = std::min(first, r), last = std::max(last, r);
  }
  return {first, last};
}

TEST(Fonts, TextFontHasVgaProportions) {
  for (int c = 'A'; c <= 'Z'; ++c) {
    EXPECT_EQ(InkRows(c), std::make_pair(2, 11)) << static_cast<char>(c);
  }
  for (int c = '0'; c <= '9'; ++c) {
    EXPECT_EQ(InkRows(c), std::make_pair(2, 11)) << static_cast<char>(c);
  }
  for (char c : std::string("bdhkl")) EXPECT_EQ(InkRows(c), std::make_pair(2, 11)) << c;
  for (char c : std::string("gjpqy")) EXPECT_EQ(InkRows(c).second, 13) << c;
  for (char c : std::string("acemnorsuvwxz")) EXPECT_EQ(InkRows(c), std::make_pair(5, 11)) << c;
}

// Text glyphs leave column 7 empty (the ninth column is blank for them too), so neighbours on
// a row never touch, and keep off rows 14 and 15, so the cursor's rows stay clear; printable
// characters keep off row 0 too, so the text rows above and below stay apart. Exempt are the
// blocks and line-drawing characters (B0h–DFh) and the inverse bullet and circle (08h, 0Ah),
// which fill the cell, and the top half of the integral (F4h), which runs down to row 15 to
// meet the bottom half (F5h) in the row below; both join the vertical line (B3h).
TEST(Fonts, TextGlyphsKeepClearOfTheCellEdges) {
  for (int c = 1; c < 255; ++c) {
    if ((c >= 0xB0 && c <= 0xDF) || c == 0x08 || c == 0x0A) continue;
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(Glyph16(c)[r] & 0x01, 0) << std::hex << c << " row " << r;
    }
    const auto [first, last] = InkRows(c);
    EXPECT_TRUE(first >= 1 || c < 33 || c > 126) << static_cast<char>(c);
    EXPECT_TRUE(last <= 13 || c == 0xF4) << std::hex << c;
  }
  EXPECT_EQ(InkRows(0xF4).second, 15);
  EXPECT_EQ(InkRows(0xF5).first, 0);
  EXPECT_EQ(Glyph16(0xF4)[15], Glyph16(0xF5)[0]);
  EXPECT_EQ(Glyph16(0xF5)[0], Glyph16(0xB3)[0]);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(Glyph16(0x08)[r], static_cast<std::uint8_t>(~Glyph16(0x07)[r])) << r;
    EXPECT_EQ(Glyph16(0x0A)[r], static_cast<std::uint8_t>(~Glyph16(0x09)[r])) << r;
  }
}

// Every code of code page 437 has its own glyph, as on the card; only 00h, the space and FFh
// (the no-break space) are blank.
TEST(Fonts, TextFontDrawsAllOfCodePage437Distinctly) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == 0x00 || c == 0x20 || c == 0xFF;
    EXPECT_EQ(Blank(Glyph16(c)), blank) << std::hex << c;
    if (!blank) {
      EXPECT_TRUE(seen.emplace(Glyph16(c).begin(), Glyph16(c).end()).second) << std::hex << c;
    }
  }
}

// An accented letter is its base letter with a mark over some rows: the lower case keeps the
// base's rows from 5 down (the i loses its dot to the mark), the cedilla goes under rows 0–11
// of c and C, the ring of Å sits above the A's rows 2–15. The mark itself must be there.
TEST(Fonts, AccentedLettersCarryTheirBaseLetter) {
  struct Case {
    int code;
    char base;
    int firstKept, lastKept;  // the rows equal to the base letter's
  };
  const std::pair<int, char> kLowerCase[] = {
      {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
      {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'},
      {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'}, {0x97, 'u'}, {0x98, 'y'},
      {0xA0, 'a'}, {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'},
  };
  std::vector<Case> cases = {{0x80, 'C', 0, 11}, {0x87, 'c', 0, 11}, {0x8F, 'A', 2, 15}};
  for (const auto& [code, base] : kLowerCase) cases.push_back({code, base, 5, 15});
  for (const Case& c : cases) {
    bool marked = false;
    for (int r = 0; r < 16; ++r) {
      const bool kept = r >= c.firstKept && r <= c.lastKept;
      if (kept) {
        EXPECT_EQ(Glyph16(c.code)[r], Glyph16(c.base)[r]) << std::hex << c.code << " row " << r;
      }
      marked = marked || (!kept && Glyph16(c.code)[r] != Glyph16(c.base)[r]);
    }
    EXPECT_TRUE(marked) << std::hex << c.code;
  }
}

TEST(Fonts, BlocksTileTheCellAndLinesReachItsEdges) {
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(Glyph16(0xDB)[r], 0xFF) << r;
    EXPECT_EQ(Glyph16(0xDC)[r], r >= 8 ? 0xFF : 0x00) << r;
    EXPECT_EQ(Glyph16(0xDF)[r], r < 8 ? 0xFF : 0x00) << r;
  }
  // A horizontal line sets columns 0 and 7 in one row, so lines join from cell to cell; a
  // vertical one sets the same columns in the top and bottom rows.
  for (int code : {0xC4, 0xCD, 0xC5, 0xCE}) {
    bool across = false;
    for (int r = 0; r < 16; ++r) across = across || (Glyph16(code)[r] & 0x81) == 0x81;
    EXPECT_TRUE(across) << std::hex << code;
  }
  for (int code : {0xB3, 0xBA, 0xC5, 0xCE}) {
    EXPECT_NE(Glyph16(code)[0], 0) << std::hex << code;
    EXPECT_EQ(Glyph16(code)[0], Glyph16(code)[15]) << std::hex << code;
  }
}

// Column `k` (0 the leftmost) of a text-mode glyph as a mask of rows, bit r for row r.
std::uint16_t ColumnRows(int code, int k) {
  std::uint16_t rows = 0;
  for (int r = 0; r < 16; ++r) {
    if ((Glyph16(code)[r] >> (7 - k)) & 1) rows |= static_cast<std::uint16_t>(1 << r);
  }
  return rows;
}

// How many separate strokes cross an edge: 0 (no arm), 1 (a single line), 2 (a double one).
int Strokes(unsigned edge) {
  int strokes = 0;
  for (unsigned previous = 0; edge != 0; edge >>= 1) {
    strokes += (edge & 1) && !previous;
    previous = edge & 1;
  }
  return strokes;
}

// The strokes crossing the top, bottom, left and right edges of a glyph.
std::array<int, 4> Arms(int code) {
  return {Strokes(Glyph16(code)[0]), Strokes(Glyph16(code)[15]), Strokes(ColumnRows(code, 0)),
          Strokes(ColumnRows(code, 7))};
}

// Whichever line-drawing characters meet, a line leaving one cell enters the next in the same
// pixels: every single arm crosses an edge where every single arm of the opposite edge does,
// and so for double arms. A line leaving to the right must be one of C0h–DFh, the codes whose
// column 7 the VGA repeats into the ninth column of the cell.
TEST(Fonts, LineDrawingCharactersJoinTheirNeighbours) {
  std::set<unsigned> tops, bottoms, lefts, rights;
  for (int code = 0xB3; code <= 0xDA; ++code) {
    const auto arms = Arms(code);
    EXPECT_GE((arms[0] > 0) + (arms[1] > 0) + (arms[2] > 0) + (arms[3] > 0), 2) << std::hex << code;
    if (arms[0] > 0) tops.insert(Glyph16(code)[0]);
    if (arms[1] > 0) bottoms.insert(Glyph16(code)[15]);
    if (arms[2] > 0) lefts.insert(ColumnRows(code, 0));
    if (arms[3] > 0) {
      rights.insert(ColumnRows(code, 7));
      EXPECT_GE(code, 0xC0) << std::hex << code;
    }
  }
  EXPECT_EQ(tops, bottoms);
  EXPECT_EQ(lefts, rights);
  EXPECT_EQ(tops.size(), 2u);  // one single, one double
  EXPECT_EQ(lefts.size(), 2u);
  // Each arm where code page 437 has it: up, down, left, right.
  const std::pair<int, std::array<int, 4>> kCases[] = {
      {0xB3, {1, 1, 0, 0}}, {0xB5, {1, 1, 2, 0}}, {0xB7, {0, 2, 1, 0}}, {0xBA, {2, 2, 0, 0}},
      {0xBC, {2, 0, 2, 0}}, {0xBF, {0, 1, 1, 0}}, {0xC0, {1, 0, 0, 1}}, {0xC4, {0, 0, 1, 1}},
      {0xC7, {2, 2, 0, 1}}, {0xC9, {0, 2, 0, 2}}, {0xCD, {0, 0, 2, 2}}, {0xCE, {2, 2, 2, 2}},
      {0xD1, {0, 1, 2, 2}}, {0xD4, {1, 0, 0, 2}}, {0xD9, {1, 0, 1, 0}}, {0xDA, {0, 1, 0, 1}},
  };
  for (const auto& [code, arms] : kCases) EXPECT_EQ(Arms(code), arms) << std::hex << code;
}

// Calls `visit` with each record's characters, and whether it is a page record.
template <typename Visit>
void ForEachRecord(Visit visit) {
  const auto store = assets::RecordStore();
  const auto marks = memory::FindRecordMarks(store);
  ASSERT_TRUE(marks.has_value());
  for (std::size_t at = 0; at < store.size();) {
    const bool page = at < marks->openingCaptions || at >= marks->closingPage;
    const bool positioned = at < marks->creditLines || at >= marks->closingCaptions;
    at += positioned ? 4 : 0;
    const std::size_t length = store[at++];
    visit(store.subspan(at, length), page);
    at += length;
  }
}

TEST(Fonts, EveryCharacterTheTextsUseIsDrawn) {
  int checked = 0;
  ForEachRecord([&](std::span<const std::uint8_t> text, bool page) {
    for (std::uint8_t c : text) {
      if (c == ' ') continue;
      ++checked;
      if (page) {
        EXPECT_FALSE(Blank(Glyph16(c))) << "text-mode character " << std::hex << int{c};
      } else {
        EXPECT_FALSE(Blank(Glyph8(c))) << "caption character " << std::hex << int{c};
      }
    }
  });
  EXPECT_GT(checked, 1000);
}

}  // namespace

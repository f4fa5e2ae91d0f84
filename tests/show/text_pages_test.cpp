// Text pages and the record store's walk.
#include "show/text_pages.h"

#include <gtest/gtest.h>

#include <vector>

#include "show/record_store.h"

namespace show {
namespace {

void AddPositioned(std::vector<std::uint8_t>& store, int x, int y, std::string_view text) {
  store.insert(store.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                             static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
                             static_cast<std::uint8_t>(text.size())});
  store.insert(store.end(), text.begin(), text.end());
}

TEST(TextPages, ClearWritesEmptyCellsInBrightWhite) {
  std::vector<std::uint8_t> text(4000, 0x55);
  ClearTextScreen(text.data());
  for (int cell = 0; cell < 2000; ++cell) {
    ASSERT_EQ(text[cell * 2], 0x00);
    ASSERT_EQ(text[cell * 2 + 1], 0x0F);
  }
}

TEST(TextPages, PrintLeavesAttributesAndTheCursorOnTheNextRecord) {
  std::vector<std::uint8_t> store;
  AddPositioned(store, 12, 2, "Hi ");
  AddPositioned(store, 78, 3, "wrap");  // runs past column 79 into the next row
  DataArea data;
  data.recordStore = store;
  std::vector<std::uint8_t> text(4000, 0);
  ClearTextScreen(text.data());
  text[(2 * 80 + 12) * 2 + 1] = 0x1E;  // an attribute the record must not touch

  PrintTextRecord(data, text.data());
  EXPECT_EQ(data.textRecordCursor, 8);
  EXPECT_EQ(text[(2 * 80 + 12) * 2], 'H');
  EXPECT_EQ(text[(2 * 80 + 12) * 2 + 1], 0x1E);
  EXPECT_EQ(text[(2 * 80 + 14) * 2], ' ');   // the trailing space overwrites
  EXPECT_EQ(text[(2 * 80 + 15) * 2], 0x00);  // beyond the record: untouched

  PrintTextRecord(data, text.data());
  EXPECT_EQ(data.textRecordCursor, store.size());
  EXPECT_EQ(text[(3 * 80 + 78) * 2], 'w');
  EXPECT_EQ(text[(3 * 80 + 79) * 2], 'r');
  EXPECT_EQ(text[(4 * 80 + 0) * 2], 'a');
  EXPECT_EQ(text[(4 * 80 + 1) * 2], 'p');
}

TEST(RecordStore, MarksFindEachGroupAndRejectAShortStore) {
  std::vector<std::uint8_t> store;
  for (int i = 0; i < kProloguePageRecords; ++i) AddPositioned(store, 12, i, "p");
  const auto captions = store.size();
  for (int i = 0; i < kOpeningCaptions; ++i) AddPositioned(store, 95, 85, "cap");
  const auto credits = store.size();
  for (int i = 0; i < kCreditLines; ++i) store.insert(store.end(), {2, 'c', 'l'});
  const auto closingCaptions = store.size();
  for (int i = 0; i < kClosingCaptions; ++i) AddPositioned(store, 60, 40, "x");
  const auto closingPage = store.size();
  for (int i = 0; i < kClosingPageRecords; ++i) AddPositioned(store, 0, i, "end");

  const auto marks = FindRecordMarks(store);
  ASSERT_TRUE(marks.has_value());
  EXPECT_EQ(marks->prologuePage, 0);
  EXPECT_EQ(marks->openingCaptions, captions);
  EXPECT_EQ(marks->creditLines, credits);
  EXPECT_EQ(marks->closingCaptions, closingCaptions);
  EXPECT_EQ(marks->closingPage, closingPage);
  EXPECT_EQ(marks->end, store.size());

  store.pop_back();  // the last record's text now runs past the end
  EXPECT_FALSE(FindRecordMarks(store).has_value());
}

}  // namespace
}  // namespace show

// The text pages: the cleared screen and a record printed into it.
#include "show/text_pages.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/records.h"

namespace show {
namespace {

using test_support::AddPositioned;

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
  memory::DataArea data;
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

}  // namespace
}  // namespace show

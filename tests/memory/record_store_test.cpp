// The record store: the one reader of its layout and the marks of its groups.
#include "memory/record_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/records.h"

namespace memory {
namespace {

using test_support::AddCreditLine;
using test_support::AddPositioned;

TEST(RecordStore, ReaderTakesEachLayoutAndRefusesARecordPastTheEnd) {
  std::vector<std::uint8_t> store;
  AddPositioned(store, 0x1234, 0x0201, "ab");
  AddCreditLine(store, "xyz");
  const auto caption = ReadRecord(store, 0, RecordLayout::Positioned);
  ASSERT_TRUE(caption.has_value());
  EXPECT_EQ(caption->x, 0x1234);
  EXPECT_EQ(caption->y, 0x0201);
  EXPECT_EQ(std::string(caption->text.begin(), caption->text.end()), "ab");
  EXPECT_EQ(caption->next, 7u);
  const auto line = ReadRecord(store, caption->next, RecordLayout::CreditLine);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->x, 0);
  EXPECT_EQ(std::string(line->text.begin(), line->text.end()), "xyz");
  EXPECT_EQ(line->next, store.size());

  // Read with the other layout, the credit line's bytes are a position and a length past the end.
  EXPECT_FALSE(ReadRecord(store, caption->next, RecordLayout::Positioned).has_value());
  EXPECT_FALSE(ReadRecord(store, store.size(), RecordLayout::CreditLine).has_value());
  store.pop_back();
  EXPECT_FALSE(ReadRecord(store, caption->next, RecordLayout::CreditLine).has_value());
}

TEST(RecordStore, NextRecordMovesTheCursorJustPastTheRecord) {
  std::vector<std::uint8_t> store;
  AddCreditLine(store, "one");
  AddPositioned(store, 3, 4, "two");
  DataArea data;
  data.recordStore = store;
  EXPECT_EQ(NextRecord(data, RecordLayout::CreditLine).text.size(), 3u);
  EXPECT_EQ(data.textRecordCursor, 4);
  const TextRecordView second = NextRecord(data, RecordLayout::Positioned);
  EXPECT_EQ(second.x, 3);
  EXPECT_EQ(data.textRecordCursor, store.size());
  // At the end there is no record: an empty one, and the cursor stays.
  EXPECT_TRUE(NextRecord(data, RecordLayout::CreditLine).text.empty());
  EXPECT_EQ(data.textRecordCursor, store.size());
}

TEST(RecordStore, MarksFindEachGroupAndRejectAShortStore) {
  std::vector<std::uint8_t> store;
  for (int i = 0; i < kProloguePageRecords; ++i) AddPositioned(store, 12, i, "p");
  const auto captions = store.size();
  for (int i = 0; i < kOpeningCaptions; ++i) AddPositioned(store, 95, 85, "cap");
  const auto credits = store.size();
  for (int i = 0; i < kCreditLines; ++i) AddCreditLine(store, "cl");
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
}  // namespace memory

/*
 * Parses length-prefixed text records from a byte span, checking bounds before each read. One
 * parser serves both a walk that notes where each group of records starts and a cursor reader that
 * hands out one record per call. Both go on from the offset the parser returns, so a record's
 * length byte decides where the next one begins.
 */
#include "memory/record_store.h"

namespace memory {
namespace {

constexpr std::size_t kPositionBytes = 4;  // x, y

// Steps over `count` records from `at`.
bool Skip(std::span<const std::uint8_t> store, std::size_t& at, int count, RecordLayout layout) {
  for (int i = 0; i < count; ++i) {
    const auto record = ReadRecord(store, at, layout);
    if (!record) return false;
    at = record->next;
  }
  return true;
}

}  // namespace

std::optional<TextRecordView> ReadRecord(std::span<const std::uint8_t> store, std::size_t at,
                                         RecordLayout layout) {
  TextRecordView record;
  if (layout == RecordLayout::Positioned) {
    if (at + kPositionBytes > store.size()) return std::nullopt;
    record.x = static_cast<std::uint16_t>(store[at] | (store[at + 1] << 8));
    record.y = static_cast<std::uint16_t>(store[at + 2] | (store[at + 3] << 8));
    at += kPositionBytes;
  }
  if (at >= store.size()) return std::nullopt;
  const std::size_t length = store[at];
  // A record may end exactly at the store's end, and a zero length gives an empty text. For a
  // positioned record at 10 with length 5, x is at 10, y at 12, the length at 14, the text at 15
  // to 19, and next is 20.
  if (at + 1 + length > store.size()) return std::nullopt;
  record.text = store.subspan(at + 1, length);
  record.next = at + 1 + length;
  return record;
}

TextRecordView NextRecord(DataArea& data, RecordLayout layout) {
  const auto record = ReadRecord(data.recordStore, data.textRecordCursor, layout);
  if (!record) {
    TextRecordView empty;
    empty.next = data.textRecordCursor;
    return empty;
  }
  data.textRecordCursor = static_cast<std::uint16_t>(record->next);
  return *record;
}

std::optional<RecordMarks> FindRecordMarks(std::span<const std::uint8_t> store) {
  // With this limit every offset, even the end mark just past the last record, fits in 16 bits, so
  // the narrowing in mark loses nothing.
  if (store.size() > kRecordStoreLimit) return std::nullopt;
  RecordMarks marks;
  std::size_t at = 0;
  auto mark = [&at](std::uint16_t& field) { field = static_cast<std::uint16_t>(at); };
  using enum RecordLayout;
  mark(marks.prologuePage);
  if (!Skip(store, at, kProloguePageRecords, Positioned)) return std::nullopt;
  mark(marks.openingCaptions);
  if (!Skip(store, at, kOpeningCaptions, Positioned)) return std::nullopt;
  mark(marks.creditLines);
  if (!Skip(store, at, kCreditLines, CreditLine)) return std::nullopt;
  mark(marks.closingCaptions);
  if (!Skip(store, at, kClosingCaptions, Positioned)) return std::nullopt;
  mark(marks.closingPage);
  if (!Skip(store, at, kClosingPageRecords, Positioned)) return std::nullopt;
  mark(marks.end);
  return marks;
}

}  // namespace memory

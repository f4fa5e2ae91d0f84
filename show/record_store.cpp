/*
 * Finds where each record group begins by hopping from length byte to length byte. One running
 * offset is shared by Skip and the marks, so the calls must follow the store's order; a record
 * that overruns the store yields no marks at all.
 */
#include "show/record_store.h"

namespace show {
namespace {

// Steps over `count` records; positioned records have a 4-byte position before the length.
bool Skip(std::span<const std::uint8_t> store, std::size_t& at, int count, bool positioned) {
  for (int i = 0; i < count; ++i) {
    const std::size_t lengthAt = at + (positioned ? 4 : 0);
    if (lengthAt >= store.size()) return false;
    // A positioned record at 0 with length 5 has its length byte at 4, so the next begins at 10.
    at = lengthAt + 1 + store[lengthAt];
    if (at > store.size()) return false;
  }
  return true;
}

}  // namespace

std::optional<RecordMarks> FindRecordMarks(std::span<const std::uint8_t> store) {
  // Marks are 16-bit, and the end mark can equal the store's size.
  if (store.size() > 65535) return std::nullopt;
  RecordMarks marks;
  std::size_t at = 0;
  auto mark = [&at](std::uint16_t& field) { field = static_cast<std::uint16_t>(at); };
  mark(marks.prologuePage);
  if (!Skip(store, at, kProloguePageRecords, true)) return std::nullopt;
  mark(marks.openingCaptions);
  if (!Skip(store, at, kOpeningCaptions, true)) return std::nullopt;
  mark(marks.creditLines);
  if (!Skip(store, at, kCreditLines, false)) return std::nullopt;
  mark(marks.closingCaptions);
  if (!Skip(store, at, kClosingCaptions, true)) return std::nullopt;
  mark(marks.closingPage);
  if (!Skip(store, at, kClosingPageRecords, true)) return std::nullopt;
  mark(marks.end);
  return marks;
}

}  // namespace show

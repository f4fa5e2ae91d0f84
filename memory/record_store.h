// The read-only store of positioned text records: its layout, where its groups begin, and the
// one reader of it that the pages, the captions and the credit lines share.
//
// In store order: ProloguePage (14 TextRecords), the two opening captions (CaptionRecords),
// the six credit lines (CreditLineRecords), the seven closing captions (CaptionRecords),
// ClosingPage (15 TextRecords). A TextRecord or CaptionRecord is x and y (16-bit
// little-endian), a length byte and that many characters; a CreditLineRecord is a length byte
// and its characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "memory/show_state.h"

namespace memory {

enum class RecordLayout : std::uint8_t {
  Positioned,  // TextRecord (x, y in text cells) or CaptionRecord (x, y in pixels)
  CreditLine,  // CreditLineRecord: no position
};

inline constexpr int kProloguePageRecords = 14;
inline constexpr int kOpeningCaptions = 2;
inline constexpr int kCreditLines = 6;
inline constexpr int kClosingCaptions = 7;
inline constexpr int kClosingPageRecords = 15;
inline constexpr std::size_t kRecordStoreLimit = 65535;  // the cursor is a 16-bit offset

struct TextRecordView {
  std::uint16_t x = 0;  // 0 for a credit line
  std::uint16_t y = 0;
  std::span<const std::uint8_t> text;  // `length` characters
  std::size_t next = 0;                // the store offset just past the record
};

// The record at offset `at`; nothing when it does not lie whole inside the store.
std::optional<TextRecordView> ReadRecord(std::span<const std::uint8_t> store, std::size_t at,
                                         RecordLayout layout);

// The record at textRecordCursor, with the cursor moved just past it. The cursor only steps
// through the records from the marks FindRecordMarks found, so it always finds one; were it
// not to, the record is empty and the cursor stays.
TextRecordView NextRecord(DataArea& data, RecordLayout layout);

struct RecordMarks {
  std::uint16_t prologuePage = 0;     // the first ProloguePage record
  std::uint16_t openingCaptions = 0;  // the first opening caption
  std::uint16_t creditLines = 0;      // the first credit line
  std::uint16_t closingCaptions = 0;  // the first closing caption
  std::uint16_t closingPage = 0;      // the first ClosingPage record
  std::uint16_t end = 0;              // just past the last record
};

// Walks the store; nothing when it does not hold the records above within its bytes, or when
// it is longer than a 16-bit cursor reaches.
std::optional<RecordMarks> FindRecordMarks(std::span<const std::uint8_t> store);

}  // namespace memory

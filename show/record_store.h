// The read-only store of positioned text records, and where its groups begin.
//
// In store order: ProloguePage (14 TextRecords), the two opening captions (CaptionRecords),
// the six credit lines (CreditLineRecords), the seven closing captions (CaptionRecords),
// ClosingPage (15 TextRecords). A TextRecord or CaptionRecord is x and y (16-bit
// little-endian), a length byte and that many characters; a CreditLineRecord is a length byte
// and its characters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace show {

inline constexpr int kProloguePageRecords = 14;
inline constexpr int kOpeningCaptions = 2;
inline constexpr int kCreditLines = 6;
inline constexpr int kClosingCaptions = 7;
inline constexpr int kClosingPageRecords = 15;

struct RecordMarks {
  std::uint16_t prologuePage = 0;     // the first ProloguePage record
  std::uint16_t openingCaptions = 0;  // the first opening caption
  std::uint16_t creditLines = 0;      // the first credit line
  std::uint16_t closingCaptions = 0;  // the first closing caption
  std::uint16_t closingPage = 0;      // the first ClosingPage record
  std::uint16_t end = 0;              // just past the last record
};

// Walks the store; nothing when it does not hold the records above within its bytes.
std::optional<RecordMarks> FindRecordMarks(std::span<const std::uint8_t> store);

}  // namespace show

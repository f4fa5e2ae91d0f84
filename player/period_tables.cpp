#include "player/period_tables.h"

namespace player {

namespace {

// Note k of row 0 for every period 0..856: the largest k whose period is not below p. Kept
// as note numbers (not byte offsets into a row).
constexpr std::array<std::uint8_t, kLastNotePeriod + 1> BuildNoteOfPeriod() {
  constexpr const auto& row0 = PeriodTable[0];
  std::array<std::uint8_t, kLastNotePeriod + 1> table{};
  for (int p = 0; p <= kLastNotePeriod; ++p) {
    int k = 0;
    while (k + 1 < kNotes && row0[k + 1] >= p) ++k;
    table[p] = static_cast<std::uint8_t>(k);
  }
  return table;
}

constexpr auto kNoteOfPeriod = BuildNoteOfPeriod();

}  // namespace

// The table covers 0..856. A longer period lies below the lowest note in pitch, so it is
// taken to note 0, the lowest (periods 857..907 come with the negative finetunes and after
// portamento down; longer ones only from malformed pattern data).
int NoteOfPeriod(std::uint16_t period) {
  return period <= kLastNotePeriod ? kNoteOfPeriod[period] : 0;
}

std::uint16_t MinPeriod(std::uint16_t finetune) {
  return PeriodTable[finetune][kNotes - 1];
}
std::uint16_t MaxPeriod(std::uint16_t finetune) {
  return PeriodTable[finetune][0];
}

}  // namespace player

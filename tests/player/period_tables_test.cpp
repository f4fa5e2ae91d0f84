/*
 * Checks the player's constant tables and the period-to-note lookup built on them, by boundary
 * periods, by the strict order within each finetune row, and by recomputing the vibrato table from
 * its formula.
 */
#include "player/period_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace player {
namespace {

TEST(PeriodTables, NoteOfPeriodGivesTheNoteAtOrJustBelowInPitch) {
  // Periods fall as notes rise, so one between two entries goes to the lower note: 114 lies
  // between 113 (note 35) and 120 (note 34) and gives 34.
  const std::pair<int, int> cases[] = {
      {0, 35},  {113, 35}, {114, 34}, {120, 34}, {121, 33}, {428, 12}, {429, 11},
      {808, 1}, {809, 0},  {856, 0},  {857, 0},  {907, 0},  {4095, 0},  // beyond the table: taken
                                                                        // to the lowest note
  };
  for (const auto& [period, note] : cases) {
    EXPECT_EQ(NoteOfPeriod(static_cast<std::uint16_t>(period)), note) << "period " << period;
  }
}

TEST(PeriodTables, EveryRowFallsFromItsLowestNoteAndKeepsItsStoredOddities) {
  for (int row = 0; row < kFinetunes; ++row) {
    for (int k = 1; k < kNotes; ++k) EXPECT_LT(PeriodTable[row][k], PeriodTable[row][k - 1]);
  }
  EXPECT_EQ(PeriodTable[8][10], 504);
  EXPECT_EQ(PeriodTable[13][17], 338);
  EXPECT_EQ(MinPeriod(0), 113);
  EXPECT_EQ(MaxPeriod(8), 907);
}

TEST(PeriodTables, VibratoSineIsHalfASineWaveOf255) {
  for (int i = 0; i < 32; ++i) {
    // Entry 0 is 0 and entry 16 is the peak, 255; rounding is to the nearest integer.
    EXPECT_EQ(VibratoSine[i], std::lround(255 * std::sin(M_PI * i / 32))) << i;
  }
}

}  // namespace
}  // namespace player

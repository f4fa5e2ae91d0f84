// The row engine and the effect commands, checked by the channel and song state tick by tick.
#include "player/row_engine.h"

#include <gtest/gtest.h>

#include "player/period_tables.h"
#include "tests/player/player_fixture.h"

namespace player {
namespace {

using enum TriggerState;

using test::ModuleBuilder;
using test::Rig;

// An eight-channel song of four orders (patterns 0..3) with two samples.
ModuleBuilder Song() {
  // Tests chain further Note and SetSample calls onto the returned temporary, which lives until
  // the end of the full statement, long enough for Play or Load to build the image from it.
  ModuleBuilder builder;
  // Four orders naming patterns 0 to 3 make Build lay out four patterns, so the sample data start
  // after pattern 3 even where a test leaves those patterns empty.
  builder.Orders({0, 1, 2, 3}, 4, 127);
  // The volumes 32 and 48 are the starting points of the volume tests. This sample keeps the
  // default loop length of 1, while sample 2 has a real loop that ends before its data do.
  builder.SetSample(1, {.words = 100, .volume = 32});
  builder.SetSample(2, {.words = 50, .volume = 48, .loopStart = 10, .loopLength = 20});
  return builder;
}

// Gives each test its own freshly constructed rig. The first Tick after loading plays the row tick
// of row 0. At the initial speed of 6, five later ticks follow and the seventh Tick is the row
// tick of row 1, which is why the tests step by 6 or 7.
class RowEngine : public ::testing::Test {
 protected:
  // Has to return void, because ASSERT_TRUE leaves the enclosing function with a plain return.
  void Play(const ModuleBuilder& builder) { ASSERT_TRUE(rig.Load(builder.Build())); }
  // The frequency of channel 0 on each of the next n ticks.
  std::vector<std::uint16_t> Frequencies(int n) {
    // Ticks before it reads, so the first value belongs to the tick after the current one. Tests
    // that want only the later ticks of a row run its row tick first.
    std::vector<std::uint16_t> out;
    for (int t = 0; t < n; ++t) {
      rig.Tick();
      out.push_back(ch().frequency);
    }
    return out;
  }
  // Looks the periods up in the player's own table, so expectations can be written as periods
  // while the comparison is made on frequencies.
  std::vector<std::uint16_t> Table(std::initializer_list<int> periods) {
    std::vector<std::uint16_t> out;
    for (int p : periods) out.push_back(rig.state.FrequencyTable[p]);
    return out;
  }
  ChannelState& ch(int n = 0) { return rig.channel(n); }

  Rig rig;
};

TEST_F(RowEngine, Arpeggio037PlaysNotePlusThreePlusSevenOnTheLaterTicks) {
  // Parameter 0x37 asks for 3 and 7 semitones above the note: 428 becomes 360 and 285. The tick
  // number modulo 3 picks the entry, so ticks 1 to 5 give 360, 285, 428, 360, 285.
  Play(Song().Note(0, 0, 0, 428, 1, 0x0, 0x37));
  rig.Tick();
  EXPECT_EQ(ch().arpeggioPeriods, (std::array<std::uint16_t, 3>{428, 360, 285}));
  EXPECT_EQ(ch().frequency, rig.state.FrequencyTable[428]);  // the row tick keeps the note
  EXPECT_EQ(Frequencies(5), Table({360, 285, 428, 360, 285}));
  // Arpeggio changes only the frequency; the period stays at the note, so a later slide would
  // start from 428.
  EXPECT_EQ(ch().period, 428);
}

TEST_F(RowEngine, TonePortamentoGlidesToTheTargetAndStays) {
  Play(Song().Note(0, 0, 0, 428, 1).Note(0, 1, 0, 320, 0, 0x3, 0x20));
  // Finishes row 0: its row tick and five later ticks.
  for (int t = 0; t < 6; ++t) rig.Tick();
  rig.Tick();  // row 1
  EXPECT_EQ(ch().targetPeriod, 320);
  // The row tick only records the target; the glide begins on the first later tick.
  EXPECT_EQ(ch().period, 428);
  EXPECT_EQ(ch().triggerState, TriggerNone);  // no restart
  std::vector<std::uint16_t> periods;
  for (int t = 0; t < 5; ++t) {
    rig.Tick();
    periods.push_back(ch().period);
  }
  // The parameter 0x20 is 32 periods a tick: 428, 396, 364, 332. The next step would give 300,
  // past the target, so the period is held at 320.
  EXPECT_EQ(periods, (std::vector<std::uint16_t>{396, 364, 332, 320, 320}));
  EXPECT_EQ(ch().frequency, rig.state.FrequencyTable[320]);
}

TEST_F(RowEngine, TonePortamentoUpwardFromNothingAndPastZero) {
  Play(Song()
           .Note(0, 0, 0, 320, 1)
           .Note(0, 0, 1, 120, 1)
           .Note(0, 1, 0, 428, 0, 0x3, 0x20)    // upward to the target
           .Note(0, 1, 1, 113, 0, 0x3, 0xFF)    // 120 - 255 would go below 0: the target
           .Note(0, 1, 2, 428, 1, 0x3, 0x80));  // a channel that has not played glides from 0
  // All of row 0 plus the row tick of row 1, which sets the targets before any glide step is
  // taken.
  for (int t = 0; t < 7; ++t) rig.Tick();
  EXPECT_EQ(ch(2).triggerState, TriggerSwitch);  // the sample is taken, no note starts
  EXPECT_EQ(ch(2).period, 0);
  std::vector<std::vector<int>> periods(3);
  for (int t = 0; t < 5; ++t) {
    rig.Tick();
    for (int n = 0; n < 3; ++n) periods[n].push_back(ch(n).period);
  }
  // Channel 0 climbs by 32 and would reach 448 on its fourth step; channel 2 climbs by 128 from 0
  // and would reach 512. Both are held at 428.
  EXPECT_EQ(periods[0], (std::vector<int>{352, 384, 416, 428, 428}));
  EXPECT_EQ(periods[1], (std::vector<int>{113, 113, 113, 113, 113}));
  EXPECT_EQ(periods[2], (std::vector<int>{128, 256, 384, 428, 428}));
  EXPECT_EQ(ch(2).frequency, rig.state.FrequencyTable[428]);
}

TEST_F(RowEngine, Vibrato484RisesThenFallsAroundThePeriod) {
  // F09 on channel 1 stretches the row to nine ticks, which leaves eight later ticks, one full
  // vibrato cycle at speed 8. A smaller period is a higher pitch, so the offsets -5, -7, -5, 0, 5,
  // 7, 5, 0 rise first and then fall.
  Play(Song().Note(0, 0, 0, 428, 1, 0x4, 0x84).Note(0, 0, 1, 0, 0, 0xF, 9));
  rig.Tick();
  EXPECT_EQ(Frequencies(8), Table({423, 421, 423, 428, 433, 435, 433, 428}));
  // The offsets are added to the frequency lookup only; the stored period remains the centre of
  // the swing.
  EXPECT_EQ(ch().period, 428);
}

TEST_F(RowEngine, VibratoMemoryAndTheRowWithoutEffectKeepingItsPitch) {
  Play(Song()
           .Note(0, 0, 0, 428, 1, 0x4, 0x84)
           .Note(0, 1, 0, 0, 0, 0x4, 0x00)
           .Note(0, 2, 0, 0, 0, 0x4, 0xA0)
           .Note(0, 3, 0, 0, 0, 0x0, 0x00));
  for (int t = 0; t < 7; ++t) rig.Tick();
  EXPECT_EQ(ch().effectParam, 0x84);  // 400 repeats speed and depth
  for (int t = 0; t < 6; ++t) rig.Tick();
  EXPECT_EQ(ch().effectParam, 0xA4);  // 4A0 changes only the speed
  // Stops on the last tick of row 2, where the vibrato has left the frequency off centre.
  for (int t = 0; t < 5; ++t) rig.Tick();
  const std::uint16_t left = ch().frequency;
  // Guards the next check: if the vibrato were just passing through its centre, a kept pitch and a
  // reset pitch would look the same.
  ASSERT_NE(left, rig.state.FrequencyTable[428]);
  EXPECT_EQ(Frequencies(6), std::vector<std::uint16_t>(6, left));  // row 3: 000 keeps it
}

TEST_F(RowEngine, RowCommandsSevenToFOtherThanCutAndDelayResetTheVibratoPitch) {
  struct Case {
    std::uint8_t effect, param;
    bool resets;
  };
  // The cut and the delay are set for tick 5, so neither has acted yet when the row tick is
  // checked.
  const Case cases[] = {{0x4, 0x00, false}, {0x6, 0x00, false}, {0x9, 0x00, true},
                        {0xC, 0x20, true},  {0xE, 0xC5, false}, {0xE, 0xD5, false},
                        {0xE, 0x05, true},  {0xF, 0x06, true}};
  ModuleBuilder builder = Song();
  for (int n = 0; n < 8; ++n) {
    // Every channel gets the same vibrato on row 0 and a different command on row 1, so a single
    // run compares all eight.
    builder.Note(0, 0, n, 428, 1, 0x4, 0x84).Note(0, 1, n, 0, 0, cases[n].effect, cases[n].param);
  }
  Play(builder);
  for (int t = 0; t < 6; ++t) rig.Tick();
  const std::uint16_t left = rig.state.FrequencyTable[433];  // the vibrato's fifth later tick
  ASSERT_EQ(ch().frequency, left);
  rig.Tick();  // row 1
  for (int n = 0; n < 8; ++n) {
    const std::uint16_t expected = cases[n].resets ? rig.state.FrequencyTable[428] : left;
    EXPECT_EQ(ch(n).frequency, expected) << std::hex << int(cases[n].effect) << int(cases[n].param);
  }
}

TEST_F(RowEngine, VolumeSlides) {
  struct Case {
    std::uint8_t effect, param;
    int perTick;
  };
  // For command A a non-zero high nibble wins: 0x23 slides up by 2 and the 3 is ignored. Commands
  // 5 and 6 apply both nibbles, 2 - 3 = -1 a tick.
  const Case cases[] = {{0xA, 0x23, +2}, {0x5, 0x23, -1}, {0x6, 0x23, -1}, {0xA, 0x05, -5}};
  for (const Case& c : cases) {
    // A new rig for each case starts the volume at sample 1's 32 again.
    Rig fresh;
    ASSERT_TRUE(fresh.Load(Song().Note(0, 0, 0, 428, 1, c.effect, c.param).Build()));
    fresh.Tick();
    // The row tick sets the volume but does not slide; the slide acts on the five later ticks.
    EXPECT_EQ(fresh.channel(0).volume, 32);
    for (int t = 1; t <= 5; ++t) {
      fresh.Tick();
      EXPECT_EQ(fresh.channel(0).volume, 32 + t * c.perTick) << int(c.effect) << " tick " << t;
    }
  }
}

TEST_F(RowEngine, VolumesAreLimitedTo63) {
  Play(Song()
           .SetSample(3, {.words = 10, .volume = 64})
           .Note(0, 0, 0, 428, 1, 0xC, 0x40)  // C40 -> 63
           .Note(0, 0, 1, 428, 3)             // default volume 64 -> 63
           .Note(0, 0, 2, 428, 1, 0xC, 0x30)
           .Note(0, 0, 3, 428, 1, 0xE, 0xAF)    // EAF: 32 + 15
           .Note(0, 0, 4, 428, 2, 0xE, 0xBF)    // EBF: 48 - 15
           .Note(0, 0, 5, 428, 1, 0xA, 0xF0));  // AF0 stops at 63
  // A whole row, so AF0 has time to pass the limit: 32, 47, 62, then 77, which is held at 63.
  for (int t = 0; t < 6; ++t) rig.Tick();
  EXPECT_EQ(ch(0).volume, 63);
  EXPECT_EQ(ch(1).volume, 63);
  EXPECT_EQ(ch(2).volume, 48);
  EXPECT_EQ(ch(3).volume, 47);
  EXPECT_EQ(ch(4).volume, 33);
  EXPECT_EQ(ch(5).volume, 63);
}

TEST_F(RowEngine, SpeedAndTempo) {
  Play(Song()
           .Note(0, 0, 0, 0, 0, 0xF, 0x00)
           .Note(0, 1, 0, 0, 0, 0xF, 0x03)
           .Note(0, 2, 0, 0, 0, 0xF, 0x20));
  const std::uint32_t rate50 = rig.state.tickIncrement;
  rig.Tick();
  EXPECT_EQ(rig.state.speed, 6);  // F00 changes nothing
  EXPECT_EQ(rig.state.tickIncrement, rate50);
  // Reaches the row tick of row 1. F03 applies to that same row, so row 2 starts only three ticks
  // later.
  for (int t = 0; t < 6; ++t) rig.Tick();
  EXPECT_EQ(rig.state.speed, 3);  // F03
  EXPECT_EQ(rig.state.ticksLeft, 3);
  for (int t = 0; t < 3; ++t) rig.Tick();
  // patternRow names the next row to play, so it reads 3 while row 2 sounds.
  EXPECT_EQ(rig.state.patternRow, 3);
  // The increment is 16.16 fixed point: 12 × 65536 / 1000 = 786.432, and the fraction .432 × 65536
  // is cut to 28311.
  EXPECT_EQ(rig.state.tickIncrement, (786u << 16) | 28311);  // F20: 12 ticks a second
}

TEST_F(RowEngine, SampleOffsetStopsAtTheLastByte) {
  Play(Song()
           .SetSample(3, {.words = 2})          // no data
           .Note(0, 0, 0, 428, 1, 0x9, 0x01)    // 256 of 400
           .Note(0, 0, 1, 428, 1, 0x9, 0x02)    // 512 is past 400
           .Note(0, 0, 2, 428, 2, 0x9, 0x01)    // sample 2 ends with its loop at 60
           .Note(0, 0, 3, 428, 3, 0x9, 0x05));  // empty sample: offset 0
  rig.Tick();
  // Offsets and lengths count two positions for each source byte, so the 100 words of sample 1 are
  // 400 positions and parameter 1 is position 256.
  EXPECT_EQ(ch(0).sampleOffset, 256);
  EXPECT_EQ(ch(1).sampleOffset, 399);
  // The length runs to the end of the loop, not to the record's 50 words: loop start 10 words and
  // loop length 20 words are 20 + 40 bytes, doubled to 120. The last valid offset is therefore
  // 119.
  EXPECT_EQ(ch(2).sampleLength, 2 * (20 + 40));
  EXPECT_EQ(ch(2).sampleOffset, 119);
  EXPECT_EQ(ch(3).sampleOffset, 0);
}

TEST_F(RowEngine, JumpAndBreakChooseTheNextOrderAndRow) {
  Play(Song().Note(0, 0, 0, 0, 0, 0xB, 0x02).Note(2, 0, 3, 0, 0, 0xD, 0x15));
  rig.Tick();
  // The jump sets the row to 64, the value that also marks a finished pattern, so the next row
  // tick starts the order now in songPosition. The current row still plays out its ticks.
  EXPECT_EQ(rig.state.patternRow, 64);
  EXPECT_EQ(rig.state.songPosition, 2);
  for (int t = 0; t < 6; ++t) rig.Tick();
  // Starting a pattern raises songPosition past the order it has just read, so it reads 3 while
  // order 2 plays.
  EXPECT_EQ(rig.state.songPosition, 3);  // order 2
  EXPECT_EQ(rig.state.patternRow, 64);   // D15 on its row 0
  EXPECT_EQ(rig.state.breakRow, 15);
  for (int t = 0; t < 6; ++t) rig.Tick();
  EXPECT_EQ(rig.state.songPosition, 4);  // order 3, from row 15
  EXPECT_EQ(rig.state.patternRow, 16);
  // The break row is used up by the pattern start, so the next pattern begins at row 0 again
  // unless another break sets it.
  EXPECT_EQ(rig.state.breakRow, 0);
  // A pattern takes 64 rows of 8 channels × 4 bytes = 2048 bytes and a row 32, so this is pattern
  // 3 at row 16, the next one to be read.
  EXPECT_EQ(rig.state.patternPointer, 3u * 2048 + 16 * 32);
}

TEST_F(RowEngine, BreakParametersAreDecimalDigitsWithRowsPastTheEndStartingAtRowZero) {
  // The expected rows fit a parameter first capped at 0x63 and then read as high digit × 10 + low
  // digit. So 0x64 and 0xFF both give 63, while 0x5E passes the cap, gives 50 + 14 = 64 and falls
  // back to row 0.
  const std::pair<std::uint8_t, int> cases[] = {{0x15, 15}, {0x40, 40}, {0x63, 63}, {0x64, 63},
                                                {0xFF, 63}, {0x5E, 0},  {0x5F, 0}};
  for (const auto& [param, row] : cases) {
    Rig fresh;
    ASSERT_TRUE(fresh.Load(Song().Note(0, 0, 0, 0, 0, 0xD, param).Build()));
    for (int t = 0; t < 7; ++t) fresh.Tick();
    // The row tick of the new pattern has already played the break row, hence one more.
    EXPECT_EQ(fresh.state.patternRow, row + 1) << std::hex << int(param);
    EXPECT_EQ(fresh.state.songPosition, 2);
  }
}

TEST_F(RowEngine, JumpAndBreakInOneRow) {
  // The break stands on the lower channel and the jump on the higher one; the jump chooses order 3
  // without discarding the break row 32.
  Play(Song().Note(0, 0, 0, 0, 0, 0xD, 0x32).Note(0, 0, 1, 0, 0, 0xB, 0x03));
  for (int t = 0; t < 7; ++t) rig.Tick();
  EXPECT_EQ(rig.state.songPosition, 4);
  EXPECT_EQ(rig.state.patternRow, 33);
}

TEST_F(RowEngine, SongWrapsAtItsLengthToTheRestartOrZero) {
  struct Case {
    std::uint8_t restart, jump;
    int position;  // songPosition after the pattern start that follows the jump
  };
  // Order 0 (pattern 0) breaks at once; order 1 (pattern 1) jumps to an entry past the song.
  const Case cases[] = {{119, 2, 120}, {120, 2, 1}, {127, 2, 1}, {5, 2, 6}, {5, 200, 6}};
  for (const Case& c : cases) {
    ModuleBuilder builder = Song();
    // Fills the whole table of 128 orders, so that restart positions 5 and 119, beyond the song
    // length, still name a pattern that exists.
    std::vector<std::uint8_t> orders(128, 0);
    orders[1] = 1;
    builder.Orders(orders, 2, c.restart).Note(0, 0, 0, 0, 0, 0xD, 0x00);
    builder.Note(1, 0, 0, 0, 0, 0xB, c.jump);
    Rig fresh;
    ASSERT_TRUE(fresh.Load(builder.Build()));
    for (int t = 0; t < 7; ++t) fresh.Tick();
    // The jump target is stored as given, even 200; it is compared with the song length only at
    // the next pattern start.
    EXPECT_EQ(fresh.state.songPosition, c.jump);
    for (int t = 0; t < 6; ++t) fresh.Tick();
    EXPECT_EQ(fresh.state.songPosition, c.position) << int(c.restart) << " " << int(c.jump);
  }
}

TEST_F(RowEngine, SongOfOnePatternPlaysOnFromTheRestartAfterItsLastRow) {
  // Speed 1 makes every tick a row tick, so 128 ticks play the 64 rows of both patterns.
  Play(Song().Orders({0, 1}, 2, 1).Note(0, 0, 0, 0, 0, 0xF, 1).Note(1, 0, 0, 0, 0, 0xF, 1));
  for (int t = 0; t < 128; ++t) rig.Tick();
  // After the last row the position is still 2, equal to the length; the wrap waits for the next
  // row tick.
  EXPECT_EQ(rig.state.songPosition, 2);
  EXPECT_EQ(rig.state.patternRow, 64);
  rig.Tick();
  EXPECT_EQ(rig.state.songPosition, 2);  // 2 >= length: restart at 1, then raised
  EXPECT_EQ(rig.state.patternRow, 1);
  EXPECT_EQ(rig.state.patternPointer, 2048u + 32);
}

TEST_F(RowEngine, NotesAndSamplesSetTheTrigger) {
  Play(Song()
           .Note(0, 0, 0, 428, 1)             // note and sample: start
           .Note(0, 0, 1, 0, 2)               // sample without note: switch
           .Note(0, 0, 2, 428, 2, 0x3, 0x10)  // tone portamento: switch, no start
           .Note(0, 1, 0, 428, 0)             // note without sample: start, volume kept
           .Note(0, 1, 1, 0, 2, 0xC, 0x10));
  rig.Tick();
  EXPECT_EQ(ch(0).triggerState, TriggerStart);
  EXPECT_EQ(ch(0).frequency, rig.state.FrequencyTable[428]);
  EXPECT_EQ(ch(1).triggerState, TriggerSwitch);
  // A sample number without a note still loads that sample's default volume.
  EXPECT_EQ(ch(1).volume, 48);
  EXPECT_EQ(ch(1).voiceMode, VoiceMode::Loop);
  EXPECT_EQ(ch(2).triggerState, TriggerSwitch);
  EXPECT_EQ(ch(2).period, 0);
  EXPECT_EQ(ch(2).targetPeriod, 428);
  for (int t = 0; t < 6; ++t) rig.Tick();
  EXPECT_EQ(ch(0).triggerState, TriggerStart);
  EXPECT_EQ(ch(0).sampleNumber, 1);
  // previousSample takes the old sample number only when a row names a sample. Channel 0 named one
  // once, when the old number was 0; channel 1 named sample 2 twice.
  EXPECT_EQ(ch(0).previousSample, 0);  // unchanged by a note without sample
  EXPECT_EQ(ch(1).sampleNumber, 2);
  EXPECT_EQ(ch(1).previousSample, 2);  // the same sample again
}

TEST_F(RowEngine, SampleNumbersPastTheModulesSamplesAreIgnored) {
  // 0x25 is 37 and 0xF3 is 243, both past the 31 samples of this form; Build can store them
  // because it splits the number into two nibbles.
  Play(Song().Note(0, 0, 0, 428, 1).Note(0, 1, 0, 0, 0x25).Note(0, 2, 0, 0, 0xF3, 0xC, 0x10));
  for (int t = 0; t < 7; ++t) rig.Tick();
  EXPECT_EQ(ch().sampleNumber, 1);
  EXPECT_EQ(ch().volume, 32);
  EXPECT_EQ(ch().triggerState, TriggerNone);
  for (int t = 0; t < 6; ++t) rig.Tick();
  EXPECT_EQ(ch().volume, 16);  // the row's command still acts

  // A signature that is not recognised gives the form with 15 samples and 4 channels, so sample 16
  // is the first number out of range.
  ModuleBuilder fifteen("none");
  fifteen.SetSample(1, {.words = 10, .volume = 20}).Note(0, 0, 0, 428, 16);
  Rig rig15;
  ASSERT_TRUE(rig15.Load(fifteen.Build()));
  rig15.Tick();
  EXPECT_EQ(rig15.channel(0).sampleNumber, 0);
  EXPECT_EQ(rig15.channel(0).triggerState, TriggerStart);  // the note still plays
}

TEST_F(RowEngine, FinetuneTakesTheRecordsLowNibbleAndMovesTheNote) {
  Play(Song()
           .SetSample(3, {.words = 10, .finetune = 0x1E})
           .SetSample(4, {.words = 10, .finetune = 8})
           .Note(0, 0, 0, 428, 3)
           .Note(0, 0, 1, 430, 4)    // between notes: the lower one, 453's note 11
           .Note(0, 0, 2, 900, 4));  // beyond the table: note 0
  rig.Tick();
  // 0x1E keeps only its low nibble, 14. That finetune lowers the note slightly, from period 428 to
  // 434.
  EXPECT_EQ(ch(0).finetune, 14);
  EXPECT_EQ(ch(0).period, 434);
  EXPECT_EQ(ch(1).period, PeriodTable[8][11]);
  EXPECT_EQ(ch(2).period, 907);
}

TEST_F(RowEngine, FinePortamentoIsHeardFromTheNextPitchChange) {
  Play(Song()
           .Note(0, 0, 0, 428, 1, 0xE, 0x15)
           .Note(0, 0, 1, 0, 0, 0xE, 0x15)    // no note: period 0 stays 0
           .Note(0, 0, 2, 120, 1, 0xE, 0x1F)  // at least minPeriod 113
           .Note(0, 0, 3, 856, 1, 0xE, 0x2F)  // at most maxPeriod 856
           .Note(0, 1, 0, 0, 0, 0xF, 0x06));
  // On this row tick E15 lowers the period by 5 to 423, but the frequency was already set from 428
  // and stays. On channels 2 and 3, 120 - 15 and 856 + 15 are held at 113 and 856.
  rig.Tick();
  EXPECT_EQ(ch(0).period, 423);
  EXPECT_EQ(ch(0).frequency, rig.state.FrequencyTable[428]);
  EXPECT_EQ(ch(1).period, 0);
  EXPECT_EQ(ch(2).period, 113);
  EXPECT_EQ(ch(3).period, 856);
  // F06 on row 1 leaves the speed as it was but sets the frequency from the period again, which
  // makes the slide audible.
  for (int t = 0; t < 6; ++t) rig.Tick();
  EXPECT_EQ(ch(0).frequency, rig.state.FrequencyTable[423]);
}

TEST_F(RowEngine, DelayCutAndRetriggerActOnTheirTick) {
  Play(Song()
           .Note(0, 0, 0, 428, 1, 0xE, 0xD2)    // delayed to tick 2
           .Note(0, 0, 1, 428, 1, 0xE, 0xD0)    // ED0: at once
           .Note(0, 0, 2, 428, 1, 0xE, 0xC3)    // cut on tick 3
           .Note(0, 0, 3, 428, 1, 0xE, 0x92));  // retrigger every 2 ticks
  // Ticks count from 0 at the row tick, so this call is tick 0 and the delayed note first acts on
  // the third call.
  rig.Tick();
  EXPECT_EQ(ch(0).triggerState, TriggerNone);
  // A delayed note leaves the period untouched as well, so whatever the channel held goes on until
  // the delay ends.
  EXPECT_EQ(ch(0).period, 0);
  EXPECT_EQ(ch(1).triggerState, TriggerStart);
  EXPECT_EQ(ch(1).period, 428);
  rig.Tick();
  EXPECT_EQ(ch(0).triggerState, TriggerNone);
  EXPECT_EQ(ch(3).triggerState, TriggerNone);
  rig.Tick();
  EXPECT_EQ(ch(0).triggerState, TriggerStart);
  EXPECT_EQ(ch(0).period, 428);
  EXPECT_EQ(ch(0).frequency, rig.state.FrequencyTable[428]);
  EXPECT_EQ(ch(3).triggerState, TriggerStart);
  // The retrigger sets its counter back to 0, which brings the next start two ticks later, on tick
  // 4.
  EXPECT_EQ(ch(3).ticksSinceRow, 0);
  rig.Tick();
  // The cut clears the period and the frequency.
  EXPECT_EQ(ch(2).period, 0);
  EXPECT_EQ(ch(2).frequency, 0);
  EXPECT_EQ(ch(3).triggerState, TriggerNone);
  rig.Tick();
  EXPECT_EQ(ch(3).triggerState, TriggerStart);
}

TEST_F(RowEngine, PortamentoSlidesStopAtThePeriodLimits) {
  Play(Song()
           .Note(0, 0, 0, 120, 1, 0x1, 0x04)
           .Note(0, 0, 1, 808, 1, 0x2, 0x20)
           .Note(0, 0, 2, 0, 0, 0x1, 0x10));  // never played: up to minPeriod
  std::vector<int> up, down;
  for (int t = 0; t < 6; ++t) {
    rig.Tick();
    up.push_back(ch(0).period);
    down.push_back(ch(1).period);
  }
  // Steps of 4 give 120, 116, then 112, which is held at 113. Downward, 808 and 840 are followed
  // by 872, held at 856.
  EXPECT_EQ(up, (std::vector<int>{120, 116, 113, 113, 113, 113}));
  EXPECT_EQ(down, (std::vector<int>{808, 840, 856, 856, 856, 856}));
  EXPECT_EQ(ch(2).period, 113);
}

TEST_F(RowEngine, VibratoOnAChannelWithoutPeriodWrapsBelowZeroToTheLowestNote) {
  // 16-bit period arithmetic: 0 - 5 wraps to 65531, which the limits take to maxPeriod.
  Play(Song().Note(0, 0, 0, 0, 0, 0x4, 0x84));
  // The row tick applies no vibrato; the first offset, 5, comes on the tick after it.
  rig.Tick();
  EXPECT_EQ(Frequencies(1), Table({856}));
}

TEST(VolumeIndex, ScalesTheChannelVolumeByTheChannelCount) {
  PlayerState state;
  // The index is scale × volume / 64, rounded to nearest: 32 × 63 / 64 = 31.5 gives 32, and 48 ×
  // 63 / 64 = 47.25 gives 47. A scale of 64 leaves the volume unchanged.
  const std::tuple<int, int, int> cases[] = {{32, 40, 20}, {32, 63, 32}, {64, 40, 40},
                                             {64, 63, 63}, {48, 63, 47}, {32, 0, 0}};
  for (const auto& [scale, volume, index] : cases) {
    state.volumeScale = static_cast<std::uint16_t>(scale);
    EXPECT_EQ(VolumeIndex(state, static_cast<std::uint16_t>(volume)), index)
        << scale << " " << volume;
  }
}

}  // namespace
}  // namespace player

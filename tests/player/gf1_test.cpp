// The player's interface to the card, checked at the ports: what it writes and reads, in order.
#include "player/gf1.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/port_bus.h"
#include "tests/player/player_fixture.h"

namespace player {
namespace {

using Kind = platform::PortAccess::Kind;
using test::Trace;

// Each test calls player functions on a card with nothing behind its bus, then compares the
// recorder's list with a Trace built by hand. The lists are compared as sequences, so swapping two
// register writes in the player fails a test even if the final register contents are the same.
class Gf1Test : public ::testing::Test {
 protected:
  Gf1Test() { bus.SetRecorder(&recorder); }

  platform::PortBus bus;  // nothing attached: reads give FFh
  platform::PortRecorder recorder;
  // Declared after the bus because members are constructed in declaration order and the card is
  // built on the bus.
  Gf1 card{bus, 0x220};
};

TEST_F(Gf1Test, InitSynthResetsStopsAllVoicesAndSetsUpTheActiveOnes) {
  PlayerState state;
  InitSynth(state, card);

  Trace expected;
  expected.Write8(0x4C, 0).Settle().Write8(0x4C, 1).Settle();
  expected.Write8(0x41, 0).Write8(0x45, 0).Write8(0x49, 0).Write8(0x0E, 0xD3);
  expected.Add(Kind::In8, 0x226, 0xFF).Read8(0x41).Read8(0x49).Read8(0x8F);
  // The 32 voices are stopped from 31 down to 0, while the 20 active ones further down are set up
  // from 0 upwards; both directions are part of the expected trace.
  for (int v = 31; v >= 0; --v) expected.Select(v).Write8(0x00, 3).Write8(0x0D, 3);
  expected.Read8(0x41).Read8(0x49).Read8(0x8F).Write8(0x4C, 7);
  for (int v = 0; v < 20; ++v) expected.Select(v).Write8(0x06, 0x3F).Write16(0x09, 0x4E20);
  EXPECT_EQ(recorder.accesses, expected.accesses);
}

TEST_F(Gf1Test, FrequencyTableAtItsEdgesAndOctaves) {
  PlayerState state;
  InitSynth(state, card);
  // Periods below 108 give 0. From there period times value stays near 118,100 (108 × 1094 =
  // 118,152, 428 × 276 = 118,128), so doubling the period from 214 to 428 to 856 halves the value
  // from 552 to 276 to 138.
  const std::map<int, std::uint16_t> cases = {{0, 0},     {107, 0},   {108, 1094}, {113, 1045},
                                              {214, 552}, {428, 276}, {856, 138},  {907, 130}};
  for (const auto& [period, value] : cases) {
    EXPECT_EQ(state.FrequencyTable[period], value) << "period " << period;
  }
}

TEST_F(Gf1Test, RampVolumeWithEqualValuesRampsDownBetweenEqualLimits) {
  // Equal values take the downward branch: 40h is the direction bit in the last write, and only a
  // strictly higher target leaves it out.
  RampVolume(card, 0xC3F0, 0xC3F0);
  Trace expected;
  expected.Write8(0x0D, 3).Write16(0x07, 0xC3F0).Write16(0x08, 0xC3F0).Write8(0x0D, 0x40);
  EXPECT_EQ(recorder.accesses, expected.accesses);
}

TEST_F(Gf1Test, RampVolumeOrdersTheLimitsAndPicksTheDirection) {
  // The lower value goes to register 07h and the higher to 08h whichever way the ramp runs, so the
  // two traces differ only in their last write.
  RampVolume(card, 0x4E20, 0xD1A0);  // up
  RampVolume(card, 0xD1A0, 0x4E20);  // down
  Trace expected;
  expected.Write8(0x0D, 3).Write16(0x07, 0x4E20).Write16(0x08, 0xD1A0).Write8(0x0D, 0x00);
  expected.Write8(0x0D, 3).Write16(0x07, 0x4E20).Write16(0x08, 0xD1A0).Write8(0x0D, 0x40);
  EXPECT_EQ(recorder.accesses, expected.accesses);
}

TEST_F(Gf1Test, AddressPairHoldsTheHalvedByteAddress) {
  // The pair is the byte address times 256, split into two words: ABCDEFh becomes ABCDh and EF00h.
  // With nine fraction bits that equals half the address, so the lowest address bit lands in the
  // top fraction bit.
  EXPECT_EQ(Gf1Address(1), (Gf1Pair{0x0000, 0x0100}));
  EXPECT_EQ(Gf1Address(0x10001), (Gf1Pair{0x0100, 0x0100}));
  EXPECT_EQ(Gf1Address(0xABCDEF), (Gf1Pair{0xABCD, 0xEF00}));

  SetPosition(card, 0x10001);
  SetLoopStart(card, 0x20);
  SetEnd(card, 0x1FF);
  Trace expected;
  expected.Write16(0x0A, 0x0100).Write16(0x0B, 0x0100);
  expected.Write16(0x02, 0x0000).Write16(0x03, 0x2000);
  expected.Write16(0x04, 0x0001).Write16(0x05, 0xFF00);
  EXPECT_EQ(recorder.accesses, expected.accesses);
}

TEST_F(Gf1Test, PokeByteAddressesEveryByte) {
  Gf1PokeByte(card, 0x0A1234, 0x5C);
  Trace expected;
  // The low 16 address bits go to 43h and the bits above them to 44h. Both must be written before
  // the byte goes out at base + 107h, since that write uses the address set up so far.
  expected.Write16(0x43, 0x1234).Write8(0x44, 0x0A).Add(Kind::Out8, 0x327, 0x5C);
  EXPECT_EQ(recorder.accesses, expected.accesses);
}

TEST_F(Gf1Test, SetVolumeStopsTheRampFirst) {
  SetVolume(card, 0xD1A0);
  Trace expected;
  expected.Write8(0x0D, 3).Write16(0x09, 0xD1A0);
  EXPECT_EQ(recorder.accesses, expected.accesses);
}

TEST_F(Gf1Test, PanningPerChannelCountAndSilencingTheActiveVoices) {
  PlayerState state;
  state.channelCount = 8;
  SetPanning(state, card);
  SilenceVoices(card);
  Trace expected;
  for (int n = 0; n < 8; ++n) expected.Select(n).Write8(0x0C, n % 2 == 0 ? 7 : 8);
  // Silencing covers the 20 active voices whatever channelCount is, here 8, and counts down as
  // InitSynth does.
  for (int v = 19; v >= 0; --v) expected.Select(v).Write8(0x00, 3).Write8(0x0D, 3);
  EXPECT_EQ(recorder.accesses, expected.accesses);

  const std::vector<int> four = {6, 9, 9, 6}, six = {6, 6, 9, 9, 9, 6};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(PanTable(4, n), four[n]);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(PanTable(6, n), six[n]);
}

// Answers the position read-back registers with fixed words.
class PositionIo final : public platform::Io {
 public:
  std::uint8_t In8(std::uint16_t) override { return 0; }
  void Out8(std::uint16_t port, std::uint8_t value) override {
    // Only the register number is remembered, so a word read answers for the register selected
    // last.
    if (port == 0x323) reg_ = value;
  }
  std::uint16_t In16(std::uint16_t port) override {
    if (port != 0x324) return 0;
    // Registers other than the two position words read as 0, so selecting a wrong one shows up in
    // the combined result.
    return reg_ == 0x8A ? high : reg_ == 0x8B ? low : 0;
  }
  void Out16(std::uint16_t, std::uint16_t) override {}
  std::uint16_t high = 0, low = 0;

 private:
  std::uint8_t reg_ = 0;
};

TEST(Gf1ReadPosition, CombinesTheHalvedAddressFromBothWords) {
  PositionIo io;
  const Gf1 card{io, 0x220};
  io.high = 0x0123;         // address bits 19..7 of the 16-bit sample index
  io.low = 0x4A00 | 0x1FF;  // bits 6..0 in 15..9, fraction below
  // 0123h shifted left by 7 is 9180h, and 4BFFh shifted right by 9 is 25h; together they make
  // 91A5h, with the nine fraction bits gone.
  EXPECT_EQ(ReadPosition(card), 0x91A5);
  io.high = 0x1FFF;  // bits above the 16 kept are dropped
  io.low = 0xFE00;
  EXPECT_EQ(ReadPosition(card), 0xFFFF);
}

}  // namespace
}  // namespace player

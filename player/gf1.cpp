/*
 * Drives the card's GF1 through a bus of select-then-access ports and builds the tables that turn
 * module periods and volumes into register values. The chip holds one selected voice and one
 * selected register, which the routines here share. A voice-level call therefore acts on whichever
 * voice Gf1SelectVoice chose last, and each register access selects its register again. InitSynth
 * comes first, because it fills FrequencyTable and sets the ramp rate that RampVolume relies on
 * without writing it.
 */
#include "player/gf1.h"

namespace player {

// The values rise with every entry, so comparing two entries also tells which is louder. The index
// is not checked and must stay within 0..63.
const std::array<std::uint16_t, 64> VolumeCurve = {
    0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280, 0xB4A0,  //
    0xB700, 0xB930, 0xBB50, 0xBD90, 0xBFB0, 0xC0D0, 0xC1E0, 0xC300,  //
    0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0, 0xC9E0, 0xCAF0,  //
    0xCBC0, 0xCCE0, 0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0, 0xD150,  //
    0xD1A0, 0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480, 0xD4E0,  //
    0xD550, 0xD5C0, 0xD630, 0xD6A0, 0xD720, 0xD790, 0xD810, 0xD890,  //
    0xD900, 0xD990, 0xD9D0, 0xDA50, 0xDAD0, 0xDB20, 0xDBB0, 0xDBF0,  //
    0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30, 0xDF80,  //
};

// A count other than 6 or 8 uses the four-channel row, and channel must be below that row's
// length.
std::uint8_t PanTable(int channelCount, int channel) {
  static constexpr std::array<std::uint8_t, 4> kFour = {6, 9, 9, 6};
  static constexpr std::array<std::uint8_t, 6> kSix = {6, 6, 9, 9, 9, 6};
  static constexpr std::array<std::uint8_t, 8> kEight = {7, 8, 7, 8, 7, 8, 7, 8};
  switch (channelCount) {
    case 6: return kSix[channel];
    case 8: return kEight[channel];
    default: return kFour[channel];
  }
}

// ---- Port-level operations ----------------------------------------------------------------

void Gf1SelectVoice(const Gf1& card, std::uint8_t voice) {
  card.io.Out8(card.Port(kVoiceSelectPort), voice);
}

// Eight-bit registers take their data through the high data port, 16-bit ones through a word write
// at the low port.
void Gf1Write8(const Gf1& card, std::uint8_t reg, std::uint8_t value) {
  card.io.Out8(card.Port(kRegisterSelectPort), reg);
  card.io.Out8(card.Port(kDataHighPort), value);
}

void Gf1Write16(const Gf1& card, std::uint8_t reg, std::uint16_t value) {
  card.io.Out8(card.Port(kRegisterSelectPort), reg);
  card.io.Out16(card.Port(kDataLowPort), value);
}

std::uint8_t Gf1Read8(const Gf1& card, std::uint8_t reg) {
  card.io.Out8(card.Port(kRegisterSelectPort), reg);
  return card.io.In8(card.Port(kDataHighPort));
}

std::uint16_t Gf1Read16(const Gf1& card, std::uint8_t reg) {
  card.io.Out8(card.Port(kRegisterSelectPort), reg);
  return card.io.In16(card.Port(kDataLowPort));
}

void Gf1Settle(const Gf1& card) {
  for (int i = 0; i < 6; ++i) card.io.In8(card.Port(kMixControlPort));
}

// The address must be complete before the data byte goes out: 012345h is sent as 2345h, then 01h.
// The selected voice is not changed.
void Gf1PokeByte(const Gf1& card, std::uint32_t address, std::uint8_t value) {
  Gf1Write16(card, gf1reg::kMemoryAddressLow, static_cast<std::uint16_t>(address & 0xFFFF));
  Gf1Write8(card, gf1reg::kMemoryAddressHigh, static_cast<std::uint8_t>(address >> 16));
  card.io.Out8(card.Port(kMemoryDataPort), value);
}

// Address 12345h gives high 0123h and low 4500h.
Gf1Pair Gf1Address(std::uint32_t address) {
  return {static_cast<std::uint16_t>(address >> 8),
          static_cast<std::uint16_t>((address & 0xFF) << 8)};
}

// ---- Voice-level operations ---------------------------------------------------------------

namespace {

void WritePair(const Gf1& card, std::uint8_t highReg, std::uint8_t lowReg, std::uint32_t address) {
  const Gf1Pair pair = Gf1Address(address);
  Gf1Write16(card, highReg, pair.high);
  Gf1Write16(card, lowReg, pair.low);
}

}  // namespace

void SetPosition(const Gf1& card, std::uint32_t address) {
  WritePair(card, gf1reg::kPositionHigh, gf1reg::kPositionLow, address);
}

void SetLoopStart(const Gf1& card, std::uint32_t address) {
  WritePair(card, gf1reg::kLoopStartHigh, gf1reg::kLoopStartLow, address);
}

void SetEnd(const Gf1& card, std::uint32_t address) {
  WritePair(card, gf1reg::kEndHigh, gf1reg::kEndLow, address);
}

std::uint16_t ReadPosition(const Gf1& card) {
  const std::uint16_t high = Gf1Read16(card, gf1reg::kReadPositionHigh);
  const std::uint16_t low = Gf1Read16(card, gf1reg::kReadPositionLow);
  // Undoes the Gf1Address split, less the lowest address bit: 0123h and 4500h give 9180h | 22h =
  // 91A2h, half of 12345h. Higher bits are cut off by the cast.
  return static_cast<std::uint16_t>((high << 7) | ((low >> 9) & 0x7F));
}

void SetVolume(const Gf1& card, std::uint16_t volume) {
  // A ramp still running would go on moving the volume after the write below.
  Gf1Write8(card, gf1reg::kRampControl, kRampStop);
  Gf1Write16(card, gf1reg::kVolume, volume);
}

// Ramps from the voice's present volume toward `to`. Equal values make a downward ramp
// between equal limits, which stops at once.
void RampVolume(const Gf1& card, std::uint16_t from, std::uint16_t to) {
  Gf1Write8(card, gf1reg::kRampControl, kRampStop);
  // The start register takes the lower limit and the end register the upper, whichever way the
  // ramp runs; only the control value carries the direction. From DFh to 4Eh writes 4Eh, DFh, then
  // ramp down. Both arguments must fit in 8 bits, since Gf1Write8 takes a byte.
  const bool down = from >= to;
  Gf1Write16(card, gf1reg::kRampStart, down ? to : from);
  Gf1Write16(card, gf1reg::kRampEnd, down ? from : to);
  Gf1Write8(card, gf1reg::kRampControl, down ? kRampDown : kRampUp);
}

// ---- Routines -----------------------------------------------------------------------------

// floor(3579364 / p) × 100 / 3030, rounded half up.
std::uint16_t FrequencyOfPeriod(int period) {
  // This also keeps period 0, a cut note, out of the division. Period 428 gives 8363, then 836300
  // / 3030 = 276 with 20 left over, so 276.
  if (period < 108) return 0;
  const std::uint32_t scaled = (3579364u / static_cast<std::uint32_t>(period)) * 100u;
  const std::uint32_t quotient = scaled / 3030u;
  return static_cast<std::uint16_t>(quotient + (scaled % 3030u >= 1515u ? 1u : 0u));
}

// Indexed by the period itself, with kLastPeriod included, so the effect commands look a frequency
// up without dividing.
void BuildFrequencyTable(FrequencyTableType& table) {
  for (int p = 0; p <= kLastPeriod; ++p) table[p] = FrequencyOfPeriod(p);
}

namespace {

// Runs from first down to voice 0, which stays selected afterwards. Wave and volume ramp are
// halted separately, as each has its own control register.
void StopVoices(const Gf1& card, int first) {
  for (int v = first; v >= 0; --v) {
    Gf1SelectVoice(card, static_cast<std::uint8_t>(v));
    Gf1Write8(card, gf1reg::kVoiceControl, kVoiceStop);
    Gf1Write8(card, gf1reg::kRampControl, kRampStop);
  }
}

// On the GF1 these reads acknowledge pending interrupts, so the calls matter although the values
// are dropped.
void DiscardStatusReads(const Gf1& card) {
  Gf1Read8(card, gf1reg::kDmaControl);
  Gf1Read8(card, gf1reg::kSamplingControl);
  Gf1Read8(card, gf1reg::kReadInterruptSource);
}

}  // namespace

void InitSynth(PlayerState& state, const Gf1& card) {
  BuildFrequencyTable(state.FrequencyTable);
  // The chip needs time after each edge of the reset, hence a settle after both writes and before
  // any other register is touched.
  Gf1Write8(card, gf1reg::kReset, 0);
  Gf1Settle(card);
  Gf1Write8(card, gf1reg::kReset, 1);
  Gf1Settle(card);
  Gf1Write8(card, gf1reg::kDmaControl, 0);
  Gf1Write8(card, gf1reg::kTimerControl, 0);
  Gf1Write8(card, gf1reg::kSamplingControl, 0);
  Gf1Write8(card, gf1reg::kActiveVoices, kActiveVoicesValue);
  card.io.In8(card.Port(kStatusPort));
  DiscardStatusReads(card);
  StopVoices(card, kCardVoices - 1);  // all 32 are stopped ...
  // Repeated to clear whatever was raised while the voices were being stopped.
  DiscardStatusReads(card);
  Gf1Write8(card, gf1reg::kReset, 7);
  for (int v = 0; v < kActiveVoices; ++v) {  // ... only the 20 active ones are set up
    Gf1SelectVoice(card, static_cast<std::uint8_t>(v));
    Gf1Write8(card, gf1reg::kRampRate, kRampRate3F);
    Gf1Write16(card, gf1reg::kVolume, VolumeCurve[0]);
  }
}

// Channel n plays on voice n. channelCount must already be set, and the last channel's voice stays
// selected.
void SetPanning(const PlayerState& state, const Gf1& card) {
  for (int n = 0; n < state.channelCount; ++n) {
    Gf1SelectVoice(card, static_cast<std::uint8_t>(n));
    Gf1Write8(card, gf1reg::kPan, PanTable(state.channelCount, n));
  }
}

// Volume and position registers keep their values; only the active voices are stopped.
void SilenceVoices(const Gf1& card) { StopVoices(card, kActiveVoices - 1); }

}  // namespace player

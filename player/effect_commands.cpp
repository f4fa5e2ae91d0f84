#include "player/effect_commands.h"

#include <algorithm>

#include "player/period_tables.h"
#include "player/playback_clock.h"

namespace player {
namespace {

using enum TriggerState;

constexpr int kMaxVolume = 63;
constexpr int kLastRow = kRowsPerPattern - 1;

int X(const ChannelState& channel) { return channel.effectParam >> 4; }
int Y(const ChannelState& channel) { return channel.effectParam & 0x0F; }

void SetFrequency(const PlayerState& state, ChannelState& channel, std::uint16_t period) {
  channel.frequency = state.FrequencyTable[period];
}

void AddVolume(ChannelState& channel, int delta) {
  channel.volume = static_cast<std::uint16_t>(std::clamp(channel.volume + delta, 0, kMaxVolume));
}

// ---- Helpers of the commands -----------------------------------------------------------------

void ArpeggioSetUp(ChannelState& channel) {
  const auto& row = PeriodTable[channel.finetune];
  const int k = NoteOfPeriod(channel.period);
  channel.arpeggioPeriods = {row[k], row[std::min(k + X(channel), kNotes - 1)],
                             row[std::min(k + Y(channel), kNotes - 1)]};
}

void SlideUp(const PlayerState& state, ChannelState& channel, std::uint16_t v) {
  const std::uint16_t minPeriod = MinPeriod(channel.finetune);
  channel.period =
      channel.period < v ? minPeriod : std::max<std::uint16_t>(channel.period - v, minPeriod);
  SetFrequency(state, channel, channel.period);
}

void SlideDown(const PlayerState& state, ChannelState& channel, std::uint16_t v) {
  channel.period = std::min<std::uint16_t>(channel.period + v, MaxPeriod(channel.finetune));
  SetFrequency(state, channel, channel.period);
}

// Tone portamento toward targetPeriod, stopping on it.
void Glide(const PlayerState& state, ChannelState& channel, std::uint16_t v) {
  const std::uint16_t target = channel.targetPeriod;
  if (channel.period < target) {
    channel.period = std::min<std::uint16_t>(channel.period + v, target);
  } else if (channel.period > target) {
    channel.period =
        channel.period < v ? target : std::max<std::uint16_t>(channel.period - v, target);
  }
  SetFrequency(state, channel, channel.period);
}

void VibratoSetUp(ChannelState& channel) {
  const int depth = Y(channel) != 0 ? Y(channel) : channel.vibratoDepth;
  const int speed = X(channel) != 0 ? X(channel) : channel.vibratoSpeed >> 4;
  channel.vibratoDepth = static_cast<std::uint8_t>(depth);
  channel.vibratoSpeed = static_cast<std::uint8_t>(speed << 4);
  channel.effectParam = static_cast<std::uint8_t>(speed * 16 + depth);
}

// The position advances before it is used; the pitch rises over the first half of the cycle
// and falls over the second. period itself does not change.
void Vibrato(const PlayerState& state, ChannelState& channel, std::uint8_t q) {
  channel.vibratoPos = static_cast<std::uint8_t>(channel.vibratoPos + 4 * (q >> 4));
  const int delta = (VibratoSine[(channel.vibratoPos >> 2) & 31] * (q & 0x0F)) >> 7;
  // 16-bit period arithmetic: below 0 wraps high and is then limited to maxPeriod.
  const auto p = static_cast<std::uint16_t>(channel.vibratoPos < 128 ? channel.period - delta
                                                                     : channel.period + delta);
  SetFrequency(state, channel,
               std::clamp(p, MinPeriod(channel.finetune), MaxPeriod(channel.finetune)));
}

// 5xy and 6xy: both nibbles act at once.
void SlideVolumeBoth(ChannelState& channel) { AddVolume(channel, X(channel) - Y(channel)); }

// Dxy reads two decimal digits, a parameter above 63h taken as 63h. D5E and D5F would start
// the next pattern at row 64 or 65, beyond its 64 rows: they start it at row 0.
void PatternBreak(PlayerState& state, const ChannelState& channel) {
  const int param = std::min<int>(channel.effectParam, 0x63);
  const int row = 10 * (param >> 4) + (param & 0x0F);
  state.patternRow = kLastRow;
  state.breakRow = static_cast<std::uint16_t>(row > kLastRow ? 0 : row);
}

// 9xx: an offset in bytes of converted data, at most the sample's last byte. A sample with no
// data (sampleLength 0) starts at offset 0.
void SampleOffset(ChannelState& channel) {
  const std::uint32_t offset = channel.effectParam * 256u;
  if (offset < channel.sampleLength) {
    channel.sampleOffset = static_cast<std::uint16_t>(offset);
  } else {
    channel.sampleOffset = channel.sampleLength == 0 ? 0 : channel.sampleLength - 1;
  }
}

// E1y on a period below y (a cut note, a channel that has not played) leaves it as it is: the
// channel stays silent instead of wrapping to an unplayable period.
void FinePortaUp(ChannelState& channel, int y) {
  if (channel.period < y) return;
  channel.period = std::max<std::uint16_t>(channel.period - y, MinPeriod(channel.finetune));
}

void SetSpeedOrTempo(PlayerState& state, std::uint8_t xx) {
  if (xx == 0) return;
  if (xx < 32) {
    state.speed = xx;
    state.ticksLeft = xx;
  } else {
    SetTickRate(state, 2 * xx / 5);
  }
}

void ExtendedRowTick(ChannelState& channel) {
  const int y = Y(channel);
  switch (X(channel)) {
    case 0x1:  // E1y: fine portamento up
      FinePortaUp(channel, y);
      break;
    case 0x2:  // E2y: fine portamento down
      channel.period = std::min<std::uint16_t>(channel.period + y, MaxPeriod(channel.finetune));
      break;
    case 0xA:  // EAy: fine volume up
      AddVolume(channel, y);
      break;
    case 0xB:  // EBy: fine volume down
      AddVolume(channel, -y);
      break;
    default:  // E0y, E3y..E9y, ECy..EFy: nothing on the row tick
      break;
  }
}

void ExtendedLaterTick(const PlayerState& state, ChannelState& channel) {
  if (channel.ticksSinceRow != Y(channel)) return;  // E90, EC0, ED0 never match
  switch (X(channel)) {
    case 0x9:  // E9y: retrigger every y ticks
      channel.ticksSinceRow = 0;
      channel.triggerState = TriggerStart;
      break;
    case 0xC:  // ECy: note cut
      channel.period = 0;
      channel.frequency = 0;
      break;
    case 0xD:  // EDy: note delay
      channel.triggerState = TriggerStart;
      channel.vibratoPos = 0;
      channel.period = channel.targetPeriod;
      SetFrequency(state, channel, channel.period);
      break;
    default: break;
  }
}

}  // namespace

void RowTickCommand(PlayerState& state, ChannelState& channel) {
  switch (channel.effect) {
    case 0x0:  // 0xy: arpeggio (also 000)
      ArpeggioSetUp(channel);
      break;
    case 0x3:  // 3xx: tone portamento
      if (channel.effectParam != 0) channel.portaSpeed = channel.effectParam;
      channel.effectParam = channel.portaSpeed;
      break;
    case 0x4:  // 4xy: vibrato
      VibratoSetUp(channel);
      break;
    case 0x9:  // 9xx: sample offset
      SampleOffset(channel);
      break;
    case 0xB:  // Bxx: position jump
      state.patternRow = kLastRow;
      state.songPosition = channel.effectParam;
      break;
    case 0xC:  // Cxx: set volume
      channel.volume = std::min<std::uint16_t>(channel.effectParam, kMaxVolume);
      break;
    case 0xD:  // Dxy: pattern break
      PatternBreak(state, channel);
      break;
    case 0xE:  // Exy: extended commands
      ExtendedRowTick(channel);
      break;
    case 0xF:  // Fxx: speed or tempo
      SetSpeedOrTempo(state, channel.effectParam);
      break;
    default:  // 1xx, 2xx, 5xy..8xy, Axy: nothing on the row tick
      break;
  }
}

void LaterTickCommand(PlayerState& state, ChannelState& channel) {
  switch (channel.effect) {
    case 0x0:  // 0xy: arpeggio
      SetFrequency(state, channel, channel.arpeggioPeriods[channel.arpeggioPhase]);
      break;
    case 0x1:  // 1xx: portamento up
      SlideUp(state, channel, channel.effectParam);
      break;
    case 0x2:  // 2xx: portamento down
      SlideDown(state, channel, channel.effectParam);
      break;
    case 0x3:  // 3xx: tone portamento
      Glide(state, channel, channel.effectParam);
      break;
    case 0x4:  // 4xy: vibrato
      Vibrato(state, channel, channel.effectParam);
      break;
    case 0x5:  // 5xy: tone portamento and volume slide
      SlideVolumeBoth(channel);
      Glide(state, channel, channel.portaSpeed);
      break;
    case 0x6:  // 6xy: vibrato and volume slide
      SlideVolumeBoth(channel);
      Vibrato(state, channel,
              static_cast<std::uint8_t>(channel.vibratoSpeed | channel.vibratoDepth));
      break;
    case 0xA:  // Axy: volume slide, up when x is given, else down
      AddVolume(channel, X(channel) != 0 ? X(channel) : -Y(channel));
      break;
    case 0xE:  // Exy: extended commands
      ExtendedLaterTick(state, channel);
      break;
    default:  // 7xy..9xx, Bxx..Dxy, Fxx: nothing on later ticks
      break;
  }
}

}  // namespace player

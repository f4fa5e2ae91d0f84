#include "player/row_engine.h"

#include <algorithm>

#include "player/effect_commands.h"
#include "player/period_tables.h"

namespace player {
namespace {

using enum TriggerState;

constexpr std::uint8_t kEffectTonePorta = 0x3;
constexpr std::uint8_t kEffectTonePortaVolume = 0x5;
constexpr std::uint8_t kEffectExtended = 0xE;
constexpr std::uint8_t kNoteCut = 0xC;    // ECy
constexpr std::uint8_t kNoteDelay = 0xD;  // EDy
constexpr std::uint16_t kRestartLimit = 120;

struct Note {
  std::uint16_t sample;  // 0: none given
  std::uint16_t period;  // 0: none given
  std::uint8_t effect;
  std::uint8_t param;
};

Note DecodeNote(const std::uint8_t* b) {
  return {static_cast<std::uint16_t>((b[0] & 0xF0) + (b[2] >> 4)),
          static_cast<std::uint16_t>(((b[0] & 0x0F) << 8) + b[1]),
          static_cast<std::uint8_t>(b[2] & 0x0F), b[3]};
}

bool IsExtended(const Note& note, std::uint8_t command) {
  return note.effect == kEffectExtended && (note.param >> 4) == command;
}

// A pattern start: the order entry at songPosition (the restart after the song's last one),
// from row breakRow. Positions past the 128-entry order table (a song length above 128, a jump
// beyond it) also count as the song's end, so the order table is never read past its end.
void StartPattern(PlayerState& state) {
  if (state.songPosition >= state.songLength || state.songPosition >= kOrderEntries) {
    state.songPosition = state.restartPosition < kRestartLimit ? state.restartPosition : 0;
  }
  const std::uint32_t patternSize = kRowsPerPattern * kNoteBytes * state.channelCount;
  state.patternPointer = state.OrderTable[state.songPosition] * patternSize +
                         state.breakRow * state.channelCount * kNoteBytes;
  state.patternRow = state.breakRow;
  state.breakRow = 0;
  ++state.songPosition;
}

// Sample numbers above sampleCount name no sample of the module: the row is taken as if it
// gave none (the channel keeps its sample and its volume).
void SetUpSample(PlayerState& state, ChannelState& channel, std::uint16_t s) {
  if (s > state.sampleCount) return;
  const SampleEntry& entry = state.SampleTable[s - 1];
  channel.previousSample = channel.sampleNumber;
  channel.sampleNumber = s;
  channel.volume = std::min<std::uint16_t>(entry.sampleVolume, 63);
  channel.triggerState = TriggerSwitch;
  channel.sampleStart = entry.SampleStart();
  // Finetune bytes above 15 keep their low nibble, the finetune field of the record.
  channel.finetune = entry.sampleFinetune & 0x0F;
  channel.voiceMode = VoiceMode::Once;
  channel.sampleLength = entry.sampleLength;
  channel.loopStart = entry.sampleLoopStart;
  channel.loopLength = entry.sampleLoopLength;
  if (channel.loopLength > 2) {
    channel.voiceMode = VoiceMode::Loop;
    // Loops are placed in bytes of converted data (two per source byte), so a looping voice
    // ends where the module's loop ends; never past the sample's own end.
    const std::uint32_t loopEnd = 2u * (channel.loopStart + channel.loopLength);
    if (loopEnd <= channel.sampleLength) channel.sampleLength = static_cast<std::uint16_t>(loopEnd);
  }
}

void TakeNote(PlayerState& state, ChannelState& channel, const Note& note) {
  channel.targetPeriod = PeriodTable[channel.finetune][NoteOfPeriod(note.period)];
  if (note.effect == kEffectTonePorta || note.effect == kEffectTonePortaVolume) return;
  // EDy with y >= 1 leaves the note to its tick. ED0 starts the note at once, like a plain
  // note: a delay of zero ticks.
  if (IsExtended(note, kNoteDelay) && (note.param & 0x0F) != 0) {
    channel.triggerState = TriggerNone;
    return;
  }
  channel.triggerState = TriggerStart;
  channel.vibratoPos = 0;
  channel.period = channel.targetPeriod;
  channel.frequency = state.FrequencyTable[channel.period];
}

void ProcessChannel(PlayerState& state, ChannelState& channel, const std::uint8_t* bytes) {
  const Note note = DecodeNote(bytes);
  channel.previousVolume = channel.volume;
  if (note.sample != 0) SetUpSample(state, channel, note.sample);
  if (note.period != 0) TakeNote(state, channel, note);
  channel.arpeggioPhase = 0;
  channel.effect = note.effect;
  channel.effectParam = note.param;
  // Commands 7..F undo a pitch left by arpeggio or vibrato; 0..6, ECy and EDy keep it.
  if (note.effect >= 7 && !IsExtended(note, kNoteCut) && !IsExtended(note, kNoteDelay)) {
    channel.frequency = state.FrequencyTable[channel.period];
  }
  RowTickCommand(state, channel);
  channel.ticksSinceRow = 0;
}

}  // namespace

void ProcessRow(PlayerState& state) {
  state.ticksLeft = state.speed;
  if (state.patternRow >= kRowsPerPattern) StartPattern(state);
  const std::uint8_t* row = state.PatternMemory + state.patternPointer;
  for (int n = 0; n < state.channelCount; ++n) {
    ProcessChannel(state, state.channels[n], row + kNoteBytes * n);
  }
  ++state.patternRow;
  state.patternPointer += kNoteBytes * state.channelCount;
}

void ProcessEffectTick(PlayerState& state) {
  for (int n = 0; n < state.channelCount; ++n) {
    ChannelState& channel = state.channels[n];
    channel.previousVolume = channel.volume;
    ++channel.ticksSinceRow;
    channel.arpeggioPhase = channel.arpeggioPhase >= 2 ? 0 : channel.arpeggioPhase + 1;
    if (channel.effect == 0 && channel.effectParam == 0) continue;
    LaterTickCommand(state, channel);
  }
}

}  // namespace player

#include "player/voice_update.h"

#include "player/row_engine.h"

namespace player {
namespace {

using enum TriggerState;

constexpr std::uint32_t kAddressMask = 0xFFFFFF;       // synthesizer addresses are 24-bit
constexpr std::uint32_t kReadPositionSpan = 1u << 17;  // ReadPosition covers 128 KB

std::uint32_t Address(const ChannelState& channel, std::uint32_t offset) {
  return (channel.sampleStart + offset) & kAddressMask;
}

// The loop start in bytes of converted data, two per source byte, as the playback end.
std::uint32_t LoopStartAddress(const ChannelState& channel) {
  return Address(channel, 2u * channel.loopStart);
}

// Voice control for a run with 16-bit data, with the loop bit when the sample loops.
std::uint8_t RunControl(const ChannelState& channel) {
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(channel.voiceMode) | kVoiceRun16Bit);
}

bool Restarts(const ChannelState& channel) {
  switch (channel.triggerState) {
    case TriggerStart: return true;
    case TriggerSwitch: return channel.sampleNumber != channel.previousSample;
    default: return channel.sampleOffset != 0;
  }
}

std::uint16_t CurveOf(const PlayerState& state, std::uint16_t volume) {
  return VolumeCurve[VolumeIndex(state, volume)];
}

// Where a voice switching samples without a restart goes on: as far into the new sample as
// it had travelled into the previous one, in bytes of converted data. ReadPosition gives the
// halved byte address of the 16-bit sample the voice is on (16 bits, so the distance is taken
// modulo 128 KB), and the previous sample's data begin one byte before its sampleStart. A
// channel that had no sample before starts at the beginning.
std::uint16_t SwitchDistance(const PlayerState& state, const ChannelState& channel,
                             const Gf1& card) {
  if (channel.previousSample == 0) return 0;
  const std::uint32_t previousStart = state.SampleTable[channel.previousSample - 1].SampleStart();
  const std::uint32_t distance =
      (2u * ReadPosition(card) - (previousStart - 1)) & (kReadPositionSpan - 1);
  // An empty sample (sampleLength 0) has no last byte: the voice goes to its start.
  const std::uint32_t last = channel.sampleLength == 0 ? 0 : channel.sampleLength - 1u;
  return static_cast<std::uint16_t>(distance < last ? distance : last);
}

void SetBounds(const ChannelState& channel, const Gf1& card) {
  SetEnd(card, Address(channel, channel.sampleLength));
  SetLoopStart(card, LoopStartAddress(channel));
}

void PositionVoice(const PlayerState& state, ChannelState& channel, const Gf1& card) {
  const bool newSample = channel.sampleNumber != channel.previousSample;
  if (channel.triggerState == TriggerStart) {
    Gf1Write8(card, gf1reg::kVoiceControl, kVoiceStop16Bit);
    Gf1Settle(card);
    SetPosition(card, Address(channel, channel.sampleOffset));
    Gf1Settle(card);
    if (newSample) {
      SetBounds(channel, card);
      Gf1Write8(card, gf1reg::kVoiceControl, kVoiceStop16Bit);
    }
  } else if (channel.triggerState == TriggerSwitch && newSample) {
    if (channel.sampleOffset == 0) channel.sampleOffset = SwitchDistance(state, channel, card);
    SetPosition(card, Address(channel, channel.sampleOffset));
    Gf1Settle(card);
    SetBounds(channel, card);
    Gf1Write8(card, gf1reg::kVoiceControl, RunControl(channel));
    Gf1Settle(card);
  } else if (channel.triggerState == TriggerNone && channel.sampleOffset != 0) {
    SetPosition(card, Address(channel, channel.sampleOffset));
    Gf1Settle(card);
  }
}

void UpdateVolume(const PlayerState& state, const ChannelState& channel, const Gf1& card) {
  const std::uint16_t from = CurveOf(state, channel.previousVolume);
  const std::uint16_t to = CurveOf(state, channel.volume);
  if ((from >> 8) == (to >> 8)) {
    SetVolume(card, to);
  } else {
    RampVolume(card, from, to);
  }
}

}  // namespace

void RampDownRestarts(PlayerState& state, const Gf1& card) {
  for (int n = 0; n < state.channelCount; ++n) {
    ChannelState& channel = state.channels[n];
    Gf1SelectVoice(card, static_cast<std::uint8_t>(n));
    if (!Restarts(channel)) continue;
    RampVolume(card, CurveOf(state, channel.previousVolume), VolumeCurve[0]);
    channel.previousVolume = 0;
  }
}

// All notes that start at this update start together, after every voice has its position,
// volume and frequency: a restarting voice rises from the silent level it was ramped to.
void UpdateVoices(PlayerState& state, const Gf1& card) {
  for (int n = 0; n < state.channelCount; ++n) {
    ChannelState& channel = state.channels[n];
    Gf1SelectVoice(card, static_cast<std::uint8_t>(n));
    PositionVoice(state, channel, card);
    UpdateVolume(state, channel, card);
    Gf1Write16(card, gf1reg::kFrequency, channel.frequency);
  }
  for (int n = 0; n < state.channelCount; ++n) {
    ChannelState& channel = state.channels[n];
    Gf1SelectVoice(card, static_cast<std::uint8_t>(n));
    if (channel.triggerState == TriggerStart) {
      Gf1Write8(card, gf1reg::kVoiceControl, RunControl(channel));
      Gf1Settle(card);
    }
    channel.triggerState = TriggerNone;
    channel.sampleOffset = 0;
  }
}

}  // namespace player

#include "platform/ultrasound_voice.h"

#include <algorithm>

namespace platform {

SideGain GainFor(int volume, int pan) {
  if (pan >= kPanMute) return {};
  const int v = std::max(0, volume - kPanOffsets[static_cast<std::size_t>(pan)]);
  return {256 + (v & 0xFF), 24 - (v >> 8)};
}

void Voice::SetVolume(int v) {
  volume = v;
  left = GainFor(volume, pan);
  right = GainFor(volume, kPanMute - pan);
}

void Voice::SetPan(int p) {
  pan = static_cast<std::uint8_t>(p & 0x0F);
  SetVolume(volume);
}

// A new rate or a new ramp control starts the cadence afresh: the first step of a slow ramp
// comes a whole cadence after the write.
void Voice::SetRampRate(std::uint8_t rate) {
  rampRate = rate;
  rampCounter = 0;
}

void Voice::SetRampControl(std::uint8_t value) {
  rampControl = static_cast<std::uint8_t>(value & ~RampControl::kIrqPending);
  rampCounter = 0;
}

namespace {

int Word(const std::uint8_t* memory, std::uint32_t index) {
  const std::uint32_t byte = (index << 1) & kSynthMemoryMask;  // even, so byte + 1 stays inside
  return static_cast<std::int16_t>(memory[byte] | (memory[byte + 1] << 8));
}

int Byte(const std::uint8_t* memory, std::uint32_t index) {
  return static_cast<std::int8_t>(memory[index & kSynthMemoryMask]) * 256;
}

std::int16_t Saturate(std::int32_t sum) {
  return static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

}  // namespace

int Voice::Sample(const std::uint8_t* memory) const {
  const auto index = static_cast<std::uint32_t>(position) >> kFractionBits;
  const int f = (position & 0x1FF) >> 1;
  int s0 = 0;
  int s1 = 0;
  if (control & VoiceControl::kSixteenBit) {
    s0 = Word(memory, index);
    s1 = Word(memory, index + 1);
  } else {
    s0 = Byte(memory, index);
    s1 = Byte(memory, index + 1);
  }
  return (s0 * (256 - f) + s1 * f) >> 8;
}

void Voice::StepWave() {
  if (control & VoiceControl::kHalted) return;
  const std::int32_t step = frequency >> 1;
  std::int32_t next = 0;
  if (control & VoiceControl::kDecreasing) {
    next = position - step;
    if (next < loopStart) next = PassStart(next);
  } else {
    next = position + step;
    if (next > loopEnd) next = PassEnd(next);
  }
  position = next & kPositionMask;  // the chip's adder wraps at 29 bits
}

std::int32_t Voice::PassEnd(std::int32_t next) {
  if (control & VoiceControl::kLoop) {
    if (!(control & VoiceControl::kBidirectional)) return loopStart + (next - loopEnd);
    control |= VoiceControl::kDecreasing;
    return loopEnd - (next - loopEnd);
  }
  if (!(rampControl & RampControl::kRollover)) control |= VoiceControl::kStopped;
  return next;
}

std::int32_t Voice::PassStart(std::int32_t next) {
  if (control & VoiceControl::kLoop) {
    if (!(control & VoiceControl::kBidirectional)) return loopEnd - (loopStart - next);
    control &= static_cast<std::uint8_t>(~VoiceControl::kDecreasing);
    return loopStart + (loopStart - next);
  }
  if (!(rampControl & RampControl::kRollover)) control |= VoiceControl::kStopped;
  return next;
}

void Voice::StepRamp() {
  if (rampControl & RampControl::kHalted) return;
  const int cadence = 1 << (3 * (rampRate >> RampRate::kCadenceShift));  // 1, 8, 64, 512
  if (++rampCounter < cadence) return;
  rampCounter = 0;
  const int step = rampRate & RampRate::kStepMask;
  if (rampControl & RampControl::kDecreasing) {
    const int next = volume - step;
    if (next < (rampStart << 4)) return ReachLimit();
    SetVolume(next);
  } else {
    const int next = volume + step;
    if (next > (rampEnd << 4)) return ReachLimit();
    SetVolume(next);
  }
}

// The step that would pass the limit is not taken (the chip keeps the last value short of it).
void Voice::ReachLimit() {
  if (!(rampControl & RampControl::kLoop)) {
    rampControl |= RampControl::kStopped;
  } else if (rampControl & RampControl::kBidirectional) {
    rampControl ^= RampControl::kDecreasing;
  } else {
    SetVolume((rampControl & RampControl::kDecreasing) ? rampEnd << 4 : rampStart << 4);
  }
}

void MixFrames(std::span<Voice> voices, const std::uint8_t* memory, std::int16_t* out, int frames,
               bool audible) {
  for (int frame = 0; frame < frames; ++frame) {
    std::int32_t left = 0;
    std::int32_t right = 0;
    for (Voice& voice : voices) {
      if (audible) {
        const int s = voice.Sample(memory);
        left += (s * voice.left.mult) >> voice.left.shift;
        right += (s * voice.right.mult) >> voice.right.shift;
      }
      voice.StepWave();
      voice.StepRamp();
    }
    out[2 * frame] = Saturate(left);
    out[2 * frame + 1] = Saturate(right);
  }
}

}  // namespace platform

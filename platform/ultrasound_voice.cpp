#include "platform/ultrasound_voice.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/ultrasound_run.h"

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

std::int16_t Saturate(std::int32_t sum) {
  return static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

}  // namespace

int Voice::Sample(const std::uint8_t* memory) const {
  return (control & VoiceControl::kSixteenBit) ? Interpolated<true>(memory, position)
                                               : Interpolated<false>(memory, position);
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

namespace {

constexpr int kUnbounded = std::numeric_limits<int>::max();
constexpr int kChunkFrames = 512;  // frames summed in one pass over the voices

// How many frames from now the wave steps without meeting a bound: in each of them the position
// only moves by its step, so a run of them needs no test and no 29-bit wrap.
int FramesInsideBounds(const Voice& voice) {
  if (voice.control & VoiceControl::kHalted) return kUnbounded;
  const std::int32_t step = voice.frequency >> 1;
  const std::int32_t room = (voice.control & VoiceControl::kDecreasing)
                                ? voice.position - voice.loopStart
                                : voice.loopEnd - voice.position;
  if (room < 0) return 0;
  if (step == 0) return kUnbounded;
  return static_cast<int>(std::min<std::int32_t>(room / step, kUnbounded));
}

// Frames until the ramp's next applied step, that frame included.
int FramesToRampStep(const Voice& voice) {
  if (voice.rampControl & RampControl::kHalted) return kUnbounded;
  const int cadence = 1 << (3 * (voice.rampRate >> RampRate::kCadenceShift));
  return std::max(1, cadence - voice.rampCounter);
}

// The tight loops for the two sample widths.
struct Renderers {
  RunRenderer sixteenBit;
  RunRenderer eightBit;
};

// `frames` frames in which no bound is met and the gain holds.
void RenderRun(Voice& voice, const Renderers& renderers, const std::uint8_t* memory,
               std::int32_t* left, std::int32_t* right, int frames) {
  Run run{voice.position, 0, voice.left, voice.right};
  if (!(voice.control & VoiceControl::kHalted)) {
    run.delta = voice.frequency >> 1;
    if (voice.control & VoiceControl::kDecreasing) run.delta = -run.delta;
  }
  const bool sixteenBit = voice.control & VoiceControl::kSixteenBit;
  (sixteenBit ? renderers.sixteenBit : renderers.eightBit)(memory, run, left, right, frames);
  voice.position += run.delta * frames;
}

// One frame by the rule itself: output, wave step (where it meets a bound), ramp step.
void RenderFrame(Voice& voice, const std::uint8_t* memory, std::int32_t* left,
                 std::int32_t* right) {
  const int s = voice.Sample(memory);
  *left += Apply(s, voice.left);
  *right += Apply(s, voice.right);
  voice.StepWave();
  voice.StepRamp();
}

// Adds one playing voice's output over `frames` frames to the sums. The block splits where
// something happens: a ramp step changes the gain after its frame, a bound is met in the step
// of its frame (that frame goes by the rule itself); between them the tight loop runs.
void RenderVoice(Voice& voice, const Renderers& renderers, const std::uint8_t* memory,
                 std::int32_t* left, std::int32_t* right, int frames) {
  int insideBounds = FramesInsideBounds(voice);
  for (int done = 0; done < frames;) {
    const int toRampStep = FramesToRampStep(voice);
    const int run = std::min({frames - done, toRampStep, insideBounds});
    if (run == 0) {
      RenderFrame(voice, memory, left + done, right + done);
      ++done;
      insideBounds = FramesInsideBounds(voice);
      continue;
    }
    RenderRun(voice, renderers, memory, left + done, right + done, run);
    done += run;
    if (insideBounds != kUnbounded) insideBounds -= run;
    if (toRampStep == kUnbounded) continue;
    voice.rampCounter += run - 1;  // the run's frames counted, the last one by the step itself
    if (run == toRampStep) {
      voice.StepRamp();
    } else {
      ++voice.rampCounter;
    }
  }
}

bool Frozen(const Voice& voice) {
  return (voice.control & VoiceControl::kHalted) && (voice.rampControl & RampControl::kHalted);
}

void MixChunk(std::span<Voice> voices, const Renderers& renderers, const std::uint8_t* memory,
              std::int16_t* out, int frames, bool audible) {
  std::array<std::int32_t, kChunkFrames> left;  // only the first `frames` are used
  std::array<std::int32_t, kChunkFrames> right;
  std::fill_n(left.begin(), frames, 0);
  std::fill_n(right.begin(), frames, 0);
  std::int32_t frozenLeft = 0;  // the voices that neither move nor ramp give a constant
  std::int32_t frozenRight = 0;
  for (Voice& voice : voices) {
    if (Frozen(voice)) {
      const int s = voice.Sample(memory);
      frozenLeft += Apply(s, voice.left);
      frozenRight += Apply(s, voice.right);
    } else {
      RenderVoice(voice, renderers, memory, left.data(), right.data(), frames);
    }
  }
  if (!audible) {
    std::fill_n(out, 2 * frames, std::int16_t{0});
    return;
  }
  for (int frame = 0; frame < frames; ++frame) {
    out[2 * frame] = Saturate(left[frame] + frozenLeft);
    out[2 * frame + 1] = Saturate(right[frame] + frozenRight);
  }
}

}  // namespace

void MixFrames(std::span<Voice> voices, const std::uint8_t* memory, std::int16_t* out, int frames,
               bool audible, MixerForm form) {
  const Renderers renderers{RunRendererFor(true, form), RunRendererFor(false, form)};
  for (int done = 0; done < frames; done += kChunkFrames) {
    MixChunk(voices, renderers, memory, out + 2 * done, std::min(kChunkFrames, frames - done),
             audible);
  }
}

}  // namespace platform

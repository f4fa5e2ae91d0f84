// The card's mixer against the chip's rule taken one frame at a time: random voices (every
// control and ramp mode, bounds crossed once or many times a block, stopped voices, positions
// past their bounds), random blocks, the same frames and the same voice state afterwards.
#include "platform/ultrasound_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The sample of the rule, read a byte at a time with every address wrapped at 1 MB.
int RuleSample(const Voice& voice, const std::uint8_t* memory) {
  const auto index = static_cast<std::uint32_t>(voice.position) >> kFractionBits;
  const int f = (voice.position & 0x1FF) >> 1;
  const auto at = [&](std::uint32_t i) {
    if (!(voice.control & VoiceControl::kSixteenBit)) {
      return static_cast<std::int8_t>(memory[i & kSynthMemoryMask]) * 256;
    }
    const std::uint32_t byte = (2 * i) & kSynthMemoryMask;
    return static_cast<int>(static_cast<std::int16_t>(memory[byte] | (memory[byte + 1] << 8)));
  };
  return (at(index) * (256 - f) + at(index + 1) * f) >> 8;
}

// The rule as written: every voice, every frame, output then wave step then ramp step.
void MixFrameByFrame(std::span<Voice> voices, const std::uint8_t* memory, std::int16_t* out,
                     int frames, bool audible) {
  for (int frame = 0; frame < frames; ++frame) {
    std::int32_t left = 0;
    std::int32_t right = 0;
    for (Voice& voice : voices) {
      if (audible) {
        const int s = RuleSample(voice, memory);
        left += (s * voice.left.mult) >> voice.left.shift;
        right += (s * voice.right.mult) >> voice.right.shift;
      }
      voice.StepWave();
      voice.StepRamp();
    }
    out[2 * frame] = static_cast<std::int16_t>(std::clamp(left, -32768, 32767));
    out[2 * frame + 1] = static_cast<std::int16_t>(std::clamp(right, -32768, 32767));
  }
}

class RandomVoices {
 public:
  explicit RandomVoices(unsigned seed) : rng_(seed), memory_(kGuardedMemoryBytes) {
    for (auto& byte : memory_) byte = static_cast<std::uint8_t>(rng_());
    for (std::uint32_t i = 0; i < kSynthMemoryGuard; ++i)
      memory_[kSynthMemoryMask + 1 + i] = memory_[i];
  }

  Voice Next() {
    Voice v;
    const std::uint8_t flags = Pick(0, 255);
    v.control = flags & static_cast<std::uint8_t>(~VoiceControl::kIrqPending);
    if (Pick(0, 3) != 0) v.control &= static_cast<std::uint8_t>(~VoiceControl::kHalted);
    // Mostly ordinary loops of a few to many samples; sometimes tiny ones, so that a fast voice
    // wraps more than once a frame, and sometimes bounds near the top of memory.
    const std::int32_t length = Pick(0, 4) == 0 ? Pick(0, 2048) : Pick(2048, 4'000'000);
    const std::int32_t base =
        Pick(0, 7) == 0 ? kPositionMask - length - Pick(0, 4096) : Pick(0, kPositionMask / 2);
    v.loopStart = std::max(0, base) & kBoundMask;
    v.loopEnd = std::min(v.loopStart + length, kPositionMask) & kBoundMask;
    // Near a bound, inside, or past one.
    const std::int32_t near = Pick(0, 1) ? v.loopStart : v.loopEnd;
    v.position = std::clamp(near + Pick(-40'000, 40'000), 0, kPositionMask);
    if (Pick(0, 3) == 0) v.position = Pick(0, kPositionMask);
    v.frequency =
        static_cast<std::uint16_t>(Pick(0, 5) == 0 ? Pick(0, 0xFFFF) : Pick(0, 2048)) & 0xFFFE;
    v.rampRate = Pick(0, 255);
    v.rampStart = Pick(0, 255);
    v.rampEnd = Pick(0, 255);
    v.rampControl = Pick(0, 255) & static_cast<std::uint8_t>(~RampControl::kIrqPending);
    if (Pick(0, 2) == 0) v.rampControl |= RampControl::kHalted;
    v.pan = Pick(0, 15);
    v.SetVolume(Pick(0, 4095));
    return v;
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  const std::uint8_t* Memory() const { return memory_.data(); }

 private:
  std::mt19937 rng_;
  std::vector<std::uint8_t> memory_;
};

void ExpectSameVoice(const Voice& a, const Voice& b, int trial, int voice) {
  SCOPED_TRACE(testing::Message() << "trial " << trial << ", voice " << voice);
  EXPECT_EQ(a.control, b.control);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.volume, b.volume);
  EXPECT_EQ(a.rampControl, b.rampControl);
  EXPECT_EQ(a.rampCounter, b.rampCounter);
  EXPECT_EQ(a.left.mult, b.left.mult);
  EXPECT_EQ(a.left.shift, b.left.shift);
  EXPECT_EQ(a.right.mult, b.right.mult);
  EXPECT_EQ(a.right.shift, b.right.shift);
}

// Every form of the mixer (the fastest this processor runs, the portable one, the 128-bit one) on
// the same voices and blocks.
TEST(UltraSoundMixer, RendersWhatTheRuleGivesFrameByFrame) {
  RandomVoices random(12);
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<Voice> voices(static_cast<std::size_t>(random.Pick(1, kVoiceCount)));
    for (Voice& v : voices) v = random.Next();
    // Blocks as the card renders them: a few frames between two writes, up to a long stretch.
    const int frames = random.Pick(0, 3) == 0 ? random.Pick(1, 5000) : random.Pick(1, 64);
    const bool audible = random.Pick(0, 7) != 0;
    std::vector<Voice> expectedVoices = voices;
    std::vector<std::int16_t> expected(2 * static_cast<std::size_t>(frames));
    MixFrameByFrame(expectedVoices, random.Memory(), expected.data(), frames, audible);
    for (const auto& [form, name] : {std::pair{MixerForm::kFastest, "fastest"},
                                     std::pair{MixerForm::kPortable, "portable"},
                                     std::pair{MixerForm::kVector, "128-bit"}}) {
      SCOPED_TRACE(name);
      std::vector<Voice> mixed = voices;
      std::vector<std::int16_t> got(expected.size());
      MixFrames(mixed, random.Memory(), got.data(), frames, audible, form);
      ASSERT_EQ(got, expected) << "trial " << trial;
      for (std::size_t i = 0; i < voices.size(); ++i) {
        ExpectSameVoice(mixed[i], expectedVoices[i], trial, static_cast<int>(i));
      }
    }
    if (HasFailure()) return;
  }
}

// Steps just under and over two samples a frame, from every fraction, up and down: the fastest
// form takes its pairs from one window of 16 samples up to there, and gathers them past it.
TEST(UltraSoundMixer, FastVoicesAtTheEdgeOfTheWindow) {
  RandomVoices random(5);
  for (int frequency : {2044, 2046, 2048, 2050}) {
    for (std::uint8_t control : {0x00, 0x04, 0x40, 0x44}) {  // 8/16-bit, up/down
      for (int fraction = 0; fraction < 512; fraction += 7) {
        Voice voice;
        voice.control = control;
        voice.frequency = static_cast<std::uint16_t>(frequency);
        voice.loopStart = 0;
        voice.loopEnd = kBoundMask;
        voice.position = (300'000 << kFractionBits) + fraction;
        voice.SetVolume(4095);
        std::vector<Voice> mixed{voice}, expected{voice};
        std::vector<std::int16_t> got(2 * 64), want(2 * 64);
        MixFrames(mixed, random.Memory(), got.data(), 64, true);
        MixFrameByFrame(expected, random.Memory(), want.data(), 64, true);
        ASSERT_EQ(got, want) << frequency << " " << int{control} << " " << fraction;
        ASSERT_EQ(mixed[0].position, expected[0].position);
      }
    }
  }
}

}  // namespace
}  // namespace platform

// One voice of the sound card's synthesizer, and the mixing of the active voices into output
// frames. The card (ultrasound.cpp) decodes the ports and registers; this is the chip's engine.
//
// Per output frame, for each active voice in turn:
//   1. Output. The sample at the current position, before this frame's step, linearly
//      interpolated with the next one: s = (s0 × (256 − f) + s1 × f) >> 8, f = the top 8 bits
//      of the 9-bit fraction. A 16-bit voice reads sample i as the little-endian signed word
//      at bytes 2i, 2i + 1; an 8-bit voice reads the signed byte at i as its high byte. Byte
//      addresses wrap at the 1 MB of memory.
//   2. Volume and pan. V = register 09h >> 4 (12 bits) less the pan offset of the side
//      (left uses the pan value p, right 15 − p; offset 15 mutes), not below 0. With
//      E = V >> 8 and M = V & FFh the gain is (256 + M) / 2^(24 − E): 6.02 dB per E step,
//      linear within a step. The product is shifted right arithmetically (floor), so a
//      negative sample at V = 0 still gives −1.
//   3. Wave step, unless voice-control bit 0 or 1 is set. The position (20.9 fixed point)
//      moves by FC >> 1 units of 1/512 sample (FC / 1024 samples), up or down by the
//      direction bit; the number of active voices does not rescale it. Forward, the end is passed
//      when the new position is greater than the end; backward, when it is less than the loop
//      start. Looping, the overshoot is carried whole, fraction included (new = start + (new −
//      end)), once per frame, so an overshoot longer than the loop wraps again on the next frame;
//      bidirectional, the position reflects off the bound and the direction bit flips. Not looping,
//      the rollover bit (ramp control bit 2) lets the voice run on past its end; otherwise the chip
//      sets bit 0 and the position stays where this step put it. A stopped voice is not muted: it
//      keeps sounding the sample at its frozen position at its current volume.
//   4. Ramp step, unless ramp-control bit 0 or 1 is set, whether the voice runs or not.
//      Every 1st, 8th, 64th or 512th frame (rate bits 7..6) V moves by the rate's step (bits
//      5..0) toward the limit of the ramp's direction (start << 4 down, end << 4 up). A step
//      that would pass the limit is not taken: V keeps the last value that did not pass (up
//      to one step short of the limit) and the ramp stops (bit 0) — or, with the loop bit,
//      jumps to the opposite limit, or with the bidirectional bit turns round.
//
// The sums of all active voices are saturated to 16 bits once per frame, per side.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

// Voice control, register 00h (read 80h).
struct VoiceControl {
  static constexpr std::uint8_t kStopped = 0x01;        // set by the chip at a non-looping end
  static constexpr std::uint8_t kStopRequest = 0x02;    // either stop bit halts the wave
  static constexpr std::uint8_t kSixteenBit = 0x04;     // samples are 16-bit words
  static constexpr std::uint8_t kLoop = 0x08;           // go on at the loop start at the end
  static constexpr std::uint8_t kBidirectional = 0x10;  // with kLoop: reverse at the bounds
  static constexpr std::uint8_t kIrqEnable = 0x20;      // wave interrupt (not emulated)
  static constexpr std::uint8_t kDecreasing = 0x40;     // direction: 1 = towards lower addresses
  static constexpr std::uint8_t kIrqPending = 0x80;     // read only; never set here
  static constexpr std::uint8_t kHalted = kStopped | kStopRequest;
};

// Volume ramp control, register 0Dh (read 8Dh).
struct RampControl {
  static constexpr std::uint8_t kStopped = 0x01;        // set by the chip at a non-looping limit
  static constexpr std::uint8_t kStopRequest = 0x02;    // either stop bit halts the ramp
  static constexpr std::uint8_t kRollover = 0x04;       // the wave runs on past its end
  static constexpr std::uint8_t kLoop = 0x08;           // at a limit, jump to the other one
  static constexpr std::uint8_t kBidirectional = 0x10;  // with kLoop: turn round at a limit
  static constexpr std::uint8_t kIrqEnable = 0x20;      // ramp interrupt (not emulated)
  static constexpr std::uint8_t kDecreasing = 0x40;     // 40h = downward ramp
  static constexpr std::uint8_t kIrqPending = 0x80;     // read only; never set here
  static constexpr std::uint8_t kHalted = kStopped | kStopRequest;
};

// Volume ramp rate, register 06h.
struct RampRate {
  static constexpr std::uint8_t kStepMask = 0x3F;  // V units per applied step
  static constexpr int kCadenceShift = 6;          // bits 7..6: every 1st, 8th, 64th, 512th frame
};

// Positions: 20.9 fixed point in units of 1/512 sample, as the register pairs hold them
// (high word bits 12..0 above low word bits 15..0). Loop bounds keep 4 fraction bits.
inline constexpr int kFractionBits = 9;
inline constexpr std::int32_t kPositionMask = (1 << 29) - 1;
inline constexpr std::int32_t kBoundMask = kPositionMask & ~0x1F;
inline constexpr std::uint32_t kSynthMemoryMask = (1u << 20) - 1;
// The synthesizer memory as the mixer reads it: the 1 MB, then its first bytes again, so that a
// sample and the next one are read as one 32-bit word even where the next one wraps to 0.
inline constexpr std::uint32_t kSynthMemoryGuard = 4;
inline constexpr std::uint32_t kGuardedMemoryBytes = kSynthMemoryMask + 1 + kSynthMemoryGuard;
inline constexpr int kVoiceCount = 32;
inline constexpr int kPanMute = 15;

// The chip's pan offsets in V units per side, for index 0..14; index 15 mutes the side.
inline constexpr std::array<int, 15> kPanOffsets{0,   32,  64,  96,  128, 144, 192, 224,
                                                 256, 336, 400, 480, 608, 736, 1024};

// The volume of one side as a multiplier and a right shift: out = (s × mult) >> shift.
struct SideGain {
  std::int32_t mult = 0;  // 256 + M, or 0 for a muted side
  int shift = 0;          // 24 − E
};

// V (0..4095) less a pan offset, as the chip's gain.
SideGain GainFor(int volume, int pan);

struct Voice {
  std::uint8_t control = VoiceControl::kHalted;     // 00h
  std::uint16_t frequency = 0;                      // 01h, FC (bit 0 unused, kept 0)
  std::int32_t loopStart = 0;                       // 02h/03h, 20.9 with a 4-bit fraction
  std::int32_t loopEnd = 0;                         // 04h/05h, likewise
  std::int32_t position = 0;                        // 0Ah/0Bh, 20.9
  std::uint8_t rampRate = 0;                        // 06h
  std::uint8_t rampStart = 0;                       // 07h, lower limit (V bits 11..4)
  std::uint8_t rampEnd = 0;                         // 08h, upper limit
  std::int32_t volume = 0;                          // 09h >> 4: V, 0..4095
  std::uint8_t pan = 0;                             // 0Ch, 0..15
  std::uint8_t rampControl = RampControl::kHalted;  // 0Dh
  int rampCounter = 0;                              // frames since the last applied step
  SideGain left{256, 24}, right{};                  // of `volume` and `pan` (V 0, pan 0)

  void SetVolume(int v);
  void SetPan(int p);
  void SetRampRate(std::uint8_t rate);
  void SetRampControl(std::uint8_t value);

  // One frame: the interpolated sample (before volume), then the steps.
  int Sample(const std::uint8_t* memory) const;
  void StepWave();
  void StepRamp();

 private:
  std::int32_t PassEnd(std::int32_t next);
  std::int32_t PassStart(std::int32_t next);
  void ReachLimit();
};

// Renders `frames` frames of `voices` (the active ones) into `out`, left then right per
// frame. With `audible` false the voices run but the frames are silent (DAC or output off).
// `memory` holds kGuardedMemoryBytes (Sample() reads it likewise). Every form gives the same
// frames; the ones other than the fastest are for the tests that show it.
enum class MixerForm : std::uint8_t { kFastest, kPortable, kVector };
void MixFrames(std::span<Voice> voices, const std::uint8_t* memory, std::int16_t* out, int frames,
               bool audible, MixerForm form = MixerForm::kFastest);

}  // namespace platform

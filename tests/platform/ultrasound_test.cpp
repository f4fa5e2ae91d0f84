// The sound card, driven only through its ports, and heard through its audio sink.
#include "platform/ultrasound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/clock.h"
#include "platform/port_bus.h"

namespace platform {
namespace {

constexpr std::uint16_t kBase = 0x220;
constexpr std::uint16_t kMixControl = kBase + 0x000;
constexpr std::uint16_t kIrqStatus = kBase + 0x006;
constexpr std::uint16_t kVoiceSelect = kBase + 0x102;
constexpr std::uint16_t kRegisterSelect = kBase + 0x103;
constexpr std::uint16_t kDataLow = kBase + 0x104;
constexpr std::uint16_t kDataHigh = kBase + 0x105;
constexpr std::uint16_t kMemoryData = kBase + 0x107;
constexpr std::int64_t kSlotsPerSecond = 617'400;
constexpr std::int32_t kSample = 512;  // one sample in position units (9 fraction bits)

class Recorder final : public AudioSink {
 public:
  struct Block {
    std::size_t frames;
    double rate;
    Time start;
  };
  void Audio(const AudioBlock& block) override {
    blocks.push_back({block.frames, block.frameRate, block.start});
    samples.insert(samples.end(), block.samples, block.samples + 2 * block.frames);
  }
  void Clear() {
    blocks.clear();
    samples.clear();
  }
  std::size_t Frames() const { return samples.size() / 2; }
  int Left(std::size_t k) const { return samples.at(2 * k); }
  int Right(std::size_t k) const { return samples.at(2 * k + 1); }

  std::vector<Block> blocks;
  std::vector<std::int16_t> samples;
};

// What a voice is set to before it plays. Positions are in 1/512 sample.
struct VoiceSetup {
  int voice = 0;
  std::int32_t position = 0;
  std::int32_t loopStart = 0;
  std::int32_t loopEnd = 100 * kSample;
  std::uint16_t frequency = 1024;   // one sample per frame
  std::uint8_t control = 0x04;      // running, 16-bit data
  std::uint8_t rampControl = 0x03;  // ramp stopped
  std::uint16_t volume = 0xFFF0;    // full
  std::uint8_t pan = 0;             // full left
};

// A card on a bus, with the few helpers a program uses to reach its registers.
class CardRig {
 public:
  CardRig() {
    card.AttachTo(bus);
    card.SetSink(&sink);
  }

  void Select(int voice) { bus.Out8(kVoiceSelect, static_cast<std::uint8_t>(voice)); }
  void Write8(std::uint8_t r, std::uint8_t value) {
    bus.Out8(kRegisterSelect, r);
    bus.Out8(kDataHigh, value);
  }
  void Write16(std::uint8_t r, std::uint16_t value) {
    bus.Out8(kRegisterSelect, r);
    bus.Out16(kDataLow, value);
  }
  std::uint8_t Read8(std::uint8_t r) {
    bus.Out8(kRegisterSelect, r);
    return bus.In8(kDataHigh);
  }
  std::uint16_t Read16(std::uint8_t r) {
    bus.Out8(kRegisterSelect, r);
    return bus.In16(kDataLow);
  }
  void Poke(std::uint32_t address, std::uint8_t value) {
    Write16(0x43, static_cast<std::uint16_t>(address & 0xFFFF));
    Write8(0x44, static_cast<std::uint8_t>(address >> 16));
    bus.Out8(kMemoryData, value);
  }
  // Sample i of a 16-bit voice: the little-endian word at bytes 2i, 2i + 1.
  void PokeSample(std::uint32_t i, int value) {
    const auto word = static_cast<std::uint16_t>(value);
    Poke(2 * i, static_cast<std::uint8_t>(word & 0xFF));
    Poke(2 * i + 1, static_cast<std::uint8_t>(word >> 8));
  }
  void WritePair(std::uint8_t high, std::int32_t position) {
    Write16(high, static_cast<std::uint16_t>(position >> 16));
    Write16(static_cast<std::uint8_t>(high + 1), static_cast<std::uint16_t>(position & 0xFFFF));
  }
  std::int32_t Position() { return (Read16(0x8A) << 16) | Read16(0x8B); }
  int Volume() { return Read16(0x89) >> 4; }

  void Program(const VoiceSetup& s) {
    Select(s.voice);
    WritePair(0x0A, s.position);
    WritePair(0x02, s.loopStart);
    WritePair(0x04, s.loopEnd);
    Write16(0x01, s.frequency);
    Write8(0x0D, s.rampControl);
    Write16(0x09, s.volume);
    Write8(0x0C, s.pan);
    Write8(0x00, s.control);
  }

  // At power-on (time 0): running, DAC and output on, `n` active voices. Frame 0 is at time 0.
  void Start(int n = 20) {
    Write8(0x4C, 0x07);
    bus.Out8(kMixControl, 0x01);
    Write8(0x0E, static_cast<std::uint8_t>(0xC0 | (n - 1)));
    voices = n;
  }
  Time FrameTime(std::int64_t k) const { return EventTime(0, k, voices, kSlotsPerSecond); }
  // Renders frames up to (not including) frame k and hands them to the sink.
  void RunTo(std::int64_t k) {
    clock.AdvanceTo(FrameTime(k));
    card.Flush();
  }
  void RunFrames(std::int64_t frames) { RunTo(static_cast<std::int64_t>(sink.Frames()) + frames); }

  Clock clock;
  PortBus bus;
  UltraSound card{clock};
  Recorder sink;
  int voices = 14;
};

class UltraSoundTest : public testing::Test, public CardRig {};

// ---- Output rate and the stream -----------------------------------------------------------

TEST(UltraSoundRate, FollowsTheActiveVoices) {
  struct Case {
    std::uint8_t activeVoices;  // register 0Eh
    double rate;
    std::size_t framesInOneSecond;
  };
  const Case cases[] = {
      {0xCD, 44'100, 44'100},     // 14 voices
      {0xD3, 30'870, 30'870},     // 20, as the program sets it
      {0xDF, 19'293.75, 19'294},  // 32
      {0xC5, 44'100, 44'100},     // 6 act as 14
      {0x13, 30'870, 30'870},     // bits 7..5 do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activeVoices);
    CardRig rig;
    rig.Write8(0x0E, c.activeVoices);
    EXPECT_EQ(rig.card.FrameRate(), c.rate);
    rig.clock.AdvanceTo(kSecond);
    rig.card.Flush();
    EXPECT_EQ(rig.sink.Frames(), c.framesInOneSecond);
    EXPECT_EQ(rig.sink.blocks.back().rate, c.rate);
  }
}

TEST_F(UltraSoundTest, StreamIsContinuousAcrossARateChange) {
  clock.AdvanceTo(10 * kMillisecond);  // power-on: 14 voices, held in reset
  Write8(0x0E, 0xD3);                  // the old frames are handed over before the change
  ASSERT_EQ(sink.blocks.size(), 1u);
  EXPECT_EQ(sink.blocks[0].rate, 44'100);
  EXPECT_EQ(sink.blocks[0].start, 0);
  EXPECT_EQ(sink.blocks[0].frames, 441u);
  EXPECT_TRUE(std::all_of(sink.samples.begin(), sink.samples.end(), [](int s) { return s == 0; }));

  clock.AdvanceTo(10 * kMillisecond + kSecond);
  card.Flush();
  ASSERT_GT(sink.blocks.size(), 2u);  // a long stretch arrives in several blocks
  std::int64_t frames = 0;
  for (std::size_t b = 1; b < sink.blocks.size(); ++b) {
    EXPECT_EQ(sink.blocks[b].rate, 30'870);
    EXPECT_EQ(sink.blocks[b].start, EventTime(10 * kMillisecond, frames, 20, kSlotsPerSecond));
    frames += static_cast<std::int64_t>(sink.blocks[b].frames);
  }
  EXPECT_EQ(frames, 30'870);
}

// A write lands on the first frame whose time is not before it.
TEST(UltraSoundTiming, WritesLandOnTheirExactFrame) {
  struct Case {
    Time offset;  // from the time of frame 100
    std::size_t firstChanged;
    bool memory;  // the change is a memory write (else a volume write)
  };
  const Case cases[] = {{-1, 100, false}, {0, 100, false}, {1, 101, false},
                        {-1, 100, true},  {0, 100, true},  {1, 101, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << (c.memory ? " memory" : " volume"));
    CardRig rig;
    rig.Start();
    rig.PokeSample(5, c.memory ? 0 : 0x4000);
    const std::uint16_t volume = c.memory ? 0xFFF0 : 0x0000;
    rig.Program({.position = 5 * kSample, .control = 0x07, .volume = volume});
    rig.clock.AdvanceTo(rig.FrameTime(100) + c.offset);
    if (c.memory) {
      rig.Poke(2 * 5 + 1, 0x40);
    } else {
      rig.Write16(0x09, 0xFFF0);
    }
    rig.RunTo(200);
    for (std::size_t k = 0; k < 200; ++k) {
      ASSERT_EQ(rig.sink.Left(k), k < c.firstChanged ? 0 : 16'352) << k;
    }
  }
}

// ---- Volume, pan, mixing ------------------------------------------------------------------

// A stopped voice sounds the sample at its position: a DC level, volume × sample.
TEST(UltraSoundVolume, FollowsTheLogarithmicCurve) {
  struct Case {
    std::uint16_t volume;
    int sample;
    int out;
  };
  const Case cases[] = {
      {0xFFF0, 32'767, 32'703},                         // V 4095: 511/512
      {0xF000, 32'767, 16'383},                         // one exponent step down: half
      {0xE000, 32'767, 8'191},  {0x8800, 32'767, 191},  // 384 / 2^16
      {0x4E20, 32'767, 15},  // the silent level of the program's curve: −67 dB
      {0x0000, 32'767, 0},      {0x0000, -32'768, -1},  // the shift rounds down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.volume << " " << std::dec << c.sample);
    CardRig rig;
    rig.Start();
    rig.PokeSample(3, c.sample);
    rig.Program({.position = 3 * kSample, .control = 0x07, .volume = c.volume});
    rig.RunFrames(4);
    EXPECT_EQ(rig.sink.Left(3), c.out);
    EXPECT_EQ(rig.sink.Right(3), 0);  // pan 0: the right side is muted, not just quiet
  }
}

TEST(UltraSoundPan, OffsetsGiveTheBalance) {
  struct Case {
    std::uint8_t pan;
    int left, right;
  };
  const Case cases[] = {
      {0, 32'703, 0},
      {7, 18'367, 16'351},  // 0.561 and 0.499: no exact centre
      {8, 16'351, 18'367},
      {15, 0, 32'703},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pan));
    CardRig rig;
    rig.Start();
    rig.PokeSample(3, 32'767);
    rig.Program({.position = 3 * kSample, .control = 0x07, .pan = c.pan});
    rig.RunFrames(2);
    EXPECT_EQ(rig.sink.Left(1), c.left);
    EXPECT_EQ(rig.sink.Right(1), c.right);
  }
}

TEST_F(UltraSoundTest, VoicesSumAtFullScaleAndSaturate) {
  Start();
  PokeSample(0, 10'000);
  PokeSample(1, 32'767);
  PokeSample(2, -32'768);
  for (int v = 0; v < 2; ++v) Program({.voice = v, .position = 0, .control = 0x07});
  for (int v = 2; v < 5; ++v)
    Program({.voice = v, .position = kSample, .control = 0x07, .pan = 15});
  RunFrames(1);
  EXPECT_EQ(sink.Left(0), 2 * 9'980);  // no headroom: each voice at its own full value
  EXPECT_EQ(sink.Right(0), 32'767);    // 3 × 32,703 clips instead of wrapping
  for (int v = 2; v < 5; ++v) Program({.voice = v, .position = 2 * kSample, .control = 0x07});
  RunFrames(1);
  EXPECT_EQ(sink.Left(1), -32'768);
}

// Voices beyond the active count neither sound nor move.
TEST_F(UltraSoundTest, OnlyActiveVoicesPlay) {
  Start(14);
  PokeSample(0, 20'000);
  Program({.voice = 14, .control = 0x07});
  Program({.voice = 15, .control = 0x04});
  RunFrames(10);
  EXPECT_EQ(sink.Left(9), 0);
  Select(15);
  EXPECT_EQ(Position(), 0);
}

// ---- Waves: data, stepping, ends and loops ------------------------------------------------

TEST(UltraSoundWave, ReadsSixteenAndEightBitDataWithInterpolation) {
  struct Case {
    std::uint8_t control;
    std::int32_t position;
    int out;
  };
  const Case cases[] = {
      {0x07, 4 * kSample, 0x1234 * 511 >> 9},                       // word at bytes 8, 9
      {0x07, 4 * kSample + 256, (0x1234 + 0x0F00) / 2 * 511 >> 9},  // halfway to word 5
      {0x07, 4 * kSample + 448, (0x1234 + 7 * 0x0F00) / 8 * 511 >> 9},
      {0x03, 9 * kSample, 0x1200 * 511 >> 9},  // 8-bit: byte 9 as the high byte
      {0x03, 8 * kSample + 256, (0x3400 + 0x1200) / 2 * 511 >> 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.control << " " << c.position);
    CardRig rig;
    rig.Start();
    rig.PokeSample(4, 0x1234);
    rig.PokeSample(5, 0x0F00);
    rig.Program({.position = c.position, .control = c.control});
    rig.RunFrames(1);
    EXPECT_EQ(rig.sink.Left(0), c.out);
  }
}

// The sample after the last one of memory is the first one: the pair wraps at 1 MB.
TEST(UltraSoundWave, InterpolatesAcrossTheTopOfMemory) {
  struct Case {
    std::uint8_t control;
    std::int32_t position;
    int out;
  };
  const Case cases[] = {
      {0x07, 0x7FFFF * kSample + 256, (-0x4000 + 0x1234) / 2 * 511 >> 9},  // word 7FFFFh, word 0
      {0x03, 0xFFFFF * kSample + 256, (0x3400 - 0x4000) / 2 * 511 >> 9},   // byte FFFFFh, byte 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.control << " " << c.position);
    CardRig rig;
    rig.Start();
    rig.Poke(0xFFFFF, 0xC0);    // byte FFFFEh stays 0: word 7FFFFh is −4000h, byte FFFFFh too
    rig.PokeSample(0, 0x1234);  // bytes 0 (34h), 1 (12h)
    rig.Program({.position = c.position, .loopEnd = 0x1FFFFF00, .control = c.control});
    rig.RunFrames(1);
    EXPECT_EQ(rig.sink.Left(0), c.out);
  }
}

TEST(UltraSoundWave, StepsStopsAndLoops) {
  constexpr std::int32_t kStart = 10 * kSample;      // 5120
  constexpr std::int32_t kEnd = 20 * kSample + 256;  // 10,496: loop bounds keep a fraction
  constexpr std::uint16_t kFc = 2 * 1700;            // 1700/512 samples per frame
  struct Case {
    const char* name;
    std::uint8_t control;
    std::uint8_t rampControl;
    std::int32_t from, end;
    int frames;
    std::int32_t position;
    std::uint8_t controlAfter;
  };
  const Case cases[] = {
      // 5120 + 17,000 with the 5376-long loop wrapped three times, the overshoot carried
      {"loop", 0x0C, 0x03, kStart, kEnd, 10, 5'992, 0x0C},
      {"loop backward", 0x4C, 0x03, kEnd, kEnd, 10, 9'624, 0x4C},
      {"bidirectional, down", 0x1C, 0x03, kStart, kEnd, 10, 9'624, 0x5C},
      {"bidirectional, up", 0x1C, 0x03, kStart, kEnd, 7, 6'268, 0x1C},
      // passes the end at the 4th step and stays where that step put it
      {"no loop", 0x04, 0x03, kStart, kEnd, 10, 11'920, 0x05},
      {"rollover", 0x04, 0x07, kStart, kEnd, 10, 22'120, 0x04},
      // an overshoot longer than the loop wraps once per frame
      {"short loop", 0x0C, 0x03, kStart, kStart + 512, 2, 7'496, 0x0C},
      {"stop request", 0x06, 0x03, kStart, kEnd, 10, kStart, 0x06},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardRig rig;
    rig.Start();
    rig.Program({.position = c.from,
                 .loopStart = kStart,
                 .loopEnd = c.end,
                 .frequency = kFc,
                 .control = c.control,
                 .rampControl = c.rampControl});
    rig.RunFrames(c.frames);
    EXPECT_EQ(rig.Position(), c.position);
    EXPECT_EQ(rig.Read8(0x80), c.controlAfter);
  }
}

TEST_F(UltraSoundTest, NonLoopingVoiceFallsSilentAtItsEnd) {
  Start();
  for (std::uint32_t i = 0; i < 16; ++i) PokeSample(i, 20'000);  // zeros follow
  Program({.loopEnd = 15 * kSample});
  RunFrames(40);
  for (std::size_t k = 0; k < 40; ++k) {
    ASSERT_EQ(sink.Left(k), k < 16 ? 19'960 : 0) << k;
  }
  EXPECT_EQ(Read8(0x80) & 0x01, 0x01);  // stopped by the chip
  EXPECT_EQ(Position(), 16 * kSample);
}

// A stopped voice is not muted: it holds its sample, and a volume change then clicks.
TEST_F(UltraSoundTest, StoppedVoiceHoldsItsSample) {
  Start();
  PokeSample(7, 12'000);
  Program({.position = 7 * kSample, .frequency = 4000, .control = 0x06});
  RunFrames(50);
  Write16(0x09, 0xF000);
  RunFrames(50);
  EXPECT_EQ(sink.Left(0), 11'976);
  EXPECT_EQ(sink.Left(49), 11'976);
  EXPECT_EQ(sink.Left(50), 6'000);
  EXPECT_EQ(Position(), 7 * kSample);
}

// FC 276 (period 428) at 20 voices: 276/1024 samples per frame through a 32-sample sine.
TEST_F(UltraSoundTest, LoopingVoicePlaysAtThePitchOfItsFrequency) {
  constexpr int kPeriod = 32;
  Start();
  for (int i = 0; i <= kPeriod; ++i) {
    PokeSample(
        static_cast<std::uint32_t>(i),
        static_cast<int>(std::lround(16'000 * std::sin(2 * std::numbers::pi * i / kPeriod))));
  }
  Program({.loopEnd = kPeriod * kSample, .frequency = 276, .control = 0x0C});
  RunTo(30'870);  // one second
  ASSERT_EQ(sink.Frames(), 30'870u);

  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t k = 1; k < sink.Frames(); ++k) {
    const int a = sink.Left(k - 1), b = sink.Left(k);
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(k - 1) + static_cast<double>(-a) / (b - a);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  const double hz = (crossings - 1) / (last - first) * 30'870;
  const double expected = 30'870.0 * 276 / 1024 / kPeriod;  // 260.0 Hz
  EXPECT_NEAR(hz / expected, 1.0, 0.001) << hz;
}

// Two seconds of a fractional step through a loop with fractional bounds follow the ideal
// sine everywhere: no click at the wraps, no phase lost to the overshoot.
TEST_F(UltraSoundTest, LoopWrapsWithoutAClick) {
  constexpr int kPeriod = 32;
  constexpr std::int32_t kStart = 10 * kSample + 3 * 32;  // 10 3/16 samples
  constexpr std::int32_t kStep = 1001;                    // FC 2002
  Start();
  for (int i = 0; i <= 50; ++i) {
    PokeSample(
        static_cast<std::uint32_t>(i),
        static_cast<int>(std::lround(16'000 * std::sin(2 * std::numbers::pi * i / kPeriod))));
  }
  Program({.position = kStart,
           .loopStart = kStart,
           .loopEnd = kStart + kPeriod * kSample,
           .frequency = 2 * kStep,
           .control = 0x0C});
  RunTo(61'740);
  int worst = 0;
  for (std::size_t k = 0; k < sink.Frames(); ++k) {
    const double samples = (kStart + static_cast<double>(k) * kStep) / kSample;
    const double ideal = 16'000 * std::sin(2 * std::numbers::pi * samples / kPeriod) * 511 / 512;
    worst = std::max(worst, static_cast<int>(std::abs(sink.Left(k) - ideal)));
  }
  EXPECT_LT(worst, 100);  // linear interpolation of 32 points a period: about 80
  EXPECT_EQ(Read8(0x80), 0x0C);
}

// ---- Volume ramps -------------------------------------------------------------------------

// From the program's VolumeCurve[32] (D1A0h) down to its silent level (4E20h) at rate 3Fh:
// V 3354 falls by 63 a frame; the 34th step would pass 4E0h, so the ramp stops there, 1.1 ms
// after it started at 30,870 Hz, one step short of the limit.
TEST_F(UltraSoundTest, RampDownToTheSilentLevelEndsInTime) {
  Start();
  PokeSample(2, 32'767);
  Program({.position = 2 * kSample, .control = 0x07, .volume = 0xD1A0});
  Write8(0x06, 0x3F);
  Write16(0x07, 0x4E20);  // the high byte is the limit
  Write16(0x08, 0xD1A0);
  Write8(0x0D, 0x40);
  RunFrames(33);
  EXPECT_EQ(Read8(0x8D), 0x40);
  EXPECT_EQ(Volume(), 3354 - 33 * 63);
  RunFrames(1);
  EXPECT_EQ(Read8(0x8D), 0x41);
  EXPECT_EQ(Volume(), 1275);
  EXPECT_EQ(sink.Left(0), 32'767 * (256 + 0x1A) >> 11);
  EXPECT_LE(sink.Left(33), 16);  // −66 dB: inaudible
  RunFrames(100);
  EXPECT_EQ(Volume(), 1275);
}

TEST(UltraSoundRamp, StepsAtItsRateAndStopsAtItsLimit) {
  // From V 100h, between the limits 80h (07h = 08h) and 4C0h (08h = 4Ch).
  struct Case {
    std::uint8_t rate;
    std::uint8_t control;
    int frames;
    int volumeAfter;
    std::uint8_t controlAfter;
  };
  const Case cases[] = {
      {0x05, 0x00, 10, 0x100 + 50, 0x00},                                            // every frame
      {0x45, 0x00, 80, 0x100 + 50, 0x00},                                            // every 8th
      {0x45, 0x00, 79, 0x100 + 45, 0x00},      {0x85, 0x00, 640, 0x100 + 50, 0x00},  // every 64th
      {0xC5, 0x00, 1024, 0x100 + 10, 0x00},                                          // every 512th
      {0x3F, 0x00, 20, 0x100 + 15 * 63, 0x01},  // the 16th step would pass 4C0h
      {0x3F, 0x40, 10, 0x100 - 2 * 63, 0x41},   // the 3rd would pass 80h
      {0x3F, 0x08, 16, 0x080, 0x08},            // loop: on from the other limit
      {0x3F, 0x18, 17, 0x100 + 14 * 63, 0x58},  // bidirectional: turns round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.rate} << " " << int{c.control} << " "
                                    << std::dec << c.frames);
    CardRig rig;
    rig.Start();
    rig.Program({.control = 0x07, .volume = 0x1000});
    rig.Write8(0x06, c.rate);
    rig.Write8(0x07, 0x08);
    rig.Write8(0x08, 0x4C);
    rig.Write8(0x0D, c.control);
    rig.RunFrames(c.frames);
    EXPECT_EQ(rig.Volume(), c.volumeAfter);
    EXPECT_EQ(rig.Read8(0x8D), c.controlAfter);
  }
}

// ---- Reset, enables, ports and registers --------------------------------------------------

TEST(UltraSoundReset, SilenceUnlessRunningWithOutputOn) {
  struct Case {
    std::uint8_t reset;       // register 4Ch
    std::uint8_t mixControl;  // port +0
    bool sounds;
    bool runs;
  };
  const Case cases[] = {
      {0x00, 0x01, false, false},  // held in reset: nothing moves
      {0x01, 0x01, false, true},   // running, DAC off
      {0x03, 0x01, true, true},   {0x07, 0x01, true, true},
      {0x07, 0x03, false, true},  // line out off: the program's "muted"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.reset} << " " << int{c.mixControl});
    CardRig rig;
    rig.Write8(0x0E, 0xD3);
    rig.voices = 20;
    for (std::uint32_t i = 0; i < 20; ++i) rig.PokeSample(i, 10'000);
    rig.Program({});
    rig.Write8(0x4C, c.reset);
    rig.bus.Out8(kMixControl, c.mixControl);
    rig.RunFrames(10);
    EXPECT_EQ(rig.sink.Frames(), 10u);
    EXPECT_EQ(rig.sink.Left(9), c.sounds ? 9'980 : 0);
    EXPECT_EQ(rig.Position(), c.runs ? 10 * kSample : 0);
  }
}

TEST_F(UltraSoundTest, PowersOnHeldInResetWithOutputMuted) {
  EXPECT_EQ(Read8(0x4C), 0x00);
  EXPECT_EQ(bus.In8(kMixControl), 0x03);
  EXPECT_EQ(card.FrameRate(), 44'100);
  for (int v : {0, 31}) {
    Select(v);
    EXPECT_EQ(Read8(0x80), 0x03);
    EXPECT_EQ(Read8(0x8D), 0x03);
    EXPECT_EQ(Read16(0x89), 0);
  }
}

TEST_F(UltraSoundTest, RegistersReadBackAsTheChipKeepsThem) {
  struct Case {
    std::uint8_t reg;
    bool word;  // a 16-bit register: written and read as words
    std::uint16_t value;
    std::uint16_t read;  // from reg | 80h
  };
  const Case cases[] = {
      {0x00, false, 0x8B, 0x0B},     // bit 7 (interrupt pending) is not writable
      {0x01, true, 0x1235, 0x1234},  // bit 0 unused
      {0x02, true, 0xFFFF, 0x1FFF},  // 13 address bits
      {0x03, true, 0xFFFF, 0xFFE0},  // 4 fraction bits
      {0x04, true, 0xE123, 0x0123}, {0x05, true, 0x1FFF, 0x1FE0}, {0x06, false, 0xAB, 0xAB},
      {0x08, false, 0xD1, 0xD1},    {0x09, true, 0xD1A7, 0xD1A0},  // bits 3..0 unused
      {0x0A, true, 0xFFFF, 0x1FFF}, {0x0B, true, 0xFFFF, 0xFFFF},  // 9 fraction bits
      {0x0C, false, 0xF7, 0x07},    {0x0D, false, 0x83, 0x03},
  };
  Select(0x25);  // bits 4..0: voice 5
  EXPECT_EQ(bus.In8(kVoiceSelect), 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.reg});
    if (c.word) {
      Write16(c.reg, c.value);
      EXPECT_EQ(Read16(static_cast<std::uint8_t>(c.reg | 0x80)), c.read);
    } else {
      Write8(c.reg, static_cast<std::uint8_t>(c.value));
      EXPECT_EQ(Read8(static_cast<std::uint8_t>(c.reg | 0x80)), c.read);
    }
  }
  Write16(0x07, 0x4E20);  // a word on an 8-bit register: its high byte is the value
  EXPECT_EQ(Read8(0x87), 0x4E);
  Select(4);
  EXPECT_EQ(Read8(0x8C), 0x00);  // the writes went to voice 5 only
}

TEST_F(UltraSoundTest, GlobalRegistersAndStatusReads) {
  Write8(0x41, 0x5F);
  Write8(0x45, 0x0C);
  Write8(0x49, 0x41);
  Write8(0x0E, 0xD3);
  bus.Out8(kMixControl, 0x01);
  EXPECT_EQ(Read8(0x41), 0x1F);  // bit 6 reads as "DMA interrupt pending": never
  EXPECT_EQ(Read8(0x45), 0x0C);
  EXPECT_EQ(Read8(0x49), 0x01);
  EXPECT_EQ(Read8(0x8E), 0xD3);
  EXPECT_EQ(Read8(0x8F), 0xE0);  // no wave or ramp interrupt pending
  EXPECT_EQ(bus.In8(kIrqStatus), 0x00);
  EXPECT_EQ(bus.In8(kMixControl), 0x01);
  bus.Out8(kRegisterSelect, 0x4C);
  EXPECT_EQ(bus.In8(kRegisterSelect), 0x4C);
  EXPECT_EQ(bus.In8(kDataLow), 0x00);  // an 8-bit register has no low byte
}

TEST_F(UltraSoundTest, MemoryIsWrittenThroughTheAddressRegisters) {
  Poke(0x0'0001, 0x11);
  Poke(0xF'FFFF, 0x22);
  Write16(0x43, 0x1234);
  Write8(0x44, 0xF3);  // bits 7..4 are not decoded: 31234h
  bus.Out8(kMemoryData, 0x33);
  EXPECT_EQ(bus.In8(kMemoryData), 0x33);
  // A 16-bit register takes a byte write on +104h only when +105h completes it.
  bus.Out8(kRegisterSelect, 0x43);
  bus.Out8(kDataLow, 0x78);
  bus.Out8(kMemoryData, 0x44);
  bus.Out8(kDataHigh, 0x56);
  bus.Out8(kMemoryData, 0x55);

  const std::uint8_t* memory = card.Memory();
  EXPECT_EQ(memory[0x0'0000], 0x00);
  EXPECT_EQ(memory[0x0'0001], 0x11);
  EXPECT_EQ(memory[0xF'FFFF], 0x22);
  EXPECT_EQ(memory[0x3'1234], 0x44);
  EXPECT_EQ(memory[0x3'5678], 0x55);
}

}  // namespace
}  // namespace platform

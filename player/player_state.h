// The music player's state: PlayerState, its one global record, with the eight ChannelState
// records and the SampleTable. Everything the player keeps between timer interrupts lives
// here; the show reads exactly two fields of it, songPosition and patternRow, as whole words.
//
// Widths are the behaviour: 16-bit fields wrap where the player's arithmetic wraps.
#pragma once

#include <array>
#include <cstdint>

#include "player/module_layout.h"

namespace player {

inline constexpr int kMaxChannels = 8;
inline constexpr int kLastPeriod = 908;  // FrequencyTable covers periods 0..908
inline constexpr std::uint16_t kDefaultGf1BasePort = 0x220;

// What UpdateVoices does with a channel's voice at the next voice update.
enum class TriggerState : std::uint16_t {
  TriggerNone = 0,    // no restart (a sample offset still repositions)
  TriggerSwitch = 1,  // change to the new sample without restarting
  TriggerStart = 2,   // start anew at sampleStart + sampleOffset
};

// How the voice plays its sample: the loop bit of the voice control register, or none.
enum class VoiceMode : std::uint16_t {
  Once = 0,  // to the sample's end, then stop
  Loop = 8,  // from the end back to the loop start
};

// How LoadModule ended.
enum class PlayerError : std::uint16_t {
  None = 0,
  NotEnoughMemory = 3,  // DOS had no block for the patterns or the staging buffer
};

using FrequencyTableType = std::array<std::uint16_t, kLastPeriod + 1>;

struct ChannelState {
  std::uint32_t sampleStart = 0;     // synthesizer byte address of the channel's sample
  std::uint16_t frequency = 0;       // frequency-control value for the next voice update
  std::uint16_t volume = 0;          // channel volume, 0..63
  std::uint16_t previousVolume = 0;  // volume at the start of this tick; 0 after a ramp-down
  std::uint16_t finetune = 0;        // PeriodTable row, 0..15
  std::uint16_t loopStart = 0;       // bytes of 8-bit source data
  std::uint16_t loopLength = 0;      // bytes of 8-bit source data
  std::uint16_t sampleLength = 0;    // playback end in converted bytes from sampleStart
  std::uint16_t period = 0;          // current period, 0 (no note) or 108..907
  std::uint8_t effect = 0;           // effect number of the current row, 0..15
  std::uint8_t effectParam = 0;      // its parameter (3xx and 4xy replace it)
  std::uint8_t vibratoPos = 0;       // 0..255
  std::uint8_t vibratoDepth = 0;     // 4xy memory: depth, 0..15
  std::uint8_t vibratoSpeed = 0;     // 4xy memory: speed in the high nibble
  std::uint16_t targetPeriod = 0;    // the last note given, after finetune
  std::uint8_t portaSpeed = 0;       // 3xx memory
  std::uint16_t ticksSinceRow = 0;   // ticks since the channel's row was processed
  std::uint16_t sampleNumber = 0;    // sample last given, 1..sampleCount (0: none yet)
  std::uint16_t previousSample = 0;  // sampleNumber before it was last set
  std::array<std::uint16_t, 3> arpeggioPeriods{};  // note, note + x, note + y
  std::uint16_t arpeggioPhase = 0;                 // 0..2: which of arpeggioPeriods sounds
  TriggerState triggerState = TriggerState::TriggerNone;
  VoiceMode voiceMode = VoiceMode::Once;
  std::uint16_t sampleOffset = 0;  // converted bytes into the sample for the next voice start
};

struct SampleEntry {
  std::uint16_t sampleStartLow = 0;    // 24-bit synthesizer byte address: bits 15..0
  std::uint8_t sampleStartHigh = 0;    //   and bits 23..16
  std::uint16_t sampleLength = 0;      // converted bytes, 4 × the record's word count
  std::uint8_t sampleVolume = 0;       // record byte as stored (0..64 in a sound module)
  std::uint8_t sampleFinetune = 0;     // record byte as stored (the whole byte)
  std::uint16_t sampleLoopStart = 0;   // bytes of 8-bit source data
  std::uint16_t sampleLoopLength = 0;  // bytes of 8-bit source data, clamped by the loader

  std::uint32_t SampleStart() const {
    return (static_cast<std::uint32_t>(sampleStartHigh) << 16) | sampleStartLow;
  }
};

struct PlayerState {
  // ---- The card ----
  std::uint16_t gf1BasePort = kDefaultGf1BasePort;  // fixed; the card is not searched for
  FrequencyTableType FrequencyTable{};  // period -> frequency control; built by InitSynth

  // ---- The module, as the reader leaves it ----
  const std::uint8_t* moduleImage = nullptr;  // 64 KB window of ModuleImage, during LoadModule
  std::uint16_t moduleReadPos = 0;            // next byte to read; wraps in the 64 KB window
  std::array<std::uint8_t, kHeaderBytes> ModuleHeader{};
  std::uint16_t sampleCount = 0;     // 15 or 31
  std::uint16_t channelCount = 4;    // 4, 6 or 8
  std::uint16_t volumeScale = 64;    // 64, 48 or 32
  std::uint8_t songLength = 0;       // order entries that are played
  std::uint8_t restartPosition = 0;  // where the song goes on after its last entry (< 120)
  std::array<std::uint8_t, kOrderEntries> OrderTable{};
  std::uint16_t patternCount = 0;         // 1 + the largest order entry
  std::uint16_t patternSegment = 0;       // DOS block of PatternMemory (0: none)
  std::uint8_t* PatternMemory = nullptr;  // its bytes
  std::uint32_t patternBytes = 0;         // patternCount × 256 × channelCount
  std::uint16_t stagingSegment = 0;       // DOS block of StagingBuffer, during LoadModule
  std::uint8_t* StagingBuffer = nullptr;
  std::uint32_t dramWriteAddress = 0;  // 24-bit: next synthesizer byte to write
  std::array<SampleEntry, kSampleSlots> SampleTable{};
  PlayerError errorCode = PlayerError::None;

  // ---- The clock ----
  std::uint32_t tickIncrement = 0;    // added on every interrupt; 16.16 ticks per interrupt
  std::uint32_t tickAccumulator = 0;  // a carry out of bit 31 is a tick
  std::uint16_t phaseCount = 0;       // interrupts since the last tick
  std::uint16_t chainCountdown = 0;   // interrupts left before the old handler runs, 55..1
  std::uint16_t oldTimerOffset = 0;   // interrupt vector 8 when playback started
  std::uint16_t oldTimerSegment = 0;

  // ---- The song ----
  std::uint16_t speed = 0;           // ticks per row
  std::uint16_t ticksLeft = 0;       // ticks until the next row tick
  std::uint16_t patternRow = 0;      // published: r + 1 while row r plays, 64 between patterns
  std::uint16_t songPosition = 0;    // published: k + 1 while order entry k plays
  std::uint16_t breakRow = 0;        // row the next pattern starts at
  std::uint32_t patternPointer = 0;  // offset in PatternMemory of the row processed next

  std::array<ChannelState, kMaxChannels> channels{};
};

}  // namespace player

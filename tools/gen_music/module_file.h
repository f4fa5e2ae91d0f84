// The tracker module as the generator builds it: samples, an order table and 64-row patterns of
// eight channels, written out in the 31-sample ProTracker layout with the "8CHN" signature.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "player/module_layout.h"

namespace tools::music {

constexpr int kChannels = 8;
constexpr int kRows = player::kRowsPerPattern;
constexpr int kNotes = 36;  // C-1 .. B-3, the three octaves of the period table
constexpr int kMaxSamples = player::kSampleSlots;
constexpr std::size_t kHeaderBytes = player::kHeaderBytes;
constexpr std::size_t kPatternBytes = kRows * kChannels * player::kNoteBytes;

// Periods of finetune 0, note 0 (C-1) to 35 (B-3).
extern const std::array<std::uint16_t, kNotes> kPeriods;

struct SampleData {
  std::string name;                // up to 22 characters
  std::vector<std::int8_t> bytes;  // even length, at most 65,534 bytes
  int volume = 64;                 // default volume 0..64
  int finetune = 0;                // 0..15 (8..15 are -8..-1)
  int loopStart = 0;               // in bytes, even
  int loopLength = 0;              // in bytes, even; 0 = no loop
};

// One note of one channel: sample 0 = none, note -1 = none.
struct Cell {
  int sample = 0;  // 0..31
  int note = -1;   // -1 or 0..35
  int effect = 0;  // 0..15
  int param = 0;   // 0..255
};

struct Pattern {
  std::array<Cell, kRows * kChannels> cells{};
  Cell& at(int row, int channel) {
    return cells[static_cast<std::size_t>(row * kChannels + channel)];
  }
  const Cell& at(int row, int channel) const {
    return cells[static_cast<std::size_t>(row * kChannels + channel)];
  }
};

struct Module {
  std::string title;
  std::vector<SampleData> samples;   // sample 1 first, at most 31
  std::vector<std::uint8_t> orders;  // the played order entries, at most 128
  std::vector<Pattern> patterns;
};

// The module file. The order table's unused entries are 0 and the restart byte is 127.
std::vector<std::uint8_t> WriteModule(const Module& module);

// The same file with every sample's bytes replaced by what the player's four-tap filter makes
// of them (each byte mixed with the raw bytes 11, 18 and 23 places before it, reaching into the
// preceding data), so that any tracker lets one hear the samples as our player will.
std::vector<std::uint8_t> FilteredCopy(const std::vector<std::uint8_t>& file, const Module& module);

}  // namespace tools::music

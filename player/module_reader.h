// The module reader: takes the tracker module out of ModuleImage once, at start-up, into the
// player's own structures (the header values, the order table, the pattern data in a DOS
// block, the SampleTable), converting and uploading every sample on the way. Playback never
// parses the module and never reads ModuleImage again.
//
// The module's musical content is trusted; its lengths are not trusted for memory: every read
// goes through the 16-bit read position, which wraps inside the 64 KB window of ModuleImage,
// and every write goes to the player's own blocks within their sizes.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "player/gf1.h"
#include "player/player_state.h"

namespace player {

inline constexpr std::uint16_t kStagingParagraphs = 4096;  // 64 KB
inline constexpr std::uint16_t kMaxSampleWords = 16383;    // 4 × words must fit 16 bits

// The DOS memory the reader allocates from: the service and the 1 MB its blocks lie in.
struct DosMemory {
  platform::Dos& dos;
  std::uint8_t* memory;  // linear address 0

  std::uint8_t* Block(std::uint16_t segment) const {
    return memory + (static_cast<std::uint32_t>(segment) << 4);
  }
};

// Copies `count` bytes at moduleReadPos to `destination` and advances moduleReadPos.
void ReadModuleBytes(PlayerState& state, std::uint8_t* destination, std::uint32_t count);
// Reads the module at state.moduleImage. False (errorCode NotEnoughMemory) when DOS memory ran
// out.
bool LoadModule(PlayerState& state, const Gf1& card, const DosMemory& dos);
// Sample conversion and upload. Every sample passes a fixed four-tap filter over the raw module
// bytes, is widened to 16-bit words and is copied byte by byte into synthesizer memory from an
// address one past a multiple of 4: a voice fetching 16-bit samples at the even addresses then
// hears the filtered 8-bit signal in each word's high byte.
// Reads n source bytes at moduleReadPos (advancing it) and writes n converted words, little-
// endian, to `destination`, which must be 4-aligned within its block and hold 2n bytes.
void ReadFilteredSample(PlayerState& state, std::uint8_t* destination, std::uint16_t n);
// Converts the next 2 × words module bytes into the StagingBuffer and uploads them as
// SampleTable[i]; advances dramWriteAddress. words is 3..16,383.
void UploadSample(PlayerState& state, const Gf1& card, int i, std::uint16_t words);

// Releases PatternMemory; only after playback has stopped.
void FreePatterns(PlayerState& state, platform::Dos& dos);

}  // namespace player

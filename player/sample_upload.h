// Sample conversion and upload: every module sample passes a fixed four-tap filter over the
// raw module bytes, is widened to 16-bit words and is copied byte by byte into synthesizer
// memory from an address one past a multiple of 4. A voice fetching 16-bit samples at the
// even addresses then hears the filtered 8-bit signal in each word's high byte.
#pragma once

#include <cstdint>

#include "player/gf1.h"
#include "player/player_state.h"

namespace player {

// Reads n source bytes at moduleReadPos (advancing it) and writes n converted words, little-
// endian, to `destination`, which must be 4-aligned within its block and hold 2n bytes.
void ReadFilteredSample(PlayerState& state, std::uint8_t* destination, std::uint16_t n);
// Converts the next 2 × words module bytes into the StagingBuffer and uploads them as
// SampleTable[i]; advances dramWriteAddress. words is 3..16,383.
void UploadSample(PlayerState& state, const Gf1& card, int i, std::uint16_t words);

}  // namespace player

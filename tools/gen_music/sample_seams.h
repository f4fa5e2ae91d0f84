// Where the samples meet in the card's memory. The player uploads them one after another, each
// run through its four-tap filter, and the card reads on past a sample's last byte: a looped
// voice plays the byte after the sample (the next sample's first) on its way back to the loop
// start, and a one-shot voice that has stopped keeps sounding the bytes it stopped on.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gen_music/module_file.h"

namespace tools::music {

// Rotates each loop (which only moves the point where its notes begin) so that every seam
// meets: the first byte of the sample after a loop equals the loop's own first byte, and the
// last sample, followed by silence on the card, loops through a filtered zero. Among equal
// rotations the one that starts nearest to silence is taken, so a one-shot that stops in front
// of a loop holds as little level as can be. Loops must start after a pre-roll that repeats
// their end (`preRoll` bytes).
void JoinLoopSeams(std::vector<SampleData>& samples, std::size_t preRoll);

}  // namespace tools::music

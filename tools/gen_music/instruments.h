// The module's instruments: every sample synthesized here, with the pitch each note plays.
#pragma once

#include <vector>

#include "tools/gen_music/module_file.h"

namespace tools::music {

// Sample numbers (1-based, in the module's order). The one-shot drums come first, right after
// the pattern data, so the filter's reach before their first bytes finds the silent last row
// of the last pattern; each one-shot ends in silence for the sample after it.
enum class Inst {
  kKick = 1,
  kSnare,
  kHat,
  kClap,
  kNoise,  // looped noise: crash, open hat, wind
  kBass,
  kPadMinor,
  kPadMajor,
  kPadMinor7,
  kPadMajor7,
  kLead,
  kPluck,
  kBell,
  kVox,
  kSub,
  kCount
};

// A note index i of an instrument sounds MIDI pitch i + BaseMidi (about 11 cents flat of
// equal temperament at A = 440 Hz, the same for every instrument).
int BaseMidi(Inst inst);

std::vector<SampleData> BuildSamples();

}  // namespace tools::music

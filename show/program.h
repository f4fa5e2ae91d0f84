// The intro as a program for the emulated PC: its entry point.
#pragma once

#include "platform/pc.h"

namespace show {

// Runs the whole program on `pc`, from its start at the DOS prompt to its end through DOS.
void RunIntro(platform::Pc& pc);

// The active voices the program sets the sound card to for its music: its sound comes at the
// card's rate for them (30,870 Hz).
inline constexpr int kMusicVoices = 20;

// How long a run lasts in emulated seconds, for a frontend's progress: from the two pages'
// pauses, the fade's refreshes of `refreshSeconds` each, and the music's time to the last
// scene's end, which the build found when it played the module: never short of a run, and
// at most about a frame over it.
struct RunLength {
  double showStarts = 0;  // the first scene begins; ESC is looked at from here on
  double ends = 0;        // the program's end after the fade, when no ESC cuts it short
  double closing = 0;     // from the closing path's start (ESC, or the fade's end) to the end
};
RunLength ExpectedRunLength(double refreshSeconds);

}  // namespace show

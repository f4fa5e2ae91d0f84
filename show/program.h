// The intro as a program for the emulated PC: its entry point.
#pragma once

#include "platform/pc.h"

namespace show {

// Runs the whole program on `pc`, from its start at the DOS prompt to its end through DOS.
void RunIntro(platform::Pc& pc);

// The active voices the program sets the sound card to for its music: its sound comes at the
// card's rate for them (30,870 Hz).
inline constexpr int kMusicVoices = 20;

}  // namespace show

// The intro as a program for the emulated PC: its entry point.
#pragma once

#include "platform/pc.h"

namespace show {

// Runs the whole program on `pc`, from its start at the DOS prompt to its end through DOS.
void RunIntro(platform::Pc& pc);

}  // namespace show

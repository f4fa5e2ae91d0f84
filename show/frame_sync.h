// Frame pacing, the abort key and the wait on the music: the show's only clocks are the
// display's vertical retrace and the player's published song position and pattern row.
#pragma once

#include "platform/pc.h"
#include "player/player.h"

namespace show {

// Polls the input status port (3DAh) until bit 3 (vertical retrace) is set, then until it is
// clear: returns as a retrace ends, at the start of the next displayed frame. Called during a
// retrace, it returns when that retrace ends.
void WaitRetrace(platform::Pc& pc);

// One read of the keyboard data port (60h): true when it holds 01h, the press code of ESC.
// The byte is the last one the keyboard sent, so the test holds from the press until the
// keyboard sends anything else (normally the release, 81h).
bool AbortKeyDown(platform::Pc& pc);

// Waits until patternRow modulo 16 is 0, notes that value, then waits until patternRow
// differs from it. Called once at start-up, right after the song is reset (patternRow 64), it
// returns as soon as the player has processed the song's first row.
void WaitRowMultiple16(platform::Pc& pc, const player::Player& player);

}  // namespace show

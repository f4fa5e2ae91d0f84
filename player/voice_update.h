// The voice update: turns the channel states into synthesizer settings. Four interrupts after
// a tick RampDownRestarts fades the voices that are about to restart to the silent level; one
// interrupt later UpdateVoices programs position, loop bounds, volume and frequency of every
// voice and then starts all new notes together.
#pragma once

#include "player/gf1.h"
#include "player/player_state.h"

namespace player {

void RampDownRestarts(PlayerState& state, const Gf1& card);
void UpdateVoices(PlayerState& state, const Gf1& card);

}  // namespace player

// The row engine: the player's sequencer. On a row tick it steps through the song (order
// table, pattern, row), decodes one row of notes into the channel states and runs each
// command's row-tick action; on the ticks between rows it runs the later-tick actions. It
// publishes songPosition and patternRow. It changes player state only: the voices hear the
// result at the next voice update.
#pragma once

#include <cstdint>

#include "player/player_state.h"

namespace player {

// The row tick (ticksLeft reached 0).
void ProcessRow(PlayerState& state);
// A tick between rows.
void ProcessEffectTick(PlayerState& state);

// The VolumeCurve index of channel volume v (0..63), rounded half up.
inline int VolumeIndex(const PlayerState& state, std::uint16_t v) {
  return (v * state.volumeScale + 32) >> 6;
}

}  // namespace player

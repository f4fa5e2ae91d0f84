// The effect commands: each command's action on the row tick and on the later ticks of its
// row, on one channel's state (and for a few commands on the song position, the row, the
// speed and the tick rate).
#pragma once

#include "player/player_state.h"

namespace player {

// After the row's note and sample have been taken (and, for commands 7..F other than ECy and
// EDy, the frequency reset from the period).
void RowTickCommand(PlayerState& state, ChannelState& channel);
// On a later tick, after ticksSinceRow and arpeggioPhase have advanced; not called when the
// channel's effect and parameter are both 0.
void LaterTickCommand(PlayerState& state, ChannelState& channel);

}  // namespace player

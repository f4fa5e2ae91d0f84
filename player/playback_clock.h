// The playback clock: about 1000 timer interrupts a second, each adding tickIncrement to a
// 32-bit accumulator; a carry out of it is a player tick (50 a second at the start). Four and
// five interrupts after a tick the voices are programmed; every 55th interrupt goes on to
// the timer handler that was installed before.
#pragma once

#include <cstdint>

#include "player/gf1.h"
#include "player/player_state.h"

namespace player {

inline constexpr std::uint16_t kPlayerDivisor = 0x04A9;  // the 8253's: 1,193,182 / 1193, 1000.15 Hz
inline constexpr std::uint16_t kStartTickRate = 50;
inline constexpr std::uint16_t kChainInterval = 55;
inline constexpr std::uint16_t kPhaseAtStart = 20;  // no voice work before the first tick
inline constexpr std::uint16_t kRampDownPhase = 4;
inline constexpr std::uint16_t kUpdatePhase = 5;

// patternRow 64, songPosition 0, speed 6, ticksLeft 1; nothing else.
void ResetSong(PlayerState& state);
// The clock as playback starts: 50 ticks a second, the accumulator empty, the next voice work
// and the next chained interrupt at their first counts, every channel silent.
void ResetClock(PlayerState& state);
// tickIncrement = floor(t × 2^32 / 1000), as an integer part and a fraction.
void SetTickRate(PlayerState& state, std::uint16_t ticksPerSecond);
// The player's part of one timer interrupt, after it has been acknowledged: the count, the
// tick (row or effect tick) or the voice work of phases 4 and 5. True when this interrupt
// goes on to the old handler.
bool PlayerInterruptSteps(PlayerState& state, const Gf1& card);

}  // namespace player

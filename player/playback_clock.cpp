/*
 * Drives the music from the timer interrupt: an accumulator decides when a tick falls, the tick
 * changes channel state through the row engine, and later interrupts pass that state to the
 * voices. ResetSong and ResetClock set the counters this relies on.
 */
#include "player/playback_clock.h"

#include "player/row_engine.h"
#include "player/voice_update.h"

namespace player {

void ResetSong(PlayerState& state) {
  // A full row count makes the first ProcessRow start a pattern from the order table.
  state.patternRow = kRowsPerPattern;
  state.songPosition = 0;
  state.speed = 6;
  state.ticksLeft = 1;
}

void ResetClock(PlayerState& state) {
  state.chainCountdown = kChainInterval;
  for (int n = 0; n < state.channelCount; ++n) {
    state.channels[n].frequency = 0;
    state.channels[n].volume = 0;
  }
  SetTickRate(state, kStartTickRate);
  state.tickAccumulator = 0;
  state.phaseCount = kPhaseAtStart;
}

// Two 16-bit steps: integer part floor(t × 65536 / 1000) with remainder r, then the fraction
// floor(r × 65536 / 1000).
void SetTickRate(PlayerState& state, std::uint16_t ticksPerSecond) {
  const std::uint32_t scaled = static_cast<std::uint32_t>(ticksPerSecond) << 16;
  const std::uint32_t integer = scaled / 1000;
  const std::uint32_t fraction = ((scaled % 1000) << 16) / 1000;
  // For 50: 3276 remainder 800, fraction 52428, together 214,748,364. The integer part fits its 16
  // bits only below 1000 ticks a second.
  state.tickIncrement = (integer << 16) | fraction;
}

bool PlayerInterruptSteps(PlayerState& state, const Gf1& card) {
  ++state.phaseCount;
  const std::uint32_t before = state.tickAccumulator;
  state.tickAccumulator += state.tickIncrement;
  if (state.tickAccumulator < before) {  // carried out of bit 31: a tick
    // Voice phases count from here, so kUpdatePhase is reached only when ticks lie at least six
    // interrupts apart.
    state.phaseCount = 0;
    if (--state.ticksLeft == 0) {
      ProcessRow(state);
    } else {
      ProcessEffectTick(state);
    }
  } else if (state.phaseCount == kRampDownPhase) {
    RampDownRestarts(state, card);
  } else if (state.phaseCount == kUpdatePhase) {
    UpdateVoices(state, card);
  }
  if (--state.chainCountdown != 0) return false;
  // 1000 / 55 keeps the old handler near its usual 18.2 calls a second.
  state.chainCountdown = kChainInterval;
  return true;
}

}  // namespace player

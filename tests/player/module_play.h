// Loading and playing any 64 KB of module bytes on a bare bus, with the state's limits checked
// after every interrupt. Shared by the robustness test and the fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/period_tables.h"
#include "player/playback_clock.h"
#include "tests/player/player_fixture.h"

namespace player::test {

// The first limit the state breaks, or an empty text.
inline std::string BrokenLimit(const PlayerState& s) {
  if (s.patternRow > kRowsPerPattern) return "patternRow above 64";
  if (s.patternPointer > s.patternBytes) return "patternPointer past PatternMemory";
  if (s.songPosition > 255 + 1) return "songPosition";
  if (s.speed == 0 || s.speed > 31) return "speed";
  for (int n = 0; n < s.channelCount; ++n) {
    const ChannelState& c = s.channels[n];
    if (c.period > kLastPeriod || c.targetPeriod > kLastPeriod) return "period";
    for (std::uint16_t p : c.arpeggioPeriods) {
      if (p > kLastPeriod) return "arpeggio period";
    }
    if (c.volume > 63 || c.previousVolume > 63) return "volume";
    if (c.finetune >= kFinetunes) return "finetune";
    if (c.sampleNumber > s.sampleCount || c.previousSample > s.sampleCount) return "sample number";
    if (c.arpeggioPhase > 2 || c.triggerState > TriggerState::TriggerStart)
      return "phase or trigger";
    if (c.sampleLength != 0 && c.sampleOffset >= c.sampleLength) return "sample offset";
  }
  return {};
}

struct PlayResult {
  bool loaded = false;
  int rows = 0;
  std::string broken;  // the first limit broken, with the interrupt it broke on
};

// Loads the 65,536 bytes of `image` and plays them for `interrupts` timer interrupts.
inline PlayResult PlayModule(const std::vector<std::uint8_t>& image, int interrupts) {
  platform::PortBus bus;
  TestDos dos;
  PlayerState state;
  const Gf1 card{bus, kDefaultGf1BasePort};
  InitSynth(state, card);
  ResetSong(state);
  state.moduleImage = image.data();
  PlayResult result;
  result.loaded = LoadModule(state, card, dos.Memory());
  if (!result.loaded) return result;
  ResetClock(state);
  for (int i = 1; i <= interrupts && result.broken.empty(); ++i) {
    const std::uint16_t row = state.patternRow;
    PlayerInterruptSteps(state, card);
    if (state.patternRow != row) ++result.rows;
    result.broken = BrokenLimit(state);
    if (!result.broken.empty()) result.broken += " at interrupt " + std::to_string(i);
  }
  return result;
}

}  // namespace player::test

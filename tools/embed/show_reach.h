// The proof the build makes that the show reaches its end with a module: the module is
// loaded and played through the player itself, interrupt by interrupt, headless and on a bare
// port bus (no card renders, no picture is drawn), against the music waits the show makes:
//
// - at the start, WaitRowMultiple16: the pattern row must leave the value it has after the
//   song's reset (64) once the song's first row has been processed;
// - each scene's end test (show/show_end.h), made once a frame: songPosition must stand at the
//   scene's end value for at least one frame period (14.27 ms), so that an end test, at
//   whatever phase the frames fall, sees it.
//
// Every wait must be met, and the last scene's end (song position 38) reached, within
// kShowReachBound of emulated time from the music's start. The check is pessimistic: it takes
// each scene as ending one frame period after its value is first held, the latest an end test
// can come, so a module it accepts ends the show whatever the frames' phase.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "show/show_end.h"

namespace tools {

inline constexpr double kShowReachBoundSeconds = 3600;  // one hour of emulated time

struct ShowReach {
  std::optional<std::string> stall;  // where and why the show would stop for good
  double musicSeconds = 0;           // from the music's start to the last scene's end
};

// `module` is a file that CheckModule accepted. `scenes` are the scene ends in order.
ShowReach PlayAgainstTheShow(std::span<const std::uint8_t> module,
                             std::span<const show::SceneEnd> scenes = show::kSceneEnds,
                             double boundSeconds = kShowReachBoundSeconds);

}  // namespace tools

// Where the show ends in the song: the last scene ends, and the fade begins, when the player's
// songPosition reaches this value, so the music must reach it and must not jump past any
// scene's end before it. The scene table (timeline.cpp) is checked against it.
#pragma once

#include <cstdint>

namespace show {

inline constexpr std::int16_t kShowEndPosition = 38;

}  // namespace show

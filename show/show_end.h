// Where each scene ends in the song, and so where the show ends: the music waits the show
// makes. Each scene ends at the first end test (one a frame) where the player's songPosition
// equals its value, scene 3 where it is that value or more (signed); the last scene ends,
// and the fade begins, at kShowEndPosition. The build plays the module against this table
// before it embeds it (tools/embed/show_reach.h); the scene table (timeline.cpp) is checked
// against it.
#pragma once

#include <cstdint>
#include <iterator>

namespace show {

struct SceneEnd {
  std::int16_t endsAt;  // songPosition that ends the scene
  bool orMore;          // ends at any songPosition from endsAt on (signed)
};

inline constexpr SceneEnd kSceneEnds[] = {
    {2, false},  {3, false},  {5, true},   {9, false},  {13, false}, {14, false}, {15, false},
    {16, false}, {17, false}, {18, false}, {19, false}, {21, false}, {23, false}, {25, false},
    {27, false}, {29, false}, {31, false}, {35, false}, {36, false}, {37, false}, {38, false},
};

inline constexpr std::int16_t kShowEndPosition = kSceneEnds[std::size(kSceneEnds) - 1].endsAt;

}  // namespace show

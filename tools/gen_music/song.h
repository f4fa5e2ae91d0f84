// The composition: fifteen patterns and the order table that lays them under the show.
#pragma once

#include "tools/gen_music/module_file.h"

namespace tools::music {

// The whole module: samples, 41 orders over patterns 0 to 14, F03 on row 0 of every pattern.
Module ComposeSong();

}  // namespace tools::music

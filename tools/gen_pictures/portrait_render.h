// Lights and photographs the sitter: rays from a camera 1.6 m away and a little above his eyes,
// a key light high on the viewer's left with soft shadows, a weak fill, a kicker and a hair light
// from behind, and ambient light dimmed by occlusion.
#pragma once

#include <vector>

#include "tools/gen_pictures/pictures.h"

namespace tools::pictures {

struct Exposure {
  std::vector<double> light;     // kPixels: light reaching the film, about 0..1.5
  std::vector<double> coverage;  // kPixels: share of the pixel covered by the sitter, 0..1
  std::vector<double> blur;      // kPixels: the lens's blur there, pixels (0 in focus)
};

Exposure PhotographSitter();

}  // namespace tools::pictures

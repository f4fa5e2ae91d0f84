// Looking at the pictures the way the show presents them: through its palettes, the logo after
// the start-up softening, all widened to 640×480 so that the 4:3 shape is right.
#pragma once

#include <string>
#include <vector>

#include "tools/common/png.h"
#include "tools/gen_pictures/pictures.h"

namespace tools::pictures {

struct Preview {
  std::string name;
  RgbImage image;
};

std::vector<Preview> MakePreviews(const Picture& portrait, const Picture& trefoil,
                                  const Picture& logo);

// The start-up softening of the logo: the four-neighbour glow pass, forward from offset 0 over
// 81,600 offsets of a 65,536-byte area holding the picture in its first 64,000 bytes.
std::vector<std::uint8_t> SoftenedLogo(const Picture& logo);

}  // namespace tools::pictures

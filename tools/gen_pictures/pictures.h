// The three stored pictures: 320×200 palette indices each, made from nothing but code.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/common/png.h"

namespace tools::pictures {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kPixels = kWidth * kHeight;
// The display shows 320×200 at 4:3, so a pixel is 6/5 as tall as it is wide; the pictures are
// drawn for that shape so that circles come out round on the screen.
inline constexpr double kPixelAspect = 1.2;

using Picture = std::vector<std::uint8_t>;  // kPixels indices, rows top to bottom

// The portrait: 0 for the background, 57 grey levels from 6 to 91 for the man.
Picture MakePortrait();
// The radiation trefoil: 0 for the symbol, 63 for the background.
Picture MakeTrefoil();
// The trefoil's shape: is the point (x, y), in units of the central disc's radius R from its
// centre, y pointing down, inside the symbol? The disc, and three blades, each a 60° sector of
// the ring from 1.5 R to 5 R, one pointing down.
bool InTrefoil(double x, double y);
// The stored picture's trefoil: its centre (pixel units) and R in rows and in columns.
inline constexpr double kTrefoilCentreX = 160.0, kTrefoilCentreY = 100.0;
inline constexpr double kTrefoilRadiusRows = 17.0;
inline constexpr double kTrefoilRadiusColumns = kTrefoilRadiusRows * kPixelAspect;
// The logo: an emblem and the group's name, 91 on 0.
Picture MakeLogo();

using ViewPalette = std::vector<std::array<std::uint8_t, 3>>;
// The palettes stored in the files to view the pictures by, close to the ones the show uses:
// the grey ramp of the ripple scenes (index 95 white, 96–152 white, pink above) and the grey
// ramp of the opening scene (index n grey n − 1, white from 64).
ViewPalette PicturePaletteView();
ViewPalette GreyWhitePaletteView();

IndexedImage ToImage(const Picture& picture, const ViewPalette& palette);

}  // namespace tools::pictures

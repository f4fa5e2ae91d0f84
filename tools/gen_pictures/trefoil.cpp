// The radiation trefoil in the proportions of the warning sign: a central disc of radius R and
// three blades, each a 60° sector of the ring from 1.5 R to 5 R, 120° apart, one pointing
// straight down and two up to the left and right, with the gap between those two on top.
#include "tools/gen_pictures/numeric.h"
#include "tools/gen_pictures/pictures.h"

namespace tools::pictures {
namespace {

constexpr std::uint8_t kSymbol = 0;
constexpr std::uint8_t kBackground = 63;
// The disc's centre is the picture's middle and R is 17 rows (pictures.h): the lower blade then
// ends at row 185, clear of the band that the show later fills over rows 187 and below, and the
// upper blades at row 27.
constexpr int kSamples = 4;  // per axis; a pixel is symbol when most of its area is

}  // namespace

bool InTrefoil(double x, double y) {
  const double r2 = x * x + y * y;
  if (r2 <= 1.0) return true;
  if (r2 < 1.5 * 1.5 || r2 > 5.0 * 5.0) return false;
  // Blade centres at 90° (down), 210° and 330° (upper left and upper right, y down); a point lies
  // in a blade when it is within 30° of its centre line, i.e. cos(angle) ≥ cos 30° = √3/2.
  const double r = Sqrt(r2);
  const double cos30 = 0.86602540378443865;
  const double axes[3][2] = {{0.0, 1.0}, {-cos30, -0.5}, {cos30, -0.5}};
  for (const auto& axis : axes) {
    if (x * axis[0] + y * axis[1] >= cos30 * r) return true;
  }
  return false;
}

namespace {

double Coverage(int px, int py) {
  int inside = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const double x = px + (sx + 0.5) / kSamples - kTrefoilCentreX;
      const double y = py + (sy + 0.5) / kSamples - kTrefoilCentreY;
      if (InTrefoil(x / kTrefoilRadiusColumns, y / kTrefoilRadiusRows)) ++inside;
    }
  }
  return static_cast<double>(inside) / (kSamples * kSamples);
}

}  // namespace

Picture MakeTrefoil() {
  Picture picture(kPixels, kBackground);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (Coverage(x, y) > 0.5) picture[y * kWidth + x] = kSymbol;
    }
  }
  return picture;
}

}  // namespace tools::pictures

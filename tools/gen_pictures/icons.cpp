#include "tools/gen_pictures/icons.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/gen_pictures/pictures.h"

namespace tools::pictures {
namespace {

// The drawing on a square of 256 units: the yellow disc fills it but for a margin, the
// trefoil's blades reach 100 units from the centre (R = 20).
constexpr double kSide = 256;
constexpr double kDiscRadius = 124;
constexpr double kRadius = 20;  // R, the central disc's radius
constexpr int kSamples = 8;     // per axis and pixel
constexpr std::uint8_t kYellow[3] = {0xF7, 0xC8, 0x00};

}  // namespace

RgbaImage MakeIcon(int size) {
  RgbaImage icon{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
  const double unit = kSide / size;  // drawing units per pixel
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int disc = 0, symbol = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) * unit - kSide / 2;
          const double y = (py + (sy + 0.5) / kSamples) * unit - kSide / 2;
          if (x * x + y * y > kDiscRadius * kDiscRadius) continue;
          ++disc;
          symbol += InTrefoil(x / kRadius, y / kRadius);
        }
      }
      std::uint8_t* out = &icon.pixels[(static_cast<std::size_t>(py) * size + px) * 4];
      // Straight colour: the yellow share of what is covered; black for the rest.
      for (int c = 0; c < 3; ++c) {
        out[c] = disc == 0 ? 0 : static_cast<std::uint8_t>(std::lround(kYellow[c] * (disc - symbol) / static_cast<double>(disc)));
      }
      out[3] = static_cast<std::uint8_t>(std::lround(255.0 * disc / (kSamples * kSamples)));
    }
  }
  return icon;
}

std::string MakeIconSvg() {
  char text[4096];
  int n = std::snprintf(text, sizeof text,
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                        "viewBox=\"0 0 256 256\">\n"
                        "  <title>trefoil</title>\n"
                        "  <circle cx=\"128\" cy=\"128\" r=\"%g\" fill=\"#%02X%02X%02X\"/>\n"
                        "  <g fill=\"#000000\">\n"
                        "    <circle cx=\"128\" cy=\"128\" r=\"%g\"/>\n",
                        kDiscRadius, kYellow[0], kYellow[1], kYellow[2], kRadius);
  // Each blade: the ring from 1.5 R to 5 R between its centre line ± 30°, y pointing down.
  for (const double centre : {90.0, 210.0, 330.0}) {
    const auto at = [](double radius, double degrees, double& x, double& y) {
      x = 128 + radius * std::cos(degrees * std::numbers::pi / 180);
      y = 128 + radius * std::sin(degrees * std::numbers::pi / 180);
    };
    double x1, y1, x2, y2, x3, y3, x4, y4;
    at(1.5 * kRadius, centre - 30, x1, y1);
    at(5 * kRadius, centre - 30, x2, y2);
    at(5 * kRadius, centre + 30, x3, y3);
    at(1.5 * kRadius, centre + 30, x4, y4);
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                       "    <path d=\"M %.3f %.3f L %.3f %.3f A %g %g 0 0 1 %.3f %.3f L %.3f %.3f "
                       "A %g %g 0 0 0 %.3f %.3f Z\"/>\n",
                       x1, y1, x2, y2, 5 * kRadius, 5 * kRadius, x3, y3, x4, y4, 1.5 * kRadius,
                       1.5 * kRadius, x1, y1);
  }
  std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "  </g>\n</svg>\n");
  return text;
}

}  // namespace tools::pictures

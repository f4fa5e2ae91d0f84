/*
 * Turns palette-indexed pictures into RGB images by building 256-entry views from six-bit grey
 * levels and looking up each pixel in one of them. MakePreviews picks the palette and index offset
 * for each picture, and Widened does the lookup and scaling. The logo is also passed through
 * SoftenedLogo first for a second preview.
 */
#include "tools/gen_pictures/previews.h"

#include <algorithm>

namespace tools::pictures {
namespace {

constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 480;

// Adding 31 before dividing rounds to the nearest level: 63 gives 255 and 32 gives 130.
std::uint8_t Widen(int sixBit) { return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63); }

std::array<std::uint8_t, 3> Grey(int sixBit) {
  const std::uint8_t v = Widen(sixBit);
  return {v, v, v};
}

// Entry n = grey (n − 1) / 2 for n = 1..128, white above: the palette of the zoom scene.
ViewPalette DoubleGreyPaletteView() {
  ViewPalette palette(256, Grey(63));
  palette[0] = Grey(0);
  for (int n = 1; n <= 128; ++n) palette[n] = Grey((n - 1) / 2);
  return palette;
}

RgbImage Widened(const std::vector<std::uint8_t>& indices, const ViewPalette& palette,
                 int brighten) {
  RgbImage image{kPreviewWidth, kPreviewHeight, {}};
  image.pixels.reserve(kPreviewWidth * kPreviewHeight * 3);
  for (int y = 0; y < kPreviewHeight; ++y) {
    // Integer division repeats source rows unevenly, 3, 2, 3, 2, 2 times, so 5 rows fill 12.
    const int row = y * kHeight / kPreviewHeight;
    for (int x = 0; x < kPreviewWidth; ++x) {
      // The offset moves the index, not the colour, and wraps past 255: with 32 added, 224 lands
      // on entry 0.
      const int index = (indices[row * kWidth + x / 2] + brighten) & 0xFF;
      image.pixels.insert(image.pixels.end(), palette[index].begin(), palette[index].end());
    }
  }
  return image;
}

}  // namespace

ViewPalette PicturePaletteView() {
  ViewPalette palette(256, Grey(63));
  palette[0] = Grey(0);
  for (int n = 1; n <= 95; ++n) palette[n] = Grey((n - 1) * 63 / 94);
  for (int n = 153; n < 256; ++n) {
    const int g = 25 + (n - 153) * 11 / 101;
    palette[n] = {Widen(63), Widen(g > 36 ? 36 : g), Widen(63)};
  }
  return palette;
}

ViewPalette GreyWhitePaletteView() {
  ViewPalette palette(256, Grey(63));
  palette[0] = Grey(0);
  for (int n = 1; n <= 64; ++n) palette[n] = Grey(n - 1);
  return palette;
}

IndexedImage ToImage(const Picture& picture, const ViewPalette& palette) {
  IndexedImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels = picture;
  image.palette = palette;
  // 320 columns by 200 rows at 5:6 pixels give 1600:1200, which is 4:3.
  image.aspectX = 5;
  image.aspectY = 6;
  return image;
}

std::vector<std::uint8_t> SoftenedLogo(const Picture& logo) {
  std::vector<std::uint8_t> area(65536, 0);
  std::copy(logo.begin(), logo.end(), area.begin());
  // The 16-bit offset wraps after 65,536 steps, so the first 16,064 offsets are softened twice.
  std::uint16_t p = 0;
  for (int count = 0; count < 81600; ++count, ++p) {
    const int sum =
        area[static_cast<std::uint16_t>(p + 320)] + area[static_cast<std::uint16_t>(p - 1)] +
        area[static_cast<std::uint16_t>(p + 1)] + area[static_cast<std::uint16_t>(p - 320)];
    const int t = sum - 10;
    // Written in place: the left and upper neighbours are already softened, the right and lower
    // ones not yet. Four neighbours of 20 give 70 / 4 = 17.
    area[p] = static_cast<std::uint8_t>(t < 0 ? 0 : t / 4);
  }
  return area;
}

std::vector<Preview> MakePreviews(const Picture& portrait, const Picture& trefoil,
                                  const Picture& logo) {
  const ViewPalette picture = PicturePaletteView();
  const ViewPalette doubleGrey = DoubleGreyPaletteView();
  return {
      {"portrait", Widened(portrait, picture, 0)},
      {"portrait_brightened", Widened(portrait, picture, 32)},
      {"portrait_zoom", Widened(portrait, doubleGrey, 0)},
      {"trefoil", Widened(trefoil, picture, 0)},
      {"logo", Widened(logo, GreyWhitePaletteView(), 0)},
      {"logo_softened", Widened(SoftenedLogo(logo), GreyWhitePaletteView(), 0)},
  };
}

}  // namespace tools::pictures

/*
 * Scans a picture's palette indices row by row and reports the first pixel whose value or place
 * its kind does not allow. The size is tested first, since the scan relies on the fixed 320×200
 * size to find each pixel. The portrait and the trefoil are judged by value alone, the logo also
 * by position.
 */
#include "tools/embed/picture_check.h"

namespace tools {
namespace {

constexpr int kPortraitMaxValue = 91;
constexpr int kTrefoilSymbol = 0, kTrefoilBackground = 63;
constexpr int kLogoValue = 91;
// Both ends are included, which leaves the logo 143 rows and 171 columns.
constexpr int kLogoFirstRow = 27, kLogoLastRow = 169;
constexpr int kLogoFirstColumn = 73, kLogoLastColumn = 243;

std::string Pixel(int x, int y, int value) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has value " +
         std::to_string(value);
}

std::optional<std::string> CheckLogoPixel(int x, int y, int value) {
  if (value != 0 && value != kLogoValue)
    return Pixel(x, y, value) + "; the logo uses only 0 and 91";
  // Background is allowed anywhere, so the row and column limits below apply to 91 alone.
  if (value == 0) return std::nullopt;
  if (y < kLogoFirstRow || y > kLogoLastRow) {
    return Pixel(x, y, value) + "; rows 0 to 26 and 170 to 199 must be all 0";
  }
  if (x < kLogoFirstColumn || x > kLogoLastColumn) {
    return Pixel(x, y, value) + "; the logo must lie within columns 73 to 243";
  }
  return std::nullopt;
}

std::optional<std::string> CheckValue(PictureKind kind, int x, int y, int value) {
  switch (kind) {
    case PictureKind::Portrait:
      if (value > kPortraitMaxValue) return Pixel(x, y, value) + "; the portrait uses 0 to 91";
      return std::nullopt;
    case PictureKind::Trefoil:
      if (value != kTrefoilSymbol && value != kTrefoilBackground) {
        return Pixel(x, y, value) + "; the trefoil uses only 0 (symbol) and 63 (background)";
      }
      return std::nullopt;
    case PictureKind::Logo: return CheckLogoPixel(x, y, value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckPicture(const IndexedImage& image, PictureKind kind) {
  if (image.width != kPictureWidth || image.height != kPictureHeight) {
    return std::to_string(image.width) + "×" + std::to_string(image.height) +
           " pixels, the picture must be 320×200";
  }
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // Rows are stored one after another: pixel (73, 27) is at 27 * 320 + 73 = 8,713.
      const int value = image.pixels[static_cast<std::size_t>(y) * kPictureWidth + x];
      if (auto problem = CheckValue(kind, x, y, value)) return problem;
    }
  }
  return std::nullopt;
}

}  // namespace tools

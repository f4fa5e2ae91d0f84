#include "frontends/live/picture.h"

#include <algorithm>
#include <array>

#include "tools/common/frame_image.h"

namespace tools {
namespace {

// The smallest exact 4:3 integer multiple of 320×200: 5 × 320 by 6 × 200.
constexpr int kExactWidth = 1600;
constexpr int kExactHeight = 1200;

std::uint32_t Argb(const std::array<std::uint8_t, 3>& rgb) {
  return 0xFF000000u | static_cast<std::uint32_t>(rgb[0]) << 16 |
         static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

}  // namespace

PictureLayout LayoutPicture(int drawableWidth, int drawableHeight, int sourceWidth,
                            int sourceHeight) {
  PictureLayout layout;
  if (drawableWidth <= 0 || drawableHeight <= 0) return layout;
  const int k = std::min(drawableWidth / kExactWidth, drawableHeight / kExactHeight);
  if (k >= 1) {
    layout.width = kExactWidth * k;
    layout.height = kExactHeight * k;
  } else if (drawableWidth * 3 <= drawableHeight * 4) {
    layout.width = drawableWidth;
    layout.height = drawableWidth * 3 / 4;
  } else {
    layout.height = drawableHeight;
    layout.width = drawableHeight * 4 / 3;
  }
  layout.x = (drawableWidth - layout.width) / 2;
  layout.y = (drawableHeight - layout.height) / 2;
  layout.prescaleX = std::max(1, layout.width / sourceWidth);
  layout.prescaleY = std::max(1, layout.height / sourceHeight);
  layout.exact = sourceWidth * layout.prescaleX == layout.width &&
                 sourceHeight * layout.prescaleY == layout.height;
  return layout;
}

std::pair<int, int> DefaultWindowSize(int usableWidth, int usableHeight) {
  const int k = std::min(usableWidth / kExactWidth, usableHeight / kExactHeight);
  if (k >= 1) return {kExactWidth, kExactHeight};
  int height = usableHeight * 7 / 8;
  int width = height * 4 / 3;
  if (width > usableWidth * 7 / 8) {
    width = usableWidth * 7 / 8;
    height = width * 3 / 4;
  }
  return {std::max(320, width & ~1), std::max(240, height & ~1)};
}

// ---- FramePixels ----------------------------------------------------------------------------

bool FramePixels::Convert(const platform::ScannedFrame& frame) {
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  std::vector<std::uint8_t> key(content.begin(), content.end());
  key.insert(key.end(), frame.dac.begin(), frame.dac.end());
  if (frame.mode == mode_ && key == lastFrame_) return false;
  if (frame.mode == platform::kGraphicsMode) {
    ConvertGraphics(frame);
  } else {
    ConvertText(frame);
  }
  mode_ = frame.mode;
  lastFrame_ = std::move(key);
  return true;
}

void FramePixels::ConvertGraphics(const platform::ScannedFrame& frame) {
  std::array<std::uint32_t, 256> palette;
  for (int i = 0; i < 256; ++i) palette[i] = Argb(DacColour(frame.dac, i));
  width_ = platform::kScreenWidth;
  height_ = platform::kScreenHeight;
  pixels_.resize(static_cast<std::size_t>(width_) * height_);
  std::transform(frame.pixels.begin(), frame.pixels.end(), pixels_.begin(),
                 [&palette](std::uint8_t index) { return palette[index]; });
}

void FramePixels::ConvertText(const platform::ScannedFrame& frame) {
  const IndexedImage image = TextFrameImage(frame);
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t c = 0; c < image.palette.size() && c < palette.size(); ++c) {
    palette[c] = Argb(image.palette[c]);
  }
  width_ = image.width;
  height_ = image.height;
  pixels_.resize(image.pixels.size());
  std::transform(image.pixels.begin(), image.pixels.end(), pixels_.begin(),
                 [&palette](std::uint8_t index) { return palette[index & 0x0F]; });
}

}  // namespace tools

/*
 * Turns scanned frames into 32-bit pixels and works out where they go in the window. The layout
 * tries whole multiples first when integer scaling is asked for, then falls back to a 4:3
 * rectangle with a prescale and a flag saying whether filtering is needed. Frame conversion builds
 * a colour table from the DAC and maps each pixel through it, after comparing the frame with the
 * last one to skip repeats. Notes are drawn separately, as small images of their own.
 */
#include "frontends/live/picture.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/text_font.h"
#include "tools/common/frame_image.h"

namespace frontends {
namespace {

// The smallest exact 4:3 integer multiple of 320×200: 5 × 320 by 6 × 200.
constexpr int kExactWidth = 1600;
constexpr int kExactHeight = 1200;

// Alpha is fully opaque: 0x12, 0x34, 0x56 gives 0xFF123456.
std::uint32_t Argb(const std::array<std::uint8_t, 3>& rgb) {
  return 0xFF000000u | static_cast<std::uint32_t>(rgb[0]) << 16 |
         static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

// Whole multiples each way whose shape is nearest 4:3 (see the header); false when even 1×
// does not fit.
bool IntegerLayout(int drawableWidth, int drawableHeight, int sourceWidth, int sourceHeight,
                   PictureLayout& layout) {
  constexpr double kShape = 4.0 / 3.0, kNearEnough = 0.125;
  struct Choice {
    int x = 0, y = 0;
    double error = 0;
  };
  std::optional<Choice> best;
  // Any shape near 4:3 beats any that is not. Among near ones the larger area wins, then the
  // smaller error; among the others the smaller error wins, then the larger area. Text in
  // 1920×1080 has no near choice: 1×1 and 2×2 are equally far off, so 2×2 is taken.
  const auto better = [](const Choice& a, const Choice& b) {
    const bool nearA = a.error <= kNearEnough, nearB = b.error <= kNearEnough;
    if (nearA != nearB) return nearA;
    const int areaA = a.x * a.y, areaB = b.x * b.y;
    if (nearA) return areaA != areaB ? areaA > areaB : a.error < b.error;
    return a.error != b.error ? a.error < b.error : areaA > areaB;
  };
  for (int y = 1; y * sourceHeight <= drawableHeight; ++y) {
    for (int x = 1; x * sourceWidth <= drawableWidth; ++x) {
      const double shape = static_cast<double>(x * sourceWidth) / (y * sourceHeight);
      // The larger of the two ratios makes too wide and too narrow count alike. For 320×200 in
      // 1920×1080, 4×5 gives 1280×1000, shape 1.28 and error 0.042, and is the largest near
      // choice.
      const Choice choice{x, y, std::max(shape / kShape, kShape / shape) - 1};
      if (!best || better(choice, *best)) best = choice;
    }
  }
  // The layout is still untouched here, so the caller can go on to fill it by the sharp rules.
  if (!best) return false;
  layout.prescaleX = best->x;
  layout.prescaleY = best->y;
  layout.width = sourceWidth * best->x;
  layout.height = sourceHeight * best->y;
  layout.x = (drawableWidth - layout.width) / 2;
  layout.y = (drawableHeight - layout.height) / 2;
  layout.exact = true;
  return true;
}

}  // namespace

PictureLayout LayoutPicture(int drawableWidth, int drawableHeight, int sourceWidth,
                            int sourceHeight, Scaling scaling) {
  PictureLayout layout;
  // An area without pixels gets the default layout: an empty rectangle, prescale 1.
  if (drawableWidth <= 0 || drawableHeight <= 0) return layout;
  if (scaling == Scaling::Integer &&
      IntegerLayout(drawableWidth, drawableHeight, sourceWidth, sourceHeight, layout)) {
    return layout;
  }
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
  // At 1440×1080 a 320×200 source is prescaled 4×5 to 1280×1000, which leaves a remainder to
  // filter, so exact is false. The floor of 1 covers a rectangle smaller than the source.
  layout.prescaleX = std::max(1, layout.width / sourceWidth);
  layout.prescaleY = std::max(1, layout.height / sourceHeight);
  layout.exact = sourceWidth * layout.prescaleX == layout.width &&
                 sourceHeight * layout.prescaleY == layout.height;
  return layout;
}

std::pair<int, int> DefaultWindowSize(int usableWidth, int usableHeight) {
  const int k = std::min(usableWidth / kExactWidth, usableHeight / kExactHeight);
  if (k >= 1) return {kExactWidth, kExactHeight};
  // A usable area of 1280×960 gives 1120×840. The width check below handles areas where the height
  // alone would make the window too wide; the result is rounded down to even numbers.
  int height = usableHeight * 7 / 8;
  int width = height * 4 / 3;
  if (width > usableWidth * 7 / 8) {
    width = usableWidth * 7 / 8;
    height = width * 3 / 4;
  }
  return {std::max(320, width & ~1), std::max(240, height & ~1)};
}

// ---- The note ------------------------------------------------------------------------------

NoteImage DrawNote(std::string_view text) {
  constexpr int kPad = 4;
  constexpr std::uint32_t kBox = 0xB0000000u, kInk = 0xFFFFFFFFu;
  NoteImage note;
  note.width = static_cast<int>(text.size()) * 8 + 2 * kPad;
  note.height = 16 + 2 * kPad;
  note.pixels.assign(static_cast<std::size_t>(note.width) * note.height, kBox);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that characters above 127 index forward into the font, which holds 16 bytes a
    // glyph.
    const auto c = static_cast<std::uint8_t>(text[i]);
    for (int row = 0; row < 16; ++row) {
      const std::uint8_t bits = platform::kTextFont8x16[c * 16 + row];
      for (int k = 0; k < 8; ++k) {
        // The highest bit is the leftmost pixel; clear bits keep the box colour.
        if (((bits >> (7 - k)) & 1) == 0) continue;
        const auto x = static_cast<std::size_t>(kPad) + i * 8 + static_cast<std::size_t>(k);
        note.pixels[static_cast<std::size_t>(kPad + row) * note.width + x] = kInk;
      }
    }
  }
  return note;
}

int NoteScale(int pictureHeight) { return std::max(1, pictureHeight / 600); }

// ---- FramePixels ----------------------------------------------------------------------------

bool FramePixels::Convert(const platform::ScannedFrame& frame) {
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  // The DAC is part of the key because a palette change alone alters the picture while the pixel
  // bytes stay the same.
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
  for (int i = 0; i < 256; ++i) palette[i] = Argb(tools::DacColour(frame.dac, i));
  width_ = platform::kScreenWidth;
  height_ = platform::kScreenHeight;
  // The transform below writes one entry per source pixel, so the frame must not bring more than
  // this size holds.
  pixels_.resize(static_cast<std::size_t>(width_) * height_);
  std::transform(frame.pixels.begin(), frame.pixels.end(), pixels_.begin(),
                 [&palette](std::uint8_t index) { return palette[index]; });
}

void FramePixels::ConvertText(const platform::ScannedFrame& frame) {
  const tools::IndexedImage image = tools::TextFrameImage(frame);
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t c = 0; c < image.palette.size() && c < palette.size(); ++c) {
    palette[c] = Argb(image.palette[c]);
  }
  width_ = image.width;
  height_ = image.height;
  pixels_.resize(image.pixels.size());
  // The mask keeps the index inside the 16-entry table.
  std::transform(image.pixels.begin(), image.pixels.end(), pixels_.begin(),
                 [&palette](std::uint8_t index) { return palette[index & 0x0F]; });
}

}  // namespace frontends

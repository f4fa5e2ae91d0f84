// What the live window draws, without the graphics library: where the picture goes in the
// window, how it is scaled, and the scanned frame as 32-bit pixels.
//
// Sharp scaling (the default): both modes fill the same 4:3 rectangle (the monitor's shape):
// 320×200 pixels are 5:6, the 720×400 text pixels 20:27. Where the window holds an exact
// integer multiple of 320×200 at 4:3 (1600×1200, 3200×2400, …) the picture takes the largest
// that fits and graphics pixels are whole blocks; otherwise it takes the largest 4:3 rectangle
// and is scaled sharp-bilinear: the largest integer prescale that fits (nearest neighbour),
// then linear filtering for the rest, so no row or column is wider than its neighbours by a
// whole pixel.
//
// Integer scaling: whole multiples only, each way, and no filtering at all, with black
// borders. The shape is as near 4:3 as whole multiples allow: the largest multiple within
// 12.5 % of 4:3 (exactly 4:3 for graphics at 1600×1200 and its multiples), else the nearest
// shape. A window too small for the picture at 1× is scaled sharply.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/frontend.h"

namespace frontends {

struct PictureLayout {
  int x = 0, y = 0, width = 0, height = 0;  // the picture's rectangle in the window
  int prescaleX = 1, prescaleY = 1;         // integer nearest-neighbour prescale
  bool exact = false;  // the rectangle is the prescaled size: no filtering at all
};

enum class Scaling : std::uint8_t { Sharp, Integer };

// The layout of a source picture of `sourceWidth` × `sourceHeight` in a drawable area.
PictureLayout LayoutPicture(int drawableWidth, int drawableHeight, int sourceWidth,
                            int sourceHeight, Scaling scaling = Scaling::Sharp);

// The window size to open on a display with this usable area: the largest exact 4:3 multiple
// of 320×200 that fits, else a 4:3 window of about seven eighths of the usable height.
std::pair<int, int> DefaultWindowSize(int usableWidth, int usableHeight);

// A short note drawn by the frontend over the picture (never into the emulated screen): a line
// of text in the text font, white on a translucent black box, as 0xAARRGGBB pixels.
struct NoteImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
NoteImage DrawNote(std::string_view text);
// The whole factor the note is enlarged by over a picture of `pictureHeight` pixels.
int NoteScale(int pictureHeight);

// A scanned frame as 0xAARRGGBB pixels, as the capture's pictures show it: graphics 320×200
// through the DAC, text 720×400 with the text font. A frame that looks like the one before is
// not converted again (and need not be presented again).
class FramePixels {
 public:
  // False when the frame looks exactly like the one converted before.
  bool Convert(const platform::ScannedFrame& frame);
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  void ConvertGraphics(const platform::ScannedFrame& frame);
  void ConvertText(const platform::ScannedFrame& frame);

  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::uint8_t mode_ = 0;                // of the frame in pixels_; 0 before the first
  std::vector<std::uint8_t> lastFrame_;  // its pixels or cells, then its DAC
};

}  // namespace frontends

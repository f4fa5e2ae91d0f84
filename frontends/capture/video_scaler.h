// Scanned frames as the video's pictures: 24-bit RGB at one size for the whole video.
//
// The video size is a whole multiple of 320×200 in each direction (1600×1200 by default, five
// by six; 320×200 itself), shown at 4:3 by the container's aspect flag, so a graphics pixel is
// always a block of whole pixels. Text frames (720×400) are scaled sharp-bilinear into the same
// size: the largest integer prescale, then linear for the rest; where the video is smaller than
// the text page each video pixel averages the area it covers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontend.h"

namespace tools {

// True for a size the scaler can make: W = 320·a, H = 200·b, 1 <= a, b <= 24.
bool IsVideoSize(int width, int height);

class VideoScaler {
 public:
  // `width` × `height` must be a video size.
  VideoScaler(int width, int height);

  // The frame as width × height × 3 bytes (red, green, blue); valid until the next call.
  const std::vector<std::uint8_t>& Scale(const platform::ScannedFrame& frame);

  int width() const { return width_; }
  int height() const { return height_; }

  // One output coordinate's source taps along one axis; weights sum to kOne.
  struct Tap {
    int index = 0;
    int weight = 0;
  };
  static constexpr int kOne = 1 << 12;
  // For each of `outputSize` coordinates, its taps into `inputSize` (first index: output).
  static std::vector<std::vector<Tap>> AxisTaps(int inputSize, int outputSize);

 private:
  void ScaleGraphics(const platform::ScannedFrame& frame);
  void ScaleText(const platform::ScannedFrame& frame);

  int width_, height_;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::vector<Tap>> textColumns_, textRows_;
  std::vector<std::uint8_t> textKey_;  // cells and DAC of the text frame in rgb_
  std::vector<std::uint8_t> rows_;     // text pass 1: 400 rows at the video width
};

}  // namespace tools

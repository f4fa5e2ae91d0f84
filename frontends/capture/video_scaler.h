// Scanned frames as the pictures piped to ffmpeg, which enlarges them to the video's size.
//
// The video size is a whole multiple of 320×200 in each direction (1600×1200 by default, five
// by six; 320×200 itself), shown at 4:3 by the container's aspect flag, so a graphics pixel is
// always a block of whole pixels. Text frames (720×400) are scaled sharp-bilinear into the same
// size: the largest integer prescale, then linear for the rest; where the video is smaller than
// the text page each video pixel averages the area it covers.
//
// Each picture goes down the pipe at the smallest size from which ffmpeg's nearest-neighbour
// scaling by whole numbers gives exactly that frame: a graphics frame at its native 320×200, a
// text frame at 720 or 400 along an axis that is a whole multiple of them and at the video's
// own width or height along an axis that is not (1600×400 for the default size). Both travel as
// 24-bit BMP pictures, each with its own size, so one stream carries both modes; ffmpeg
// enlarges each to the video size. Along an axis of more than kMaxPipeFactor times the
// picture, the enlargement is split: this side prescales by a whole number first, because
// ffmpeg's nearest-neighbour arithmetic drifts by a pixel at such factors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/frontend.h"

namespace frontends {

// True for a size the scaler can make: W = 320·a, H = 200·b, 1 <= a, b <= 24.
bool IsVideoSize(int width, int height);

inline constexpr int kMaxPipeFactor = 16;  // ffmpeg enlarges exactly up to 22 times

// A picture for the pipe: a 24-bit BMP, its rows top down (a negative height), each pixel
// blue, green, red.
using PipePicture = std::shared_ptr<const std::vector<std::uint8_t>>;

class VideoScaler {
 public:
  // `width` × `height` must be a video size.
  VideoScaler(int width, int height);

  // The frame as a picture for the pipe. An unchanged frame gives the same picture again.
  PipePicture Picture(const platform::ScannedFrame& frame);

  int width() const { return width_; }
  int height() const { return height_; }

  // The size a mode's pictures have in the pipe.
  struct Size {
    int width = 0, height = 0;
  };
  Size PipeSize(std::uint8_t mode) const;

  // The size along one axis that `source` pixels are piped at for `output` pixels in the video:
  // source times the least whole prescale that leaves ffmpeg at most kMaxPipeFactor, or the
  // output itself where it is not a whole multiple of the source.
  static int PipeAxis(int source, int output);

  // One output coordinate's source taps along one axis; weights sum to kOne.
  struct Tap {
    int index = 0;
    int weight = 0;
  };
  static constexpr int kOne = 1 << 12;
  // For each of `outputSize` coordinates, its taps into `inputSize` (first index: output).
  static std::vector<std::vector<Tap>> AxisTaps(int inputSize, int outputSize);

 private:
  bool SameAsLast(const platform::ScannedFrame& frame) const;
  PipePicture Graphics(const platform::ScannedFrame& frame) const;
  PipePicture Text(const platform::ScannedFrame& frame) const;

  int width_, height_;
  Size graphics_, text_;  // pipe sizes
  std::vector<std::vector<Tap>> textColumns_, textRows_;
  // The last frame's mode, contents and DAC, and its picture.
  std::uint8_t lastMode_ = 0;
  std::vector<std::uint8_t> lastContent_, lastDac_;
  PipePicture last_;
};

}  // namespace frontends

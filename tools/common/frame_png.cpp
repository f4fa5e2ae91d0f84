#include "tools/common/frame_png.h"

#include "platform/vga.h"
#include "tools/common/frame_image.h"
#include "tools/common/png.h"

namespace tools {

std::vector<std::uint8_t> FramePng(const platform::ScannedFrame& frame) {
  if (frame.mode != platform::kGraphicsMode) return EncodePng(FrameImage(frame), 1);
  // A graphics frame's indices go into the rows to deflate straight from the frame.
  const auto palette = GraphicsPalette(frame.dac);
  return EncodePng(IndexedPixels{platform::kScreenWidth, platform::kScreenHeight,
                                 frame.pixels.data(), palette, kGraphicsAspectX, kGraphicsAspectY},
                   1);
}

}  // namespace tools

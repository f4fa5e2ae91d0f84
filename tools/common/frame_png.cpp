#include "tools/common/frame_png.h"

#include "tools/common/frame_image.h"
#include "tools/common/png.h"

namespace tools {

std::vector<std::uint8_t> FramePng(const platform::ScannedFrame& frame) {
  return EncodePng(FrameImage(frame), 1);
}

}  // namespace tools

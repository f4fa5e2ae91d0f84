// A scanned frame as the PNG file the frontends write for it: the capture's --frames and the
// window's screenshots, the same bytes everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontend.h"

namespace tools {

// The frame's picture of its own mode (frame_image.h) at zlib level 1: fast to write.
std::vector<std::uint8_t> FramePng(const platform::ScannedFrame& frame);

}  // namespace tools

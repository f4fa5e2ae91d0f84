// F12 in the window: the frame on the screen as a PNG file, the same bytes the capture tool
// writes for that frame (indexed, at the native resolution, the DAC as its palette).
#pragma once

#include <ctime>
#include <string>

#include "platform/frontend.h"

namespace frontends {

// Where screenshots go: $XDG_PICTURES_DIR when it names a folder, else the current folder.
std::string PictureFolder();

// Writes `frame` to `dir`/trefoil-YYYYMMDD-HHMMSS.png for the local time `when` (with -2, -3,
// … when that name is taken: an existing file is never replaced). The path written, or false
// with the reason in `error`.
bool SaveScreenshot(const platform::ScannedFrame& frame, const std::string& dir, std::time_t when,
                    std::string& path, std::string& error);

}  // namespace frontends

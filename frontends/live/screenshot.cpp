/*
 * Saves a scanned frame as a PNG named after the local time. PictureFolder supplies a folder that
 * a caller can pass on as `dir`. SaveScreenshot builds the name, steps past those already taken,
 * then encodes the frame and writes it.
 */
#include "frontends/live/screenshot.h"

#include <sys/stat.h>

#include <cstdlib>

#include "tools/common/frame_png.h"
#include "tools/common/output_file.h"

namespace frontends {
namespace {

bool Exists(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string PictureFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  struct stat info{};
  if (pictures != nullptr && *pictures != '\0' && stat(pictures, &info) == 0 &&
      S_ISDIR(info.st_mode)) {
    return pictures;
  }
  return ".";
}

bool SaveScreenshot(const platform::ScannedFrame& frame, const std::string& dir, std::time_t when,
                    std::string& path, std::string& error) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string folder = dir.empty() || dir == "." ? ""
                             : dir.back() == '/'         ? dir
                                                         : dir + "/";
  const std::string stem = folder + "trefoil-" + stamp;
  path = stem + ".png";
  // Numbering starts at 2: with the plain name and -2 both taken, the loop ends at -3. `path` is
  // set even when the write then fails.
  for (int n = 2; Exists(path); ++n) path = stem + "-" + std::to_string(n) + ".png";
  return tools::WriteWholeFile(path, tools::FramePng(frame), error);
}

}  // namespace frontends

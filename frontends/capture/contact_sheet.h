// A contact sheet of the show: one frame from the middle of every scene, side by side, each
// labelled with its scene number, in one RGB PNG.
//
// The sheet follows the run: at each "scene" event a new scene begins. Of the frames of the
// scene running, it keeps an evenly spaced set (at most kKeptFrames; when full, every other
// one goes and the spacing doubles), so when the scene ends the frame nearest its middle is at
// hand without holding the whole scene in memory. Frames keep their own palettes, so a palette
// flash shows as it was seen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "tools/common/png.h"

namespace frontends {

class ContactSheet {
 public:
  static constexpr int kKeptFrames = 128;
  static constexpr int kColumns = 4;
  static constexpr int kCellWidth = 320;  // a 320×200 frame at 4:3: 320×240
  static constexpr int kCellHeight = 240;
  static constexpr int kLabelHeight = 24;

  void SceneBegins(int scene);  // every frame from now on belongs to this scene
  void Frame(const platform::ScannedFrame& frame);
  // Closes the last scene and lays out the sheet.
  tools::RgbImage Finish();

 private:
  struct Kept {
    std::int64_t index;
    std::vector<std::uint8_t> pixels;  // 64,000 indices
    std::vector<std::uint8_t> dac;     // 768
  };
  struct Scene {
    int number;
    Kept middle;
  };
  void CloseScene();

  int scene_ = 0;
  std::int64_t firstFrame_ = 0, lastFrame_ = -1;
  std::int64_t stride_ = 1;
  std::vector<Kept> kept_;
  std::vector<Scene> scenes_;
};

}  // namespace frontends

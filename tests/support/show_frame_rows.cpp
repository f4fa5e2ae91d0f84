/*
 * Runs the whole intro on an emulated machine and gathers the unfiltered PNG rows of the chosen
 * graphics frames through a callback on the frontend.
 */
#include "tests/support/show_frame_rows.h"

#include "platform/machine.h"
#include "show/program.h"
#include "tests/support/null_frontend.h"
#include "tools/common/frame_image.h"
#include "tools/common/png.h"

namespace test_support {

std::vector<FrameRows> ShowFrameRows(const std::function<bool(std::int64_t)>& wanted) {
  std::vector<FrameRows> out;
  NullFrontend frontend;
  frontend.keepAudio = false;
  frontend.onFrame = [&](const platform::ScannedFrame& frame) {
    // The mode is tested first, so `wanted` is asked only about graphics frames and text frames
    // never reach it.
    if (frame.mode != platform::kGraphicsMode || !wanted(frame.index)) return;
    const tools::IndexedImage image = tools::FrameImage(frame);
    FrameRows& rows = out.emplace_back();
    rows.index = frame.index;
    tools::UnfilteredRows(image.pixels.data(), image.width, image.height, rows.rows);
  };
  platform::Machine pc;
  pc.SetFrontend(&frontend);
  pc.Run(show::RunIntro);
  return out;
}

}  // namespace test_support

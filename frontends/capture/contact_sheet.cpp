/*
 * SceneBegins closes the running scene before it starts the next, Frame collects candidates in
 * kept_, and Finish closes the last scene and draws each chosen frame through its own palette.
 * Scene 0 means that no scene is running: its frames only move lastFrame_ on.
 */
#include "frontends/capture/contact_sheet.h"

#include <algorithm>

#include "platform/bios_font.h"
#include "tools/common/frame_image.h"

namespace frontends {
namespace {

// Nothing is clipped: the rectangle must lie inside the image.
void FillRect(tools::RgbImage& image, int x0, int y0, int w, int h, std::array<std::uint8_t, 3> c) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      std::copy(c.begin(), c.end(),
                &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3]);
    }
  }
}

// Text in the BIOS 8×8 font at twice its size.
void DrawLabel(tools::RgbImage& image, int x0, int y0, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    for (int r = 0; r < 16; ++r) {
      // Halving r and k doubles the glyph, and bit 7 is its leftmost pixel: r = 5, k = 5 tests bit
      // 5 of font row 2.
      const std::uint8_t bits = platform::kBiosFont8x8[c * 8 + r / 2];
      for (int k = 0; k < 16; ++k) {
        if ((bits >> (7 - k / 2)) & 1) {
          FillRect(image, x0 + static_cast<int>(i) * 16 + k, y0 + r, 1, 1, {255, 255, 255});
        }
      }
    }
  }
}

}  // namespace

void ContactSheet::SceneBegins(int scene) {
  // Must come first, as it still needs the old scene's number and first frame.
  CloseScene();
  scene_ = scene;
  firstFrame_ = lastFrame_ + 1;
  stride_ = 1;
  kept_.clear();
}

void ContactSheet::Frame(const platform::ScannedFrame& frame) {
  // Set before the returns below, so text frames and those between scenes count in the numbering
  // too.
  lastFrame_ = frame.index;
  if (scene_ == 0 || frame.mode != platform::kGraphicsMode) return;
  if ((frame.index - firstFrame_) % stride_ != 0) return;
  if (static_cast<int>(kept_.size()) == kKeptFrames) {
    // Keep every other frame and double the spacing.
    std::vector<Kept> thinned;
    // When offsets 0 to 127 fill the set, 0, 2, …, 126 stay and the stride becomes 2, so frame 128
    // is kept and 129 passed over.
    for (std::size_t i = 0; i < kept_.size(); i += 2) thinned.push_back(std::move(kept_[i]));
    kept_ = std::move(thinned);
    stride_ *= 2;
    if ((frame.index - firstFrame_) % stride_ != 0) return;
  }
  kept_.push_back({frame.index, std::vector<std::uint8_t>(frame.pixels.begin(), frame.pixels.end()),
                   std::vector<std::uint8_t>(frame.dac.begin(), frame.dac.end())});
}

void ContactSheet::CloseScene() {
  // A scene that showed no graphics frame gets no cell.
  if (scene_ == 0 || kept_.empty()) return;
  // The middle of the scene's whole span, text frames included; on a tie min_element gives the
  // earlier frame.
  const std::int64_t middle = (firstFrame_ + lastFrame_) / 2;
  auto nearest =
      std::min_element(kept_.begin(), kept_.end(), [middle](const Kept& a, const Kept& b) {
        return std::abs(a.index - middle) < std::abs(b.index - middle);
      });
  scenes_.push_back({scene_, std::move(*nearest)});
  kept_.clear();
}

tools::RgbImage ContactSheet::Finish() {
  CloseScene();
  scene_ = 0;
  tools::RgbImage sheet;
  // Rounded up: 9 scenes take 3 rows of 4. With no scenes the sheet still has the height of one
  // row.
  const int rows = (static_cast<int>(scenes_.size()) + kColumns - 1) / kColumns;
  sheet.width = kColumns * kCellWidth;
  sheet.height = std::max(rows, 1) * (kCellHeight + kLabelHeight);
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 24);
  for (std::size_t n = 0; n < scenes_.size(); ++n) {
    const int x0 = static_cast<int>(n % kColumns) * kCellWidth;
    const int y0 = static_cast<int>(n / kColumns) * (kCellHeight + kLabelHeight);
    const Kept& frame = scenes_[n].middle;
    for (int y = 0; y < kCellHeight; ++y) {
      // Every sixth row repeats a source row: y = 0 and 1 both read row 0, and y = 239 reads row
      // 199.
      const int sourceRow = y * platform::kScreenHeight / kCellHeight;  // 200 rows shown as 240
      for (int x = 0; x < kCellWidth; ++x) {
        const auto rgb =
            tools::DacColour(frame.dac, frame.pixels[sourceRow * platform::kScreenWidth + x]);
        std::copy(
            rgb.begin(), rgb.end(),
            &sheet.pixels[(static_cast<std::size_t>(y0 + kLabelHeight + y) * sheet.width + x0 + x) *
                          3]);
      }
    }
    DrawLabel(sheet, x0 + 4, y0 + 4, "Scene " + std::to_string(scenes_[n].number));
  }
  return sheet;
}

}  // namespace frontends

#include "effects/ripple.h"

#include <cstring>

namespace effects {
namespace {

constexpr int kRow = memory::kPictureWidth;
constexpr int kPull = 30;  // a shift of 0 reads 30 places before the pixel

// One row y, right to left, with row counter r.
void RippleRow(memory::AreaView table, std::uint16_t phaseB, memory::AreaView source,
               memory::AreaView dest, int y, int r) {
  const auto rowIndex = static_cast<std::uint16_t>(r + phaseB);
  const std::uint8_t rowShift = table[rowIndex];
  const auto rowStart = static_cast<std::uint16_t>(kRow * y);
  for (int x = kRow - 1; x >= 0; --x) {
    const auto shift =
        static_cast<std::uint8_t>(rowShift + table[static_cast<std::uint16_t>(rowIndex + x + 1)]);
    const auto p = static_cast<std::uint16_t>(rowStart + x);
    const std::uint8_t pixel = source[static_cast<std::uint16_t>(p + shift - kPull)];
    dest[p] = static_cast<std::uint8_t>(pixel + shift);
  }
}

}  // namespace

void RippleToScreen(memory::Arena& arena) {
  const memory::AreaView source = arena.PictureArea(arena.state().sourcePicture);
  if (!source.valid()) return;  // the show never ripples "no picture"
  memory::AreaView screen = arena.VideoMemory();
  const auto phaseB = static_cast<std::uint16_t>(arena.state().phaseB);
  std::memset(&screen[kRow * (memory::kPictureHeight - 1)], 0, kRow);
  for (int y = memory::kPictureHeight - 2; y >= 1; --y) {
    RippleRow(arena.ModuleImage(), phaseB, source, screen, y, y);
  }
  std::memset(&screen[0], 0, kRow);
}

void RippleToBackBuffer(memory::Arena& arena) {
  const memory::AreaView source = arena.PictureArea(arena.state().sourcePicture);
  if (!source.valid()) return;
  const auto phaseB = static_cast<std::uint16_t>(arena.state().phaseB);
  for (int y = memory::kPictureHeight - 1; y >= 0; --y) {
    RippleRow(arena.ModuleImage(), phaseB, source, arena.BackBuffer(), y, y + 1);
  }
}

}  // namespace effects

#include "effects/blit.h"

#include "gfx/float_formulas.h"

namespace effects {
namespace {

constexpr int kRow = memory::kPictureWidth;
constexpr int kFromWidthCut = 120;  // BlitZoomedFrom reads 200 of the 320 columns it is given
constexpr int kFromStartColumn = 260;

struct Steps {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

// Both steps, each passing through stepScratch as it is rounded (stepY is left there).
Steps ComputeSteps(memory::ShowState& state) {
  Steps steps;
  steps.x = BlitStep(state.viewWidth, state.destWidth);
  state.stepScratch = static_cast<std::int32_t>(steps.x);
  steps.y = BlitStep(state.viewHeight, state.destHeight);
  state.stepScratch = static_cast<std::int32_t>(steps.y);
  return steps;
}

// The high 16 bits of an unsigned 32-bit product: a source row.
std::uint16_t ScaledRow(std::uint32_t counter, std::uint32_t step) {
  return static_cast<std::uint16_t>((counter * step) >> 16);
}

std::uint16_t RowStart(std::uint16_t rowBase, int startColumn) {
  return static_cast<std::uint16_t>(kRow * rowBase + startColumn);
}

// One destination run of `width` pixels ending (rightmost) at `last`, read from `source`
// starting at offset `start`, right to left. Transparent runs keep the pixel under a 0.
template <bool kTransparent>
void Run(memory::AreaView source, std::uint16_t start, std::uint32_t stepX, memory::AreaView dest,
         std::uint16_t last, int width) {
  std::uint32_t position = static_cast<std::uint32_t>(start) << 16;
  for (int i = 0; i < width; ++i) {
    const std::uint8_t pixel = source[static_cast<std::uint16_t>(position >> 16)];
    if (!kTransparent || pixel != 0) dest[static_cast<std::uint16_t>(last - i)] = pixel;
    position -= stepX;
  }
}

// The rectangle of BackBuffer for BlitZoomedFrom and BlitZoomedStrip: row counter r = destHeight
// (the bottom row) down to 1; run k = destHeight − r ends at 320 × (viewBottom − k) + viewRight.
template <bool kTransparent>
void BlitIntoRectangle(memory::Arena& arena, memory::AreaView source, std::uint16_t rowShift,
                       int startColumn) {
  memory::ShowState& state = arena.state();
  state.destWidth = static_cast<std::int16_t>(state.viewRight - state.viewLeft);
  state.destHeight = static_cast<std::int16_t>(state.viewBottom - state.viewTop);
  const Steps steps = ComputeSteps(state);
  memory::AreaView dest = arena.BackBuffer();
  for (int r = state.destHeight; r >= 1; --r) {
    const int k = state.destHeight - r;
    const auto rowBase =
        static_cast<std::uint16_t>(ScaledRow(static_cast<std::uint32_t>(r), steps.y) + rowShift);
    const auto last = static_cast<std::uint16_t>(kRow * (state.viewBottom - k) + state.viewRight);
    Run<kTransparent>(source, RowStart(rowBase, startColumn), steps.x, dest, last, state.destWidth);
  }
}

}  // namespace

std::uint32_t BlitStep(std::int16_t sourceSize, std::int16_t destSize) {
  return static_cast<std::uint32_t>(
      gfx::RoundedQuotient(std::int64_t{sourceSize} * 65536, destSize));
}

void BlitZoomed(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  state.viewWidth = static_cast<std::int16_t>(state.viewRight - state.viewLeft);
  state.viewHeight = static_cast<std::int16_t>(state.viewBottom - state.viewTop);
  state.destWidth = memory::kPictureWidth;
  state.destHeight = memory::kPictureHeight;
  const Steps steps = ComputeSteps(state);
  const int startColumn = kRow - state.viewLeft;
  // The row term holds viewTop twice (2 × viewTop + r, not viewTop + r): the zoom's centre
  // bobs with the inset. Intended.
  const auto rowTerm = static_cast<std::uint32_t>(2 * state.viewTop);
  for (int r = state.destHeight; r >= 1; --r) {
    const std::uint16_t rowBase = ScaledRow(rowTerm + static_cast<std::uint32_t>(r), steps.y);
    Run<false>(arena.BackBuffer(), RowStart(rowBase, startColumn), steps.x, arena.VideoMemory(),
               static_cast<std::uint16_t>(kRow * r - 1), state.destWidth);
  }
}

void BlitZoomedFrom(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  state.viewWidth = static_cast<std::int16_t>(state.viewWidth - kFromWidthCut);
  BlitIntoRectangle<false>(arena, arena.PortraitImage(), 0, kFromStartColumn);
}

void BlitZoomedStrip(memory::Arena& arena, memory::Picture source) {
  const memory::AreaView picture = arena.PictureArea(source);
  if (!picture.valid()) return;  // no picture named: nothing to show
  memory::ShowState& state = arena.state();
  BlitIntoRectangle<true>(arena, picture, static_cast<std::uint16_t>(state.creditOffset),
                          state.viewWidth);
}

}  // namespace effects

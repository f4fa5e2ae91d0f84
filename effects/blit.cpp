#include "effects/blit.h"

#include <algorithm>

#include "effects/kernels.h"
#include "effects/window_reads.h"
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
// starting at offset `start`, right to left, every offset wrapped: the reference rule.
// Transparent runs keep the pixel under a 0.
template <bool kTransparent>
void ReferenceRun(memory::AreaView source, std::uint16_t start, std::uint32_t stepX,
                  memory::AreaView dest, std::uint16_t last, int width) {
  std::uint32_t position = static_cast<std::uint32_t>(start) << 16;
  for (int i = 0; i < width; ++i) {
    const std::uint8_t pixel = source[static_cast<std::uint16_t>(position >> 16)];
    if (!kTransparent || pixel != 0) dest[static_cast<std::uint16_t>(last - i)] = pixel;
    position -= stepX;
  }
}

// The 16-pixel block of the columns that begins at pixel `first`.
void PlanBlock(kernels::BlitColumns& columns, int block, int first) {
  const std::int32_t window = columns.column[first];
  const std::int32_t span = columns.column[first + kernels::kBlitBlockPixels - 1] - window + 1;
  columns.window[block] = window;
  columns.twoPieces[block] = span > kernels::kBlitBlockPixels;
  columns.blocksServe = columns.blocksServe && span <= 2 * kernels::kBlitBlockPixels;
  for (int k = 0; k < kernels::kBlitBlockPixels; ++k) {
    const std::int32_t at = columns.column[first + k] - window;
    const bool inFirst = at < kernels::kBlitBlockPixels;
    columns.control[0][block][k] = static_cast<std::uint8_t>(inFirst ? at : 0x80);
    columns.control[1][block][k] =
        static_cast<std::uint8_t>(inFirst ? 0x80 : at - kernels::kBlitBlockPixels);
  }
}

// Pixel j of a run reads P's high 16 bits for i = width − 1 − j steps from the right end, where
// P = S × 65,536 − i × stepX: S − ⌈i × stepX / 65,536⌉, the same for every row of the call.
// False where the width is outside what the columns hold.
bool PlanColumns(int width, std::uint32_t stepX, kernels::BlitColumns& columns) {
  if (width < 1 || width > kernels::kBlitMaxWidth) return false;
  columns.width = width;
  for (int j = 0; j < width; ++j) {
    const std::int64_t travelled = std::int64_t{width - 1 - j} * stepX;
    columns.column[j] = static_cast<std::int32_t>(-((travelled + 0xFFFF) >> 16));
  }
  columns.blocksServe = width >= kernels::kBlitBlockPixels;
  const int blocks = width / kernels::kBlitBlockPixels;
  if (columns.blocksServe) {
    for (int b = 0; b < blocks; ++b) PlanBlock(columns, b, kernels::kBlitBlockPixels * b);
    PlanBlock(columns, kernels::kBlitTail16, width - kernels::kBlitBlockPixels);
    if (width >= 2 * kernels::kBlitBlockPixels) {
      PlanBlock(columns, kernels::kBlitTail32, width - 2 * kernels::kBlitBlockPixels);
    }
  }
  columns.readFirst = columns.column[0];
  columns.readLast = columns.column[width - 1];
  if (columns.blocksServe) {
    const bool anyTwo = std::any_of(std::begin(columns.twoPieces), std::end(columns.twoPieces),
                                    [](bool two) { return two; });
    const int windowBytes = (anyTwo ? 2 : 1) * kernels::kBlitBlockPixels;
    for (const std::int32_t window : columns.window) {
      columns.readLast = std::max(columns.readLast, window + windowBytes - 1);
    }
  }
  return true;
}

// One call's runs: the columns, and the kernels unless a run could read what the call writes.
template <bool kTransparent>
struct BlitCall {
  memory::AreaView source;
  memory::AreaView dest;
  std::uint32_t stepX;
  int width;
  const kernels::Table* kernels;
  kernels::BlitColumns columns;

  BlitCall(memory::AreaView from, memory::AreaView to, std::uint32_t step, int destWidth,
           int destFirst, int destBytes)
      : source(from), dest(to), stepX(step), width(destWidth), kernels(kernels::Active()) {
    if (kernels != nullptr &&
        (!PlanColumns(width, stepX, columns) ||
         ReadsMeetWrites(source, 0, memory::kWindowBytes, dest.data() + destFirst, destBytes))) {
      kernels = nullptr;
    }
  }

  // The run whose source row starts at `start` and whose rightmost pixel is `last`: by the
  // kernel where neither its reads nor its writes wrap.
  void Run(std::uint16_t start, std::uint16_t last) const {
    const int first = last - (width - 1);
    if (kernels != nullptr && first >= 0 && start + columns.readFirst >= 0 &&
        start + columns.readLast <= 0xFFFF) {
      kernels->blitRun(columns, source.data() + start, dest.data() + first, kTransparent);
    } else {
      ReferenceRun<kTransparent>(source, start, stepX, dest, last, width);
    }
  }
};

// The rectangle of BackBuffer for BlitZoomedFrom and BlitZoomedStrip: row counter r = destHeight
// (the bottom row) down to 1; run k = destHeight − r ends at 320 × (viewBottom − k) + viewRight.
template <bool kTransparent>
void BlitIntoRectangle(memory::Arena& arena, memory::AreaView source, std::uint16_t rowShift,
                       int startColumn) {
  memory::ShowState& state = arena.state();
  state.destWidth = static_cast<std::int16_t>(state.viewRight - state.viewLeft);
  state.destHeight = static_cast<std::int16_t>(state.viewBottom - state.viewTop);
  const Steps steps = ComputeSteps(state);
  const BlitCall<kTransparent> call(source, arena.BackBuffer(), steps.x, state.destWidth, 0,
                                    memory::kBackBufferBytes);
  for (int r = state.destHeight; r >= 1; --r) {
    const int k = state.destHeight - r;
    const auto rowBase =
        static_cast<std::uint16_t>(ScaledRow(static_cast<std::uint32_t>(r), steps.y) + rowShift);
    const auto last = static_cast<std::uint16_t>(kRow * (state.viewBottom - k) + state.viewRight);
    call.Run(RowStart(rowBase, startColumn), last);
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
  const BlitCall<false> call(arena.BackBuffer(), arena.VideoMemory(), steps.x, state.destWidth, 0,
                             memory::kPictureBytes);
  for (int r = state.destHeight; r >= 1; --r) {
    const std::uint16_t rowBase = ScaledRow(rowTerm + static_cast<std::uint32_t>(r), steps.y);
    call.Run(RowStart(rowBase, startColumn), static_cast<std::uint16_t>(kRow * r - 1));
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

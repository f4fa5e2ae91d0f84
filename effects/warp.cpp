#include "effects/warp.h"

#include "gfx/tables.h"

namespace effects {
namespace {

constexpr int kRow = show::kPictureWidth;

// The shape of one warp; the two differ only in these numbers and in the lift.
struct WarpShape {
  int runs;                    // screen runs, bottom first
  int pixels;                  // pixels per run, right to left
  std::uint16_t firstDest;     // offset of the first pixel written
  std::int16_t rowPosStart;    // warpRowPos = 2 × (phaseA + rowPosStart)
  std::int16_t rowPosStep;     // per run
  std::int16_t columnPosStep;  // per pixel
  std::uint16_t sourceShift;   // added to every source offset
};

constexpr WarpShape kWarpA{175, 268, 59139, 104, 10, -6, 3200};
constexpr WarpShape kWarpB{180, 320, 60799, 0, 6, -10, 0};

// RowOffsets looked up with a row from −13 to 194. Rows −13..−1 (the top runs, where
// columnWave is below −m) lie outside the table; the choice made here is the row's offset
// modulo 65,536, 320 × row, which continues the table's own formula, so the warp formula
// source = 320 × (row + columnWave) + … holds for every row.
std::uint16_t RowOffset(const show::DataArea& data, int row) {
  if (row >= 0) return data.RowOffsets[row];
  return static_cast<std::uint16_t>(kRow * row);
}

// Lift of WarpToScreenB: the two waves plus 64, halved (both waves −14..14, so 18..46).
struct NoLift {
  static std::uint8_t Of(int, int) { return 0; }
};
struct WaveLift {
  static std::uint8_t Of(int columnWave, int rowWave) {
    return static_cast<std::uint8_t>((columnWave + rowWave + 64) >> 1);
  }
};

template <typename Lift>
void Warp(show::Arena& arena, const WarpShape& shape) {
  show::ShowState& state = arena.state();
  const show::AreaView wave = arena.WaveBuffer();
  const show::AreaView source = arena.BackBuffer();
  show::AreaView screen = arena.VideoMemory();
  auto rowPos = static_cast<std::uint16_t>(2 * (state.phaseA + shape.rowPosStart));
  std::uint16_t columnPos = 0;
  for (int k = 0; k < shape.runs; ++k) {
    const int m = shape.runs - k;
    const int rowWave = gfx::WaveWord(wave, rowPos);
    columnPos = static_cast<std::uint16_t>(-2 * state.phaseA);
    const auto runStart = static_cast<std::uint16_t>(shape.firstDest - kRow * k);
    for (int n = 0; n < shape.pixels; ++n) {
      const int columnWave = gfx::WaveWord(wave, columnPos);
      const int c = shape.pixels - n;
      const auto from = static_cast<std::uint16_t>(RowOffset(arena.data, m + columnWave) + rowWave +
                                                   c + shape.sourceShift);
      screen[static_cast<std::uint16_t>(runStart - n)] =
          static_cast<std::uint8_t>(source[from] + Lift::Of(columnWave, rowWave));
      columnPos = static_cast<std::uint16_t>(columnPos + shape.columnPosStep);
    }
    rowPos = static_cast<std::uint16_t>(rowPos + shape.rowPosStep);
  }
  state.warpRowPos = static_cast<std::int16_t>(rowPos);
  state.warpColumnPos = static_cast<std::int16_t>(columnPos);
}

}  // namespace

void WarpToScreenA(show::Arena& arena) {
  Warp<NoLift>(arena, kWarpA);
}
void WarpToScreenB(show::Arena& arena) {
  Warp<WaveLift>(arena, kWarpB);
}

}  // namespace effects

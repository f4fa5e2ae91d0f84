#include "effects/warp.h"

#include <array>

#include "gfx/tables.h"

namespace effects {
namespace {

constexpr int kRow = memory::kPictureWidth;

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
// source = 320 × (row + columnWave) + … holds for every row. (Rows past 300, which only a
// WaveBuffer in byte form could ask for, take the same formula.)
std::uint16_t RowOffset(const memory::DataArea& data, int row) {
  if (static_cast<unsigned>(row) < static_cast<unsigned>(memory::kRowOffsetCount)) {
    return data.RowOffsets[row];
  }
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

// Every run restarts warpColumnPos at −2 × phaseA, so pixel n of every run reads the same
// columnWave: read once per call, in the order the runs would read them.
using ColumnWaves = std::array<std::int16_t, memory::kPictureWidth>;

std::uint16_t ReadColumnWaves(const memory::AreaView wave, const WarpShape& shape,
                              std::int16_t phaseA, ColumnWaves& columnWaves) {
  auto columnPos = static_cast<std::uint16_t>(-2 * phaseA);
  for (int n = 0; n < shape.pixels; ++n) {
    columnWaves[n] = gfx::WaveWord(wave, columnPos);
    columnPos = static_cast<std::uint16_t>(columnPos + shape.columnPosStep);
  }
  return columnPos;  // where every run leaves warpColumnPos
}

// One run of pixels, right to left from `runStart`, with row counter m. The shape's numbers
// are taken into locals: the byte stores could otherwise alias them.
template <typename Lift>
void WarpRun(const WarpShape& shape, const memory::DataArea& data, const ColumnWaves& columnWaves,
             int m, int rowWave, memory::AreaView source, memory::AreaView screen,
             std::uint16_t runStart) {
  const int pixels = shape.pixels;
  const int rowTerm = rowWave + pixels + shape.sourceShift;  // + c = rowTerm − n
  for (int n = 0; n < pixels; ++n) {
    const int columnWave = columnWaves[n];
    const auto from = static_cast<std::uint16_t>(RowOffset(data, m + columnWave) + rowTerm - n);
    screen[static_cast<std::uint16_t>(runStart - n)] =
        static_cast<std::uint8_t>(source[from] + Lift::Of(columnWave, rowWave));
  }
}

template <typename Lift>
void Warp(memory::Arena& arena, const WarpShape& shape) {
  memory::ShowState& state = arena.state();
  ColumnWaves columnWaves;
  const std::uint16_t columnPosAfterRun =
      ReadColumnWaves(arena.WaveBuffer(), shape, state.phaseA, columnWaves);
  auto rowPos = static_cast<std::uint16_t>(2 * (state.phaseA + shape.rowPosStart));
  for (int k = 0; k < shape.runs; ++k) {
    const int rowWave = gfx::WaveWord(arena.WaveBuffer(), rowPos);
    const auto runStart = static_cast<std::uint16_t>(shape.firstDest - kRow * k);
    WarpRun<Lift>(shape, arena.data, columnWaves, shape.runs - k, rowWave, arena.BackBuffer(),
                  arena.VideoMemory(), runStart);
    rowPos = static_cast<std::uint16_t>(rowPos + shape.rowPosStep);
  }
  state.warpRowPos = static_cast<std::int16_t>(rowPos);
  state.warpColumnPos = static_cast<std::int16_t>(columnPosAfterRun);
}

}  // namespace

void WarpToScreenA(memory::Arena& arena) { Warp<NoLift>(arena, kWarpA); }
void WarpToScreenB(memory::Arena& arena) { Warp<WaveLift>(arena, kWarpB); }

}  // namespace effects

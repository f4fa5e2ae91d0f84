#include "effects/warp.h"

#include <array>
#include <cstring>

#include "effects/kernels.h"
#include "effects/warp_columns.h"
#include "effects/window_reads.h"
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
constexpr int kMaxRuns = kernels::kWarpMaxRuns;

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
  static constexpr bool kOn = false;
  static std::uint8_t Of(int, int) { return 0; }
};
struct WaveLift {
  static constexpr bool kOn = true;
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

// One run of pixels, right to left from `runStart`, with row counter m, every offset wrapped:
// the reference rule. The shape's numbers are taken into locals: the byte stores could
// otherwise alias them.
template <typename Lift>
void ReferenceRun(const WarpShape& shape, const memory::DataArea& data,
                  const ColumnWaves& columnWaves, int m, int rowWave, memory::AreaView source,
                  memory::AreaView screen, std::uint16_t runStart) {
  const int pixels = shape.pixels;
  const int rowTerm = rowWave + pixels + shape.sourceShift;  // + c = rowTerm − n
  for (int n = 0; n < pixels; ++n) {
    const int columnWave = columnWaves[n];
    const auto from = static_cast<std::uint16_t>(RowOffset(data, m + columnWave) + rowTerm - n);
    screen[static_cast<std::uint16_t>(runStart - n)] =
        static_cast<std::uint8_t>(source[from] + Lift::Of(columnWave, rowWave));
  }
}

// Rows 0..204 hold 320 × row in RowOffsets before any wraps, so where a run's rows all lie in
// them its sources stand 320 bytes apart per columnWave.
constexpr int kLinearRows = 205;

bool RowOffsetsLinear(const memory::DataArea& data) {
  for (int row = 0; row < kLinearRows; ++row) {
    if (data.RowOffsets[row] != kRow * row) return false;
  }
  return true;
}

// A run's source bytes for a columnWave whose 64 KB window wraps inside the run, laid out
// straight; a run with more such columnWaves takes the reference rule.
constexpr int kStraightenedRows = 8;
using Straightened =
    std::array<std::array<std::uint8_t, kernels::kWarpMaxPixels>, kStraightenedRows>;

// One warp call's runs through the kernels, or by the reference rule where a run's writes wrap
// or the kernels are off.
template <typename Lift>
class WarpCall {
 public:
  WarpCall(memory::Arena& arena, const WarpShape& shape, const ColumnWaves& columnWaves)
      : arena_(arena), shape_(shape), columnWaves_(columnWaves), kernels_(kernels::Active()) {
    if (kernels_ == nullptr || ReadsMeetWrites(arena.BackBuffer(), 0, memory::kWindowBytes,
                                               arena.VideoMemory().data(), memory::kWindowBytes)) {
      kernels_ = nullptr;
      return;
    }
    std::array<std::int16_t, kernels::kWarpMaxPixels> byPixel;  // from the run's left end
    for (int j = 0; j < shape.pixels; ++j) byPixel[j] = columnWaves[shape.pixels - 1 - j];
    PlanWarpColumns(byPixel.data(), shape.pixels, kernels_->warpUnitBytes, columns_, values_);
    linear_ = RowOffsetsLinear(arena.data);
  }

  // Run k: kept for the kernel's runs where it reads straight rows, otherwise drawn at once.
  void Take(int k, int rowWave) {
    if (kernels_ == nullptr || !Straight(shape_.runs - k, rowWave, k)) Run(k, rowWave);
  }

  // The straight runs, all through the kernel.
  void Finish() {
    if (runs_.count > 0) kernels_->warpRuns(columns_, runs_);
  }

  void Run(int k, int rowWave) {
    const int m = shape_.runs - k;
    const auto runStart = static_cast<std::uint16_t>(shape_.firstDest - kRow * k);
    const int first = runStart - (shape_.pixels - 1);
    if (kernels_ == nullptr || first < 0 || !PointSources(m, rowWave)) {
      ReferenceRun<Lift>(shape_, arena_.data, columnWaves_, m, rowWave, arena_.BackBuffer(),
                         arena_.VideoMemory(), runStart);
      return;
    }
    kernels_->warpRun(columns_, sources_.data(), arena_.VideoMemory().data() + first,
                      LiftOf(rowWave));
  }

 private:
  static kernels::WarpLift LiftOf(int rowWave) {
    return {Lift::kOn, static_cast<std::uint8_t>((rowWave + 64) >> 1),
            static_cast<std::uint8_t>(rowWave & 1)};
  }

  // Pixel j of the run reads RowOffset(m + columnWave) + rowWave + sourceShift + 1 + j, modulo
  // 65,536 (the pixel counter runs from the other end). Where all the run's rows lie in the
  // table's straight part and none of their bytes wrap, they stand 320 bytes apart per
  // columnWave: the run then joins the kernel's runs.
  bool Straight(int m, int rowWave, int k) {
    const int runShift = rowWave + shape_.sourceShift + 1;
    const int lowRow = m + values_.value[0], highRow = m + values_.value[values_.count - 1];
    const int first = shape_.firstDest - kRow * k - (shape_.pixels - 1);
    if (!linear_ || first < 0 || lowRow < 0 || highRow >= kLinearRows ||
        kRow * lowRow + runShift < 0 || kRow * highRow + runShift + shape_.pixels - 1 > 0xFFFF) {
      return false;
    }
    const int r = runs_.count++;
    runs_.source[r] = arena_.BackBuffer().data() + kRow * lowRow + runShift;
    runs_.dest[r] = arena_.VideoMemory().data() + first;
    runs_.lift[r] = LiftOf(rowWave);
    return true;
  }

  // A source pointer per columnWave for the run, its bytes laid out straight where the window
  // wraps inside them; false where more wrap than there is room for.
  bool PointSources(int m, int rowWave) {
    const int runShift = rowWave + shape_.sourceShift + 1;
    std::uint8_t* back = arena_.BackBuffer().data();
    int straightened = 0;
    for (int d = 0; d < values_.count; ++d) {
      const int start = (RowOffset(arena_.data, m + values_.value[d]) + runShift) & 0xFFFF;
      if (start + shape_.pixels - 1 <= 0xFFFF) {
        sources_[d] = back + start;
        continue;
      }
      if (straightened == kStraightenedRows) return false;
      std::uint8_t* row = straightened_[straightened++].data();
      const int head = 0x10000 - start;
      std::memcpy(row, back + start, static_cast<std::size_t>(head));
      std::memcpy(row + head, back, static_cast<std::size_t>(shape_.pixels - head));
      sources_[d] = row;
    }
    return true;
  }

  memory::Arena& arena_;
  const WarpShape& shape_;
  const ColumnWaves& columnWaves_;
  const kernels::Table* kernels_;
  kernels::WarpColumns columns_;
  WarpValues values_;
  bool linear_ = false;
  kernels::WarpRunList runs_;
  std::array<const std::uint8_t*, kernels::kWarpMaxPixels> sources_;  // set before each use
  Straightened straightened_;
};

template <typename Lift>
void Warp(memory::Arena& arena, const WarpShape& shape) {
  memory::ShowState& state = arena.state();
  ColumnWaves columnWaves;
  const std::uint16_t columnPosAfterRun =
      ReadColumnWaves(arena.WaveBuffer(), shape, state.phaseA, columnWaves);
  std::array<std::int16_t, kMaxRuns> rowWaves;
  auto rowPos = static_cast<std::uint16_t>(2 * (state.phaseA + shape.rowPosStart));
  for (int k = 0; k < shape.runs; ++k) {
    rowWaves[k] = gfx::WaveWord(arena.WaveBuffer(), rowPos);
    rowPos = static_cast<std::uint16_t>(rowPos + shape.rowPosStep);
  }
  WarpCall<Lift> call(arena, shape, columnWaves);
  for (int k = 0; k < shape.runs; ++k) call.Take(k, rowWaves[k]);
  call.Finish();
  state.warpRowPos = static_cast<std::int16_t>(rowPos);
  state.warpColumnPos = static_cast<std::int16_t>(columnPosAfterRun);
}

}  // namespace

void WarpToScreenA(memory::Arena& arena) { Warp<NoLift>(arena, kWarpA); }
void WarpToScreenB(memory::Arena& arena) { Warp<WaveLift>(arena, kWarpB); }

}  // namespace effects

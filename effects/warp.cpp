#include "effects/warp.h"

#include <algorithm>
#include <array>
#include <bit>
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

// `count` words of the word form from byte offset `pos` on, `step` bytes apart (even), into
// `words`; returns the offset after the last. From an even offset no word's second byte wraps,
// so each word is read straight from the buffer.
std::uint16_t ReadWaveWords(const memory::AreaView wave, std::uint16_t pos, std::int16_t step,
                            int count, std::int16_t* words) {
  if (pos % 2 != 0) {
    for (int n = 0; n < count; ++n, pos = static_cast<std::uint16_t>(pos + step)) {
      words[n] = gfx::WaveWord(wave, pos);
    }
    return pos;
  }
  // Each word's two bytes in one load where the processor keeps words low byte first.
  const std::uint8_t* bytes = wave.data();
  for (int n = 0; n < count; ++n, pos = static_cast<std::uint16_t>(pos + step)) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&words[n], bytes + pos, sizeof words[n]);
    } else {
      words[n] = static_cast<std::int16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    }
  }
  return pos;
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

// As built, RowOffsets holds 320 × row modulo 65,536 in every entry, the formula RowOffset
// continues past the table: pixel j of a run then reads 320 × (m + columnWave) + rowWave +
// sourceShift + 1 + j modulo 65,536, its rows 320 bytes apart per columnWave.
constexpr auto kLinearRowOffsets = [] {
  std::array<std::uint16_t, memory::kRowOffsetCount> offsets{};
  for (int row = 0; row < memory::kRowOffsetCount; ++row) {
    offsets[row] = static_cast<std::uint16_t>(kRow * row);
  }
  return offsets;
}();

bool RowOffsetsLinear(const memory::DataArea& data) {
  return std::memcmp(data.RowOffsets.data(), kLinearRowOffsets.data(), sizeof kLinearRowOffsets) ==
         0;
}

// The most bytes of BackBuffer's window laid out straight for the runs whose bytes pass its end
// (the top runs, whose rows lie above row 0, read the window's last bytes first): enough for
// the show's, whose rows reach from 14 above row 0 to some 30 below it.
constexpr int kUnrolledBytes = 24 * 1024;

// A run's source bytes in unwrapped offsets: from `first` (which may lie below 0 or past the
// window) to `last`.
struct SourceSpan {
  int first = 0, last = -1;
  int WrappedFirst() const { return first & 0xFFFF; }
};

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
    for (int j = 0; j < shape.pixels; ++j) byPixel_[j] = columnWaves[shape.pixels - 1 - j];
    linear_ = RowOffsetsLinear(arena.data);
    Plan(linear_ && !Lift::kOn);
  }

  // Every run of the call: the kernel's runs where their rows stand 320 bytes apart, the others
  // drawn at once.
  void Draw(const std::int16_t* rowWaves) {
    if (kernels_ == nullptr || !linear_) {
      for (int k = 0; k < shape_.runs; ++k) Run(k, rowWaves[k]);
      return;
    }
    // Runs whose bytes pass the window's end share one straight copy of the window from the
    // lowest of their offsets, where it holds them all. The loops keep what they use in locals:
    // their stores could otherwise alias it.
    // Every run's span is as wide as run 0's, so whether one can be straightened at all is the
    // call's; which runs need it is worked out without a branch per run.
    const int runs = shape_.runs;
    const SpanRows rows = SpanRowsOf();
    const int width = rows.high - rows.low;
    std::array<int, kMaxRuns> firsts;
    int unrolledFirst = 0x7FFFFFFF, unrolledLast = -0x7FFFFFFF;
    for (int k = 0; k < runs; ++k) {
      const int first = rows.low - kRow * k + rowWaves[k];
      firsts[k] = first;
      const bool wraps = (first & 0xFFFF) + width > 0xFFFF;
      unrolledFirst = std::min(unrolledFirst, wraps ? first : 0x7FFFFFFF);
      unrolledLast = std::max(unrolledLast, wraps ? first + width : -0x7FFFFFFF);
    }
    const std::uint8_t* unrolledBytes = nullptr;
    if (width <= 0xFFFF && unrolledFirst <= unrolledLast &&
        unrolledLast - unrolledFirst < kUnrolledBytes) {
      unrolledBytes = Unroll({unrolledFirst, unrolledLast});
    }
    // A run whose span wraps reads the straightened bytes where there are any (they hold every
    // such run's); the others, and the runs whose writes would pass below the screen's start,
    // are drawn one by one.
    const std::uint8_t* back = arena_.BackBuffer().data();
    std::uint8_t* video = arena_.VideoMemory().data();
    const int firstOfRun0 = shape_.firstDest - (shape_.pixels - 1);
    const int writable = firstOfRun0 < 0 ? 0 : std::min(runs, firstOfRun0 / kRow + 1);
    std::array<std::int16_t, kMaxRuns> alone;
    int count = 0, alones = 0;
    for (int k = 0; k < writable; ++k) {
      const int first = firsts[k];
      const bool wraps = (first & 0xFFFF) + width > 0xFFFF;
      const bool listed = !wraps || unrolledBytes != nullptr;
      runs_.source[count] = !wraps  ? back + (first & 0xFFFF)
                            : listed ? unrolledBytes + (first - unrolledFirst)
                                     : back;
      runs_.dest[count] = video + (firstOfRun0 - kRow * k);
      runs_.lift[count] = LiftOf(rowWaves[k]);
      alone[alones] = static_cast<std::int16_t>(k);
      count += listed ? 1 : 0;
      alones += listed ? 0 : 1;
    }
    for (int i = 0; i < alones; ++i) Run(alone[i], rowWaves[alone[i]]);
    for (int k = writable; k < runs; ++k) Run(k, rowWaves[k]);
    runs_.count = count;
    if (runs_.count > 0) kernels_->warpRuns(columns_, runs_);
  }

 private:
  void Run(int k, int rowWave) {
    const int m = shape_.runs - k;
    const auto runStart = static_cast<std::uint16_t>(shape_.firstDest - kRow * k);
    const int first = runStart - (shape_.pixels - 1);
    if (kernels_ == nullptr || first < 0 || !PointSources(m, rowWave)) {
      ReferenceRun<Lift>(shape_, arena_.data, columnWaves_, m, rowWave, arena_.BackBuffer(),
                         arena_.VideoMemory(), runStart);
      return;
    }
    if (lastUnitAlone_) Plan(false);
    kernels_->warpRun(columns_, sources_.data(), arena_.VideoMemory().data() + first,
                      LiftOf(rowWave));
  }

  void Plan(bool lastUnitAlone) {
    PlanWarpColumns(byPixel_.data(), shape_.pixels, kernels_->warpUnitBytes, Lift::kOn,
                    lastUnitAlone, columns_, values_);
    lastUnitAlone_ = lastUnitAlone;
  }

  static kernels::WarpLift LiftOf(int rowWave) {
    return {Lift::kOn, static_cast<std::uint8_t>((rowWave + 64) >> 1),
            static_cast<std::uint8_t>(rowWave & 1)};
  }

  // Run k's bytes in unwrapped offsets (RowOffsets linear): pixel j of the run reads
  // 320 × (m + columnWave) + rowWave + sourceShift + 1 + j, the pixel counter running from the
  // other end; the kernel reads from the lowest columnWave's row. Run 0's at rowWave 0, less
  // 320 bytes a run, plus the run's rowWave.
  struct SpanRows {
    int low, high;  // run 0's span from rowWave 0
  };
  SpanRows SpanRowsOf() const {
    const int m = shape_.runs;
    const int runShift = shape_.sourceShift + 1;
    const int lowRow = m + values_.value[0], highRow = m + values_.value[values_.count - 1];
    return {kRow * lowRow + runShift, kRow * highRow + runShift + shape_.pixels - 1};
  }

  // The window's bytes from span.first to span.last, laid out straight.
  const std::uint8_t* Unroll(SourceSpan span) {
    std::uint8_t* bytes = unrolled_.data();
    const std::uint8_t* back = arena_.BackBuffer().data();
    int at = span.WrappedFirst(), done = 0;
    const int total = span.last - span.first + 1;
    while (done < total) {
      const int take = std::min(total - done, static_cast<int>(memory::kWindowBytes) - at);
      std::memcpy(bytes + done, back + at, static_cast<std::size_t>(take));
      done += take;
      at = 0;
    }
    return bytes;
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
  std::array<std::int16_t, kernels::kWarpMaxPixels> byPixel_;  // from the run's left end
  bool linear_ = false;
  bool lastUnitAlone_ = false;  // the plan serves warpRuns alone
  kernels::WarpRunList runs_;
  std::array<const std::uint8_t*, kernels::kWarpMaxPixels> sources_;  // set before each use
  Straightened straightened_;
  std::array<std::uint8_t, kUnrolledBytes> unrolled_;  // filled before each use
};

template <typename Lift>
void Warp(memory::Arena& arena, const WarpShape& shape) {
  memory::ShowState& state = arena.state();
  ColumnWaves columnWaves;
  const std::uint16_t columnPosAfterRun =
      ReadWaveWords(arena.WaveBuffer(), static_cast<std::uint16_t>(-2 * state.phaseA),
                    shape.columnPosStep, shape.pixels, columnWaves.data());
  std::array<std::int16_t, kMaxRuns> rowWaves;
  const std::uint16_t rowPos = ReadWaveWords(
      arena.WaveBuffer(), static_cast<std::uint16_t>(2 * (state.phaseA + shape.rowPosStart)),
      shape.rowPosStep, shape.runs, rowWaves.data());
  WarpCall<Lift> call(arena, shape, columnWaves);
  call.Draw(rowWaves.data());
  state.warpRowPos = static_cast<std::int16_t>(rowPos);
  state.warpColumnPos = static_cast<std::int16_t>(columnPosAfterRun);
}

}  // namespace

void WarpToScreenA(memory::Arena& arena) { Warp<NoLift>(arena, kWarpA); }
void WarpToScreenB(memory::Arena& arena) { Warp<WaveLift>(arena, kWarpB); }

}  // namespace effects

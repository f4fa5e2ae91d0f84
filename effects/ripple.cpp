#include "effects/ripple.h"

#include <algorithm>
#include <cstring>

#include "effects/kernels.h"
#include "effects/window_reads.h"

namespace effects {
namespace {

constexpr int kRow = memory::kPictureWidth;
constexpr int kPull = 30;  // a shift of 0 reads 30 places before the pixel
constexpr int kLastOffset = 0xFFFF;

struct RippleCall {
  memory::AreaView table;  // RippleTable
  std::uint16_t phaseB;
  memory::AreaView source;
  memory::AreaView dest;
  int maxShift;                   // bounds every rippleShift of the call, 0..255
  int readShift;                  // the kernels read as far as this shift would, 64..255
  const kernels::Table* kernels;  // null: every pixel by the reference rule
};

// The pixel rule for column x of the row whose row term is at `rowIndex`.
void RipplePixel(const RippleCall& call, std::uint16_t rowIndex, std::uint16_t rowStart, int x) {
  const auto shift = static_cast<std::uint8_t>(
      call.table[rowIndex] + call.table[static_cast<std::uint16_t>(rowIndex + x + 1)]);
  const auto p = static_cast<std::uint16_t>(rowStart + x);
  const std::uint8_t pixel = call.source[static_cast<std::uint16_t>(p + shift - kPull)];
  call.dest[p] = static_cast<std::uint8_t>(pixel + shift);
}

// Row y with row counter r. Its table indices wrap only where rowIndex + 320 passes 65,535, its
// source offsets only below x = 30 − 320y or above the column whose largest possible shift
// reaches past 65,535; the columns between form one run without wraps for the kernel.
void RippleRow(const RippleCall& call, int y, int r) {
  const auto rowIndex = static_cast<std::uint16_t>(r + call.phaseB);
  const auto rowStart = static_cast<std::uint16_t>(kRow * y);
  const int first = std::max(0, kPull - rowStart);
  const int last = std::min(kRow - 1, kLastOffset + kPull - call.readShift - rowStart);
  if (call.kernels == nullptr || rowIndex + kRow > kLastOffset || first > last) {
    for (int x = kRow - 1; x >= 0; --x) RipplePixel(call, rowIndex, rowStart, x);
    return;
  }
  for (int x = kRow - 1; x > last; --x) RipplePixel(call, rowIndex, rowStart, x);
  call.kernels->rippleRun(call.table.data() + rowIndex + 1 + first, call.table[rowIndex],
                          call.source.data() + rowStart + first,
                          call.dest.data() + rowStart + first, last - first + 1, call.maxShift);
  for (int x = first - 1; x >= 0; --x) RipplePixel(call, rowIndex, rowStart, x);
}

// The rows' table entries lie at phaseB + rFirst .. phaseB + rLast + 320; a shift is the sum of
// two of them, modulo 256.
int MaxShift(memory::AreaView table, std::uint16_t phaseB, int rFirst, int rLast) {
  int largest = 0;
  for (int i = rFirst; i <= rLast + kRow; ++i) {
    largest = std::max<int>(largest, table[static_cast<std::uint16_t>(phaseB + i)]);
  }
  return std::min(0xFF, 2 * largest);
}

// Whether the rows' table entries or source bytes reach into what they write (the table's
// window ends in BackBuffer's first bytes; a source may be the destination itself).
bool RowsReadTheirWrites(const RippleCall& call, int yFirst, int yLast, int rFirst, int rLast) {
  const int firstRow = kRow * yFirst;
  const int rows = kRow * (yLast - yFirst + 1);
  std::uint8_t* written = call.dest.data() + firstRow;
  return ReadsMeetWrites(call.table, call.phaseB + rFirst, rLast - rFirst + 1 + kRow, written,
                         rows) ||
         ReadsMeetWrites(call.source, firstRow - kPull, rows + call.readShift, written, rows);
}

// Rows yLast down to yFirst, row counter r = y + rowCounterShift.
void RippleRows(memory::Arena& arena, memory::AreaView source, memory::AreaView dest, int yFirst,
                int yLast, int rowCounterShift) {
  const auto phaseB = static_cast<std::uint16_t>(arena.state().phaseB);
  const memory::AreaView table = arena.ModuleImage();
  const int rFirst = yFirst + rowCounterShift, rLast = yLast + rowCounterShift;
  const int maxShift = MaxShift(table, phaseB, rFirst, rLast);
  RippleCall call{table,
                  phaseB,
                  source,
                  dest,
                  maxShift,
                  std::max(maxShift, kernels::kRippleReadShift),
                  kernels::Active()};
  if (call.kernels != nullptr && RowsReadTheirWrites(call, yFirst, yLast, rFirst, rLast)) {
    call.kernels = nullptr;
  }
  for (int y = yLast; y >= yFirst; --y) RippleRow(call, y, y + rowCounterShift);
}

}  // namespace

void RippleToScreen(memory::Arena& arena) {
  const memory::AreaView source = arena.PictureArea(arena.state().sourcePicture);
  if (!source.valid()) return;  // the show never ripples "no picture"
  memory::AreaView screen = arena.VideoMemory();
  std::memset(&screen[kRow * (memory::kPictureHeight - 1)], 0, kRow);
  RippleRows(arena, source, screen, 1, memory::kPictureHeight - 2, 0);
  std::memset(&screen[0], 0, kRow);
}

void RippleToBackBuffer(memory::Arena& arena) {
  const memory::AreaView source = arena.PictureArea(arena.state().sourcePicture);
  if (!source.valid()) return;
  RippleRows(arena, source, arena.BackBuffer(), 0, memory::kPictureHeight - 1, 1);
}

}  // namespace effects

#include "effects/warp_columns.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace effects {
namespace {

constexpr int kRow = 320;
constexpr int kDirectSpan = 256;  // a range of columnWaves numbered through a table

// The lowest and highest of `count` numbers, in loops the compiler can put in vectors.
template <typename T>
std::pair<int, int> Bounds(const T* numbers, int count) {
  int low = numbers[0], high = numbers[0];
  for (int i = 1; i < count; ++i) low = std::min<int>(low, numbers[i]);
  for (int i = 1; i < count; ++i) high = std::max<int>(high, numbers[i]);
  return {low, high};
}

// The distinct columnWaves in rising order. Where no two neighbours differ by more than 1
// (every smooth wave, the show's always) they are every number from the lowest to the highest;
// otherwise those within 256 of the lowest are marked in a table, and any others sorted.
void NumberValues(const std::int16_t* columnWave, int pixels, WarpValues& values) {
  const auto [low, high] = Bounds(columnWave, pixels);
  int widestStep = 0;
  for (int j = 1; j < pixels; ++j) {
    widestStep = std::max(widestStep, std::abs(columnWave[j] - columnWave[j - 1]));
  }
  values.count = 0;
  if (widestStep <= 1) {
    for (int v = low; v <= high; ++v) values.value[values.count++] = static_cast<std::int16_t>(v);
    return;
  }
  if (high - low < kDirectSpan) {
    std::array<bool, kDirectSpan> present{};
    for (int j = 0; j < pixels; ++j) present[columnWave[j] - low] = true;
    for (int v = 0; v <= high - low; ++v) {
      if (present[v]) values.value[values.count++] = static_cast<std::int16_t>(low + v);
    }
    return;
  }
  std::copy(columnWave, columnWave + pixels, values.value);
  std::sort(values.value, values.value + pixels);
  values.count = static_cast<int>(std::unique(values.value, values.value + pixels) - values.value);
}

std::uint16_t NumberOf(const WarpValues& values, std::int16_t wave) {
  return static_cast<std::uint16_t>(
      std::lower_bound(values.value, values.value + values.count, wave) - values.value);
}

// The unit of kBytes pixels from pixel `first`: the lowest number its pixels read and how far
// they reach; false where they reach past what a byte can tell apart. (The unit's width known
// when compiled lets its loops run in vectors.)
template <int kBytes>
bool PlanUnitOf(kernels::WarpColumns& columns, int unit, int first) {
  const std::uint16_t* value = columns.value + first;
  const auto [low, high] = Bounds(value, kBytes);
  if (high - low > 0xFF) return false;
  columns.unitFirst[unit] = static_cast<std::int16_t>(first);
  columns.unitLow[unit] = static_cast<std::uint16_t>(low);
  columns.unitCount[unit] = static_cast<std::int16_t>(high - low + 1);
  for (int k = 0; k < kBytes; ++k) {
    columns.unitNumber[unit][k] = static_cast<std::uint8_t>(value[k] - low);
  }
  return true;
}

bool PlanUnit(kernels::WarpColumns& columns, int unit, int first) {
  static_assert(kernels::kWarpUnitMaxBytes == 32);
  return columns.unitBytes == 16 ? PlanUnitOf<16>(columns, unit, first)
                                 : PlanUnitOf<32>(columns, unit, first);
}

// Whole units from the left, then one ending at the run's end; with `lastAlone`, only the unit
// that ends the run, at the number it would have among them all. False where a unit cannot be
// built.
bool PlanUnits(kernels::WarpColumns& columns, bool lastAlone) {
  const int unit = columns.unitBytes;
  const int whole = columns.pixels / unit;
  const bool tail = columns.pixels % unit != 0;
  columns.units = whole + (tail ? 1 : 0);
  if (lastAlone) return PlanUnit(columns, columns.units - 1, columns.pixels - unit);
  for (int u = 0; u < whole; ++u) {
    if (!PlanUnit(columns, u, unit * u)) return false;
  }
  return !tail || PlanUnit(columns, whole, columns.pixels - unit);
}

// The pieces of the pixels before the last unit (kernels.h).
void PlanPieces(kernels::WarpColumns& columns) {
  columns.pieces = 0;
  const int end = columns.pixels - columns.unitBytes;
  // Each pixel is written as a piece's start and kept as one where it starts a piece, without a
  // branch on the columnWaves' pattern: where the number changes or a whole number of pieces
  // after the pixel where it last did.
  int pieces = 0, since = 0;
  for (int j = 0; j < end; ++j) {
    since = j == 0 || columns.value[j] != columns.value[j - 1] ? j : since;
    columns.pieceAt[pieces] = static_cast<std::int16_t>(j);
    columns.pieceFrom[pieces] = columns.valueOffset[columns.value[j]] + j;
    pieces += (j - since) % kernels::kWarpPieceBytes == 0 ? 1 : 0;
  }
  columns.pieces = pieces;
}

}  // namespace

void PlanWarpColumns(const std::int16_t* columnWave, int pixels, int unitBytes, bool lifted,
                     bool lastUnitAlone, kernels::WarpColumns& columns, WarpValues& values) {
  NumberValues(columnWave, pixels, values);
  columns.pixels = pixels;
  const int low = values.value[0];
  for (int d = 0; d < values.count; ++d) columns.valueOffset[d] = kRow * (values.value[d] - low);
  columns.consecutive = values.value[values.count - 1] - low == values.count - 1;
  // Where the columnWaves are consecutive (every smooth wave), a pixel's number is its
  // columnWave less the lowest.
  if (columns.consecutive) {
    for (int j = 0; j < pixels; ++j) {
      columns.value[j] = static_cast<std::uint16_t>(columnWave[j] - low);
    }
  } else if (values.value[values.count - 1] - low < kDirectSpan) {
    std::array<std::uint16_t, kDirectSpan> numberOf{};
    for (int d = 0; d < values.count; ++d) {
      numberOf[values.value[d] - low] = static_cast<std::uint16_t>(d);
    }
    for (int j = 0; j < pixels; ++j) columns.value[j] = numberOf[columnWave[j] - low];
  } else {
    for (int j = 0; j < pixels; ++j) columns.value[j] = NumberOf(values, columnWave[j]);
  }
  if (lifted) {
    for (int j = 0; j < pixels; ++j) {
      columns.liftHalf[j] = static_cast<std::uint8_t>(columnWave[j] >> 1);
      columns.liftOdd[j] = static_cast<std::uint8_t>(columnWave[j] & 1);
    }
  }
  columns.unitBytes = pixels >= unitBytes ? unitBytes : 0;
  columns.units = 0;
  if (columns.unitBytes > 0 && !PlanUnits(columns, !lifted && lastUnitAlone)) {
    columns.unitBytes = 0;
  }
  columns.pieces = 0;
  if (columns.unitBytes > 0 && !lifted) PlanPieces(columns);
  if (columns.unitBytes == 0) {
    for (int j = 0; j < pixels; ++j) {
      columns.pixelOffset[j] = columns.valueOffset[columns.value[j]] + j;
    }
  }
}

}  // namespace effects

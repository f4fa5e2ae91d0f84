// The portable kernels: plain C++ over plain pointers, no wrap arithmetic (kernels.h).
#include <cstdint>

#include "effects/kernels.h"

namespace effects::kernels {
namespace {

constexpr int kRipplePull = 30;

void RippleRun(const std::uint8_t* table, std::uint8_t rowShift, const std::uint8_t* source,
               std::uint8_t* dest, int count, int /*maxShift*/) {
  for (int i = 0; i < count; ++i) {
    const auto shift = static_cast<std::uint8_t>(rowShift + table[i]);
    dest[i] = static_cast<std::uint8_t>(source[i + shift - kRipplePull] + shift);
  }
}

void BlitRun(const BlitColumns& columns, const std::uint8_t* source, std::uint8_t* dest,
             bool transparent) {
  if (transparent) {
    for (int j = 0; j < columns.width; ++j) {
      const std::uint8_t pixel = source[columns.column[j]];
      if (pixel != 0) dest[j] = pixel;
    }
  } else {
    for (int j = 0; j < columns.width; ++j) dest[j] = source[columns.column[j]];
  }
}

std::uint8_t Lift(const WarpColumns& columns, int j, WarpLift lift) {
  return static_cast<std::uint8_t>(lift.half + columns.liftHalf[j] +
                                   (columns.liftOdd[j] & lift.odd));
}

void WarpRun(const WarpColumns& columns, const std::uint8_t* const* sources, std::uint8_t* dest,
             WarpLift lift) {
  for (int j = 0; j < columns.pixels; ++j) {
    const std::uint8_t pixel = sources[columns.value[j]][j];
    dest[j] = lift.on ? static_cast<std::uint8_t>(pixel + Lift(columns, j, lift)) : pixel;
  }
}

void WarpRunPair(const WarpColumns& columns, const WarpPair& pair) {
  for (int r = 0; r < 2; ++r) {
    const std::uint8_t* source = pair.source[r];
    std::uint8_t* dest = pair.dest[r];
    const WarpLift lift = pair.lift[r];
    for (int j = 0; j < columns.pixels; ++j) {
      const std::uint8_t pixel = source[columns.pixelOffset[j]];
      dest[j] = lift.on ? static_cast<std::uint8_t>(pixel + Lift(columns, j, lift)) : pixel;
    }
  }
}

}  // namespace

const Table kScalar = {RippleRun, BlitRun, WarpRun, WarpRunPair, 0};

}  // namespace effects::kernels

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

}  // namespace

const Table kScalar = {RippleRun, BlitRun};

}  // namespace effects::kernels

// The kernels the effects hand their runs of pixels to, one table per pixel path (Scalar,
// Sse41, Avx2; pixel_path.h). A run never wraps: before it calls a kernel, the effect has
// proved that every offset the run reads or writes lies inside its area's 64 KB window, so the
// kernel works on plain pointers. Pixels whose offsets could wrap take the effect's reference
// code instead. Every kernel gives the same bytes on every path.
//
// This header is shared with the files compiled for a vector instruction set: it declares
// only plain types and functions, so nothing inline from it can be emitted there.
#pragma once

#include <cstdint>

namespace effects::kernels {

// Ripple, one run of `count` pixels left to right, for pixel i:
//   shift   = rowShift + table[i]                   (mod 256)
//   dest[i] = source[i + shift − 30] + shift         (mod 256)
// `maxShift` (0..255) bounds every shift of the run; the run reads source[−30] up to
// source[count − 1 + max(maxShift, kRippleReadShift) − 30]. `dest` must not overlap what the
// run reads.
inline constexpr int kRippleReadShift = 64;
using RippleRunFn = void (*)(const std::uint8_t* table, std::uint8_t rowShift,
                             const std::uint8_t* source, std::uint8_t* dest, int count,
                             int maxShift);

struct Table {
  RippleRunFn rippleRun;
};

extern const Table kScalar;
#if TREFOIL_X86_KERNELS
extern const Table kSse41;
extern const Table kAvx2;
#endif

// The table of the active pixel path, or null for the reference path.
const Table* Active();

}  // namespace effects::kernels

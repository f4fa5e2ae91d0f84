// The float-formula rule: how every value that the show derives from a floating-point
// constant is computed, so that it comes out the same bit for bit on every build.
//
// The values concerned are computed once per table build, per call or per frame (table
// entries, blit steps, curve amplitudes and centres, the zoom inset, the credit rectangles);
// per-pixel work never uses floating point. Each formula is evaluated like this:
//
//   1. In extended precision: `long double`, which on x86-64 is the x87 80-bit format with a
//      64-bit mantissa. Every intermediate is a long double; nothing is narrowed to double.
//   2. Constants are single-precision numbers written as `float` literals (`104.30379f`), so
//      the value used is the float nearest to the decimal, widened exactly. A phase enters as
//      its signed 16-bit reading (`std::int16_t`), widened exactly.
//   3. The operations in the order the formula is written, each with its own rounding to
//      extended precision: first the division, then the sine or cosine, then the
//      multiplications and additions. `std::sin` / `std::cos` on a long double argument are
//      the extended-precision functions.
//   4. The result is converted to an integer by RoundHalfEven: nearest, ties to even, as the
//      FPU's default rounding does. RoundHalfEven does not depend on the current floating-
//      point environment.
//
// Example, the zoom inset (sine of the phase over 10.5, plus one, times 30):
//
//   const long double phase = static_cast<std::int16_t>(state.phaseA);
//   state.zoomInset = static_cast<std::int16_t>(
//       gfx::RoundHalfEven((std::sin(phase / 10.5f) + 1) * 30.0f));
//
// `phase / 10.5f` widens the float to long double before dividing; writing `10.5` (a double)
// would be the same here, but for constants such as 104.30379 the double and the float differ,
// and the float is the one meant. SineTerm and SwingTerm below spell out the two shapes that
// recur.
#pragma once

#include <cmath>
#include <cstdint>

namespace gfx {

// Nearest integer, ties to even, of an extended-precision value within the int32 range.
// x − floor(x) is exact in long double for |x| < 2^63, so the comparison with one half is exact.
inline std::int32_t RoundHalfEven(long double x) {
  const long double floor = std::floor(x);
  const long double fraction = x - floor;
  std::int64_t result = static_cast<std::int64_t>(floor);
  if (fraction > 0.5L || (fraction == 0.5L && (result & 1) != 0)) ++result;
  return static_cast<std::int32_t>(result);
}

enum class Trig : std::uint8_t { Sine, Cosine };

inline long double Evaluate(Trig f, long double argument) {
  return f == Trig::Sine ? std::sin(argument) : std::cos(argument);
}

// f(phase / divisor) × amplitude + offset, rounded: the shape of the dot curves' amplitudes
// (offset 0) and centres (offset = the anchor, added before the rounding).
inline std::int32_t SineTerm(Trig f, std::int16_t phase, float divisor, float amplitude,
                             long double offset = 0) {
  const long double argument = static_cast<long double>(phase) / divisor;
  return RoundHalfEven(Evaluate(f, argument) * amplitude + offset);
}

// (f(phase / divisor) + 1) × amplitude, rounded: a swing from 0 to 2 × amplitude (the zoom
// inset, the credit scene's rectangles).
inline std::int32_t SwingTerm(Trig f, std::int16_t phase, float divisor, float amplitude) {
  const long double argument = static_cast<long double>(phase) / divisor;
  return RoundHalfEven((Evaluate(f, argument) + 1) * amplitude);
}

}  // namespace gfx

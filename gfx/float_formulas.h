// The float-formula rule: how every value that the show derives from a floating-point
// constant is computed, so that it is the same integer on every build and every machine.
//
// The values concerned are computed once per table build, per call or per frame (table
// entries, blit steps, curve amplitudes and centres, the zoom inset, the credit rectangles);
// per-pixel work never uses floating point. Each value is defined as the x87 FPU computes it:
// from a freshly reset FPU, in extended precision (64-bit mantissa) throughout, the constants
// the single-precision numbers written as `float` literals (`104.30379f` is 42D09B8Ah, not
// the double nearest to the decimal), a phase its signed 16-bit reading; first the division,
// then the sine or cosine, then the multiplications and additions in the order written; the
// result converted to an integer by rounding to nearest, ties to even.
//
// Extended precision is not portable (`long double` is binary64 with MSVC and on ARM,
// binary128 in WebAssembly, and each C library's sinl differs in its last bits), so nothing
// here uses it. The same integers come from double precision instead, by a margin:
//
//   1. The value is evaluated in double precision with IEEE basic operations only (+ − × ÷
//      and conversions to and from integers): the argument phase / divisor, a reduction by
//      multiples of π/2 in two parts, and Taylor polynomials for sine and cosine on |r| ≤ π/4
//      (float_formulas.cpp). No C library sine, no long double. The gfx library is compiled
//      with -ffp-contract=off, so the doubles are bit for bit the same on every build; the
//      margin below would carry the integers over even where they were not.
//   2. Error bound, for |phase / divisor| ≤ 4,096 and |amplitude| ≤ 1,024 (every formula of
//      the show: the smallest divisor is 8, the largest amplitude 610.8):
//        Evaluate   |Evaluate(f, a) − f(a)|  ≤ 2^−50 = kTrigError: the reduction r = a − kπ/2
//                   within 2^−53 (π/2's second part and two roundings), the polynomials
//                   within 2^−51 (remainder below 2^−62, the Horner roundings)
//        argument   |a − phase / divisor|    ≤ 2^−53 × 4,096 = 2^−41, and f is 1-Lipschitz
//      so the sine or cosine of phase / divisor is within 2^−40.9, a value times an amplitude
//      within 2^−30, a swing (f + 1) × a (a ≤ 30) within 2^−35. The x87 evaluation is itself
//      within 2^−41 of the exact value (its argument rounded to 2^−64 relative, 2^−52 at
//      4,096; its sine within an ulp or two of 2^−64; then the same products).
//   3. So wherever the double value lies at least kTieMargin = 2^−24 from a rounding tie
//      (n + ½), both evaluations round to the same integer: the two lie within 2^−29.9 of
//      each other, more than 32 times less than the margin.
//   4. Every argument the show can use lies far outside that margin: a test walks every int16
//      phase of every formula in the program's tables (the three sine tables, the curve
//      terms with every anchor they meet, the zoom inset and the credit rectangles), checks
//      that the double value keeps the margin, and, where long double is the x87 format,
//      that the integer equals the extended-precision evaluation's. The closest to a tie of
//      them all is 4.7e−7 away (about 2^−21), so none needs a slower exact path.
//
// The blit steps (size × 65,536 / size) are rationals: RoundedQuotient rounds the exact
// quotient in integer arithmetic, which is what the x87 gives (see there).
//
// Example, the zoom inset (sine of the phase over 10.5, plus one, times 30):
//
//   state.zoomInset = static_cast<std::int16_t>(
//       gfx::SwingTerm({gfx::Trig::Sine, 10.5f, 30.0f}, state.phaseA));
#pragma once

#include <cstdint>

namespace gfx {

enum class Trig : std::uint8_t { Sine, Cosine };

// One formula's shape: f(phase / divisor) × amplitude, the constants single-precision numbers.
struct TrigTerm {
  Trig f;
  float divisor;
  float amplitude;
};

inline constexpr double kTrigError = 0x1p-50;  // bound on |Evaluate − the exact sin or cos|
inline constexpr double kTieMargin = 0x1p-24;  // closest a value may come to n + ½

// sin or cos of a double argument with |argument| ≤ 4,096, within kTrigError.
double Evaluate(Trig f, double argument);

// The unrounded values, in double precision: f(phase / divisor) × amplitude, and
// (f(phase / divisor) + 1) × amplitude.
double TermValue(const TrigTerm& term, std::int16_t phase);
double SwingValue(const TrigTerm& term, std::int16_t phase);

// Nearest integer, ties to even, of a value within the int32 range; exact, and independent of
// the floating-point environment.
std::int32_t RoundHalfEven(double x);

// f(phase / divisor) × amplitude + offset, rounded: the dot curves' amplitudes (offset 0) and
// centres (offset = the anchor, added before the rounding). An integer offset moves the value
// by whole units, so it is added after rounding the term: the same integer as rounding the
// sum, since the term keeps the tie margin (the x87's own rounding of the sum, at most 2^−49
// for sums below 2^15, cannot carry it across a tie either).
std::int32_t SineTerm(const TrigTerm& term, std::int16_t phase, std::int32_t offset = 0);

// (f(phase / divisor) + 1) × amplitude, rounded: a swing from 0 to 2 × amplitude (the zoom
// inset, the credit scene's rectangles, the ripple table).
std::int32_t SwingTerm(const TrigTerm& term, std::int16_t phase);

// numerator / denominator rounded to nearest, ties to even, exactly (denominator not 0, the
// quotient within the int32 range). For a blit step, size × 65,536 / size with int16 sizes,
// this is also the x87's integer: its quotient, rounded to 64 bits, lies within 2^−33 of the
// exact one, while an exact quotient that is not a tie lies at least 1 / (2 × 32,768) = 2^−16
// from one, and a tie is exact in both.
inline std::int32_t RoundedQuotient(std::int64_t numerator, std::int32_t denominator) {
  std::int64_t n = numerator;
  std::int64_t d = denominator;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // Floor division: quotient q and remainder 0 ≤ rest < d.
  std::int64_t q = n / d;
  std::int64_t rest = n % d;
  if (rest < 0) {
    --q;
    rest += d;
  }
  if (2 * rest > d || (2 * rest == d && (q & 1) != 0)) ++q;
  return static_cast<std::int32_t>(q);
}

}  // namespace gfx

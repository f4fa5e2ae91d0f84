#include "gfx/float_formulas.h"

#include <array>
#include <limits>

namespace gfx {
namespace {

static_assert(std::numeric_limits<double>::is_iec559, "the error bounds assume IEEE binary64");

// π/2 in two parts: the first to 31 significant bits, so that k × it is exact for |k| < 2^22
// (arguments up to 4,096 need |k| ≤ 2,608), the second the rest rounded to a double (what is
// left over, 3.5e−27, costs under 2^−76 at k = 2,608).
constexpr double kHalfPiHigh = 0x1.921fb544p+0;
constexpr double kHalfPiLow = 0x1.0b4611a626331p-34;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// 1 / n!, rounded once: n! itself is exact in a double up to 18!.
constexpr double InverseFactorial(int n) {
  double factorial = 1;
  for (int i = 2; i <= n; ++i) factorial *= i;
  return 1 / factorial;
}

// Taylor coefficients, highest power first: sin r = r + r·z·(c3 + z·(c5 + …)) up to r^17,
// cos r = 1 + z·(c2 + z·(c4 + …)) up to r^18, z = r². On |r| ≤ 0.8 the terms left out are
// below 2^−62.
template <int kFirstPower, std::size_t kCount>
constexpr std::array<double, kCount> TaylorCoefficients() {
  std::array<double, kCount> c{};
  for (std::size_t i = 0; i < kCount; ++i) {
    const int power = kFirstPower + 2 * static_cast<int>(kCount - 1 - i);
    const double sign = (power / 2) % 2 == 0 ? 1 : -1;
    c[i] = sign * InverseFactorial(power);
  }
  return c;
}
constexpr auto kSineCoefficients = TaylorCoefficients<3, 8>();    // r^17 .. r^3
constexpr auto kCosineCoefficients = TaylorCoefficients<2, 9>();  // r^18 .. r^2

template <std::size_t kCount>
double Horner(const std::array<double, kCount>& c, double z) {
  double p = 0;
  for (double coefficient : c) p = coefficient + z * p;
  return p;
}

// The integer nearest to x (halves away from zero; which of two is taken does not matter to
// the reduction), |x| < 2^31. A conversion truncates towards zero in every IEEE arithmetic.
int NearestInt(double x) { return static_cast<int>(x < 0 ? x - 0.5 : x + 0.5); }

double SinOfReduced(double r) { return r + r * (r * r) * Horner(kSineCoefficients, r * r); }
double CosOfReduced(double r) { return 1 + (r * r) * Horner(kCosineCoefficients, r * r); }

}  // namespace

double Evaluate(Trig f, double argument) {
  // argument = k × π/2 + r with |r| ≤ π/4 (a hair more where the product rounds): the
  // subtraction of k × kHalfPiHigh is exact or within 2^−54, the second part within 2^−54.
  const int n = NearestInt(argument * kTwoOverPi);
  const auto k = static_cast<double>(n);
  const double r = (argument - k * kHalfPiHigh) - k * kHalfPiLow;
  // Quadrant n modulo 4; the cosine is the sine a quadrant on.
  const int quadrant = (n + (f == Trig::Cosine ? 1 : 0)) & 3;
  switch (quadrant) {
    case 0: return SinOfReduced(r);
    case 1: return CosOfReduced(r);
    case 2: return -SinOfReduced(r);
    default: return -CosOfReduced(r);
  }
}

double TermValue(const TrigTerm& term, std::int16_t phase) {
  const double argument = static_cast<double>(phase) / static_cast<double>(term.divisor);
  return Evaluate(term.f, argument) * static_cast<double>(term.amplitude);
}

double SwingValue(const TrigTerm& term, std::int16_t phase) {
  const double argument = static_cast<double>(phase) / static_cast<double>(term.divisor);
  return (Evaluate(term.f, argument) + 1) * static_cast<double>(term.amplitude);
}

std::int32_t RoundHalfEven(double x) {
  // floor(x) from the conversion, which truncates; x − floor(x) is exact for |x| < 2^52, so the
  // comparison with one half is exact.
  auto floor = static_cast<std::int64_t>(x);
  if (static_cast<double>(floor) > x) --floor;
  const double fraction = x - static_cast<double>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && (floor & 1) != 0)) ++floor;
  return static_cast<std::int32_t>(floor);
}

std::int32_t SineTerm(const TrigTerm& term, std::int16_t phase, std::int32_t offset) {
  return RoundHalfEven(TermValue(term, phase)) + offset;
}

std::int32_t SwingTerm(const TrigTerm& term, std::int16_t phase) {
  return RoundHalfEven(SwingValue(term, phase));
}

}  // namespace gfx

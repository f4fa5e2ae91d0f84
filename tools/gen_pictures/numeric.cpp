/*
 * Supplies the arithmetic, random numbers, vector rotations and value noise for drawing pictures.
 * Sin, Cos, Exp and Log first reduce their argument to a small range, then sum a series of fixed
 * length, so the results do not hang on the math library's own versions. Noise hashes integer
 * lattice points with a seed and Fbm layers it, both without stored state; Random alone carries
 * state from call to call.
 */
#include "tools/gen_pictures/numeric.h"

#include <cmath>

namespace tools::pictures {
namespace {

constexpr double kHalfPi = 1.57079632679489661923;
// π/2 split into a part with few significant bits and the rest, so that k × kHalfPiHigh is exact
// for the arguments the generator uses.
constexpr double kHalfPiHigh = 1.5707963267341256;
constexpr double kHalfPiLow = 6.077100506506192e-11;
constexpr double kLn2 = 0.69314718055994530942;
// Split like π/2: Exp subtracts the high part first, which keeps digits of the remainder that one
// rounded product would lose.
constexpr double kLn2High = 0.6931471803691238;
constexpr double kLn2Low = 1.9082149292705877e-10;

// Taylor series on |r| ≤ π/4; the last terms are far below double precision there.
double SinKernel(double r) {
  const double r2 = r * r;
  double sum = 0.0;
  double term = r;
  for (int n = 1; n <= 19; n += 2) {
    sum += term;
    term = -term * r2 / static_cast<double>((n + 1) * (n + 2));
  }
  return sum;
}

double CosKernel(double r) {
  const double r2 = r * r;
  double sum = 0.0;
  double term = 1.0;
  for (int n = 0; n <= 18; n += 2) {
    sum += term;
    term = -term * r2 / static_cast<double>((n + 1) * (n + 2));
  }
  return sum;
}

// x = quadrant × π/2 + remainder, |remainder| ≤ π/4.
double Reduce(double x, long long& quadrant) {
  // Rounds to the nearest quadrant: x = 2 gives k = 1 and remainder 0.429, so Sin(2) becomes
  // cos(0.429) = 0.909.
  const double k = std::floor(x / kHalfPi + 0.5);
  quadrant = static_cast<long long>(k);
  return (x - k * kHalfPiHigh) - k * kHalfPiLow;
}

double Quadrant(double r, long long quadrant) {
  // The remainder of a negative number is negative in C++, so quadrant -1 is brought to 3 here.
  switch (((quadrant % 4) + 4) % 4) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h = (h ^ (h >> 13)) * 0x297A2D39u;
  h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
  h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
  return h ^ (h >> 13);
}

double Lattice(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
  // The top 24 bits over 2^23 give 0 up to just under 2, shifted to [-1, 1).
  return static_cast<double>(Hash(x, y, z, seed) >> 8) / 8388608.0 - 1.0;
}

// Slope and curvature are zero at t = 0 and 1, so noise shows no creases between cells.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

}  // namespace

std::uint64_t Random::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Random::Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

// Uses four draws; the result stays within ±3.47.
double Random::Gaussian() {
  // Four uniforms have variance 4/12; scaled by √3 the sum has deviation 1.
  const double sum = Uniform() + Uniform() + Uniform() + Uniform() - 2.0;
  return sum * 1.7320508075688772;
}

int Random::Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

double Sin(double x) {
  long long quadrant = 0;
  const double r = Reduce(x, quadrant);
  return Quadrant(r, quadrant);
}

double Cos(double x) {
  long long quadrant = 0;
  const double r = Reduce(x, quadrant);
  // cos x = sin(x + π/2), hence one quadrant further.
  return Quadrant(r, quadrant + 1);
}

double Exp(double x) {
  // Keeps k within ±1010, so ldexp neither overflows nor reaches zero.
  x = Clamp(x, -700.0, 700.0);
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = (x - k * kLn2High) - k * kLn2Low;
  double sum = 0.0;
  double term = 1.0;
  for (int n = 1; n <= 16; ++n) {
    sum += term;
    term = term * r / static_cast<double>(n);
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // exact: x = m × 2^e, 0.5 ≤ m < 1
  // Centres m on 1, from √½ to √2, so that |s| stays below 0.172 and the series converges fast.
  // For x = 3, m = 0.75, e = 2 and s = -0.143, giving -0.288 + 1.386 = 1.099.
  if (m < 0.70710678118654752) {
    m *= 2.0;
    --e;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double sum = 0.0;
  double power = s;
  for (int n = 1; n <= 25; n += 2) {
    sum += power / static_cast<double>(n);
    power *= s2;
  }
  return 2.0 * sum + static_cast<double>(e) * kLn2;
}

double Pow(double base, double exponent) { return Exp(exponent * Log(base)); }

// Negative input, such as a rounding residue, gives 0 instead of NaN.
double Sqrt(double x) { return x > 0.0 ? std::sqrt(x) : 0.0; }

double Clamp(double x, double low, double high) { return x < low ? low : (x > high ? high : x); }

double Mix(double a, double b, double t) { return a + (b - a) * t; }

double SmoothStep(double edge0, double edge1, double x) {
  const double t = Clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Equals the plain minimum once a and b differ by k or more; at a = b it dips k / 4 below. k must
// be positive.
double SmoothMin(double a, double b, double k) {
  const double h = Clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return Mix(b, a, h) - k * h * (1.0 - h);
}

double SmoothMax(double a, double b, double k) { return -SmoothMin(-a, -b, k); }

double Length(Vec3 a) { return Sqrt(Dot(a, a)); }

Vec3 Normalize(Vec3 a) {
  const double length = Length(a);
  return length > 0.0 ? a * (1.0 / length) : a;
}

Vec3 RotateY(Vec3 p, double sine, double cosine) {
  return {cosine * p.x + sine * p.z, p.y, -sine * p.x + cosine * p.z};
}

Vec3 RotateX(Vec3 p, double sine, double cosine) {
  return {p.x, cosine * p.y - sine * p.z, sine * p.y + cosine * p.z};
}

double Noise(Vec3 p, std::uint32_t seed) {
  // Floor, not truncation, keeps cells even below zero: -0.25 lies in cell -1 at fraction 0.75.
  const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy),
             iz = static_cast<std::int32_t>(fz);
  const double u = Fade(p.x - fx), v = Fade(p.y - fy), w = Fade(p.z - fz);
  double corner[2][2];
  for (int dz = 0; dz < 2; ++dz) {
    for (int dy = 0; dy < 2; ++dy) {
      corner[dz][dy] =
          Mix(Lattice(ix, iy + dy, iz + dz, seed), Lattice(ix + 1, iy + dy, iz + dz, seed), u);
    }
  }
  return Mix(Mix(corner[0][0], corner[0][1], v), Mix(corner[1][0], corner[1][1], v), w);
}

double Fbm(Vec3 p, int octaves, std::uint32_t seed) {
  double sum = 0.0, amplitude = 0.5, total = 0.0;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Noise(p, seed + static_cast<std::uint32_t>(i) * 101u);
    total += amplitude;
    amplitude *= 0.5;
    p = p * 2.03;
  }
  // Dividing by the summed amplitudes, 0.875 for three octaves, keeps the range of a single Noise;
  // octaves must be at least 1.
  return sum / total;
}

}  // namespace tools::pictures

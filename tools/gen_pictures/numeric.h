// Arithmetic for the picture generator that gives the same bits on every compiler and machine:
// only +, −, ×, ÷ and square roots (all correctly rounded in IEEE double), own sine, cosine,
// exponential and logarithm built from them, an own random generator and lattice noise. The
// generator never calls the library's transcendental functions, whose last bits may differ
// between library versions, so a regenerated picture matches the committed one byte for byte.
#pragma once

#include <cstdint>

namespace tools::pictures {

// splitmix64: a small, well-mixed generator with a 64-bit state.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Uniform();   // [0, 1)
  double Gaussian();  // mean 0, deviation 1 (sum of four uniforms, scaled)
  int Below(int n);   // 0 .. n − 1

 private:
  std::uint64_t state_;
};

double Sin(double x);
double Cos(double x);
double Exp(double x);
double Log(double x);                      // x > 0
double Pow(double base, double exponent);  // base > 0
double Sqrt(double x);

double Clamp(double x, double low, double high);
double Mix(double a, double b, double t);
double SmoothStep(double edge0, double edge1, double x);

// Polynomial smooth minimum and maximum of two distances, blending over a band of width k.
double SmoothMin(double a, double b, double k);
double SmoothMax(double a, double b, double k);

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec3 a);
Vec3 Normalize(Vec3 a);

// Rotation about the vertical axis by an angle whose sine and cosine are given.
Vec3 RotateY(Vec3 p, double sine, double cosine);
Vec3 RotateX(Vec3 p, double sine, double cosine);

// Smooth value noise on the integer lattice, about −1..1, and a sum of octaves of it.
double Noise(Vec3 p, std::uint32_t seed);
double Fbm(Vec3 p, int octaves, std::uint32_t seed);

}  // namespace tools::pictures

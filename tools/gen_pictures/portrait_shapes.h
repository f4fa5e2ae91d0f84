// Signed distances of the simple solids the sitter is modelled from, in centimetres, and the
// small helpers the modelling uses. Distances of scaled or blended solids are bounds rather than
// exact distances; the renderer marches with a safety factor.
#pragma once

#include "tools/gen_pictures/numeric.h"

namespace tools::pictures {

inline double Abs(double x) { return x < 0 ? -x : x; }
inline double Max(double a, double b) { return a > b ? a : b; }
inline double Min(double a, double b) { return a < b ? a : b; }

// The sitter's left half mirrored onto his right: features that come in pairs are modelled once.
inline Vec3 Mirror(Vec3 p) { return {Abs(p.x), p.y, p.z}; }

inline double Gauss(double x, double width) { return Exp(-(x * x) / (width * width)); }

// A smooth bump of height 1 at 0 that is exactly 0 beyond ±width: cheaper than a Gaussian, and
// far from it a feature costs nothing.
inline double Bump(double x, double width) {
  const double t = x / width;
  return t * t >= 1.0 ? 0.0 : (1.0 - t * t) * (1.0 - t * t);
}

inline double Ellipsoid(Vec3 p, Vec3 r) {
  const double k0 = Length({p.x / r.x, p.y / r.y, p.z / r.z});
  const double k1 = Length({p.x / (r.x * r.x), p.y / (r.y * r.y), p.z / (r.z * r.z)});
  return k1 > 0.0 ? k0 * (k0 - 1.0) / k1 : -r.x;
}

inline double Sphere(Vec3 p, double r) { return Length(p) - r; }

// A capsule from a to b whose radius runs from ra to rb.
inline double Capsule(Vec3 p, Vec3 a, Vec3 b, double ra, double rb) {
  const Vec3 pa = p - a, ba = b - a;
  const double t = Clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
  return Length(pa - ba * t) - Mix(ra, rb, t);
}

// Where along the segment a..b the point lies (0..1) and how far from it.
struct SegmentPlace {
  double along = 0;
  double distance = 0;
};
inline SegmentPlace OnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 pa = p - a, ba = b - a;
  const double t = Clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
  return {t, Length(pa - ba * t)};
}

inline double Box(Vec3 p, Vec3 half, double round) {
  const Vec3 d = Vec3{Abs(p.x), Abs(p.y), Abs(p.z)} - half + Vec3{round, round, round};
  const Vec3 outside{Max(d.x, 0.0), Max(d.y, 0.0), Max(d.z, 0.0)};
  return Length(outside) + Min(Max(d.x, Max(d.y, d.z)), 0.0) - round;
}

// Fibres: noise stretched along a direction, for hair, brows and cloth.
inline double Strands(Vec3 p, Vec3 along, double across, std::uint32_t seed) {
  const double u = Dot(p, along);
  return Noise((p - along * u) * across + along * (u * 0.3), seed);
}

inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unsigned distance to the triangle a, b, c.
inline double Triangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 ba = b - a, pa = p - a, cb = c - b, pb = p - b, ac = a - c, pc = p - c;
  const Vec3 normal = Cross(ba, ac);
  const bool inside = Dot(Cross(ba, normal), pa) >= 0 && Dot(Cross(cb, normal), pb) >= 0 &&
                      Dot(Cross(ac, normal), pc) >= 0;
  if (inside) return Abs(Dot(normal, pa)) / Length(normal);
  auto edge = [](Vec3 e, Vec3 q) { return Length(e * Clamp(Dot(e, q) / Dot(e, e), 0.0, 1.0) - q); };
  return Min(Min(edge(ba, pa), edge(cb, pb)), edge(ac, pc));
}

// Rotation in the x-y plane (a roll of the head) by an angle whose sine and cosine are given.
inline Vec3 RotateZ(Vec3 p, double sine, double cosine) {
  return {p.x * cosine - p.y * sine, p.x * sine + p.y * cosine, p.z};
}

}  // namespace tools::pictures

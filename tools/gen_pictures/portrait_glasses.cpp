// Spectacles of the time: a heavy dark upper rim over each eye and a lighter lower one, a bridge
// over the nose, the sides running back over the ears. In the head's frame.
#include "tools/gen_pictures/portrait_head.h"
#include "tools/gen_pictures/portrait_shapes.h"

namespace tools::pictures {
namespace {

constexpr Vec3 kLensCentre{3.15, -0.1, 9.5};  // the sitter's left lens; the right mirrors it
constexpr double kTilt = 0.14;                // radians: the lower rims sit nearer the cheeks
constexpr double kWrap = 0.2;                 // radians: the outer ends follow the face back

// A point in the frame of the sitter's left lens: x out, y up, z forward, the lens in z = 0.
Vec3 ToLens(Vec3 m) {
  const Vec3 q = RotateY(m - kLensCentre, -Sin(kWrap), Cos(kWrap));
  return RotateX(q, -Sin(kTilt), Cos(kTilt));
}

// Distance within the lens plane to the edge of the glass: a rounded oblong, wider at the top.
double LensOutline(Vec3 q) {
  const double half = 2.05 + 0.12 * SmoothStep(-1.5, 1.5, q.y);
  const Vec3 flat{q.x - 0.05 * q.y, q.y, 0.0};
  return Box(flat, {half, 1.55, 1.0}, 0.8);
}

}  // namespace

double GlassesDistance(Vec3 p) {
  const Vec3 m = Mirror(p);
  const Vec3 q = ToLens(m);
  if (Dot(q, q) > 324.0) return Length(q) - 12.0;  // beyond the sides' reach
  // The rim round each glass, thick above, thin below.
  const double width = Mix(0.07, 0.24, SmoothStep(-0.6, 1.2, q.y));
  const double rim = Max(Abs(LensOutline(q) + width) - width, Abs(q.z) - 0.2);
  double d = rim - 0.04;
  // The bridge over the nose and the sides back to the ears.
  d = Min(d, Capsule(m, {0.0, 0.75, 9.85}, {1.05, 0.5, 9.7}, 0.12, 0.14));
  d = Min(d, Capsule(m, {5.15, 0.75, 8.75}, {7.55, 0.65, 3.0}, 0.15, 0.12));
  return Min(d, Capsule(m, {7.55, 0.65, 3.0}, {7.5, 0.3, -0.6}, 0.12, 0.1));
}

namespace {

// Where the ray meets the glass of the sitter's left lens, ahead of its origin.
bool LeftLens(Vec3 origin, Vec3 direction, double& t) {
  const Vec3 o = ToLens(origin);
  const Vec3 d = ToLens(origin + direction) - o;
  if (d.z > -1e-6) return false;  // seen from behind, or edge on
  t = -o.z / d.z;
  return t > 0.0 && LensOutline(o + d * t) < 0.0;
}

}  // namespace

bool LensHit(Vec3 origin, Vec3 direction, double& t, Vec3& normal) {
  const Vec3 lensNormal =
      RotateY(RotateX({0, 0, 1}, Sin(kTilt), Cos(kTilt)), Sin(kWrap), Cos(kWrap));
  double left = 0.0, right = 0.0;
  const bool throughLeft = LeftLens(origin, direction, left);
  const Vec3 flip{-1.0, 1.0, 1.0};
  const bool throughRight = LeftLens(Mul(origin, flip), Mul(direction, flip), right);
  if (!throughLeft && !throughRight) return false;
  if (throughLeft && (!throughRight || left < right)) {
    t = left;
    normal = lensNormal;
  } else {
    t = right;
    normal = Mul(lensNormal, flip);
  }
  return true;
}

Surface GlassesSurface(Vec3 p) {
  Surface s;
  s.albedo = 0.045 * (1.0 + 0.4 * Noise(p * 2.5, 91));  // dark horn
  s.gloss = 0.5;
  s.shininess = 40;
  return s;
}

}  // namespace tools::pictures

#include "tools/gen_pictures/portrait_head.h"

#include "tools/gen_pictures/portrait_shapes.h"

namespace tools::pictures {

// The skull with the upright forehead in front of it.
double CraniumDistance(Vec3 p) {
  const double skull = Ellipsoid(p - Vec3{0, 2.9, -0.9}, {7.8, 8.7, 9.5});
  return SmoothMin(skull, Ellipsoid(p - Vec3{0, 4.4, 2.6}, {6.6, 5.0, 6.5}), 1.5);
}

namespace {

// The measures follow an adult man's head: 23 cm from crown to chin with the eyes halfway,
// 15 cm across the skull, 14 cm across the cheekbones, 12 cm across the jaw, a neck narrower
// than the jaw; a nose of 5.3 cm from its root to its base, the mouth a third of the way from
// there to the chin.

// Cheekbones, cheeks and the upper jaw down to the mouth.
double Midface(Vec3 p, Vec3 m) {
  double d = Ellipsoid(p - Vec3{0, -2.6, 2.6}, {6.2, 5.0, 6.4});
  d = SmoothMin(d, Ellipsoid(m - Vec3{5.1, -1.5, 4.8}, {1.7, 1.15, 1.6}), 1.2);
  d = SmoothMin(d, Capsule(m, {5.5, -1.4, 4.0}, {6.7, -1.2, 0.8}, 0.8, 0.7), 1.2);
  return SmoothMin(d, Ellipsoid(p - Vec3{0, -6.3, 5.6}, {3.5, 2.6, 3.6}), 1.6);
}

// The lower face: the jaw and the flesh over it as one mass narrowing toward the chin, cut
// underneath along the jaw's lower border, from its angles below the ears to the chin.
double Jaw(Vec3 p) {
  const double narrowing = 1.0 + 0.06 * Clamp(-3.5 - p.y, 0.0, 9.0);
  double d = Ellipsoid({p.x * narrowing, p.y + 6.0, p.z - 2.4}, {6.6, 7.0, 7.0}) / narrowing;
  const Vec3 angle{5.6, -7.6, -0.3}, down{0.0, 0.913, 0.408};
  d = SmoothMax(d, -Dot(p - angle, down), 0.7);
  return SmoothMin(d, Ellipsoid(p - Vec3{0, -9.95, 7.85}, {2.15, 1.4, 1.3}), 1.0);
}

// The nose: a bridge from its root between the eyes, narrow above and widening down to the
// rounded tip and the wings, with the nostrils opening underneath.
double Nose(Vec3 p, Vec3 m) {
  const double t = Clamp((0.8 - p.y) / 4.0, 0.0, 1.0);
  const Vec3 bridge{p.x / Mix(0.78, 1.1, t), p.y, p.z};
  double d = Capsule(bridge, {0, 0.8, 8.35}, {0, -3.1, 10.45}, 0.5, 0.6);
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, -3.75, 9.85}, {1.5, 0.88, 1.25}), 0.7);
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, -3.45, 10.45}, {0.85, 0.8, 0.75}), 0.5);
  const SegmentPlace wing = OnSegment(m, {0.85, -3.0, 10.35}, {1.3, -3.95, 10.05});
  d += 0.07 * Bump(wing.distance, 0.22);
  return SmoothMax(d, -Ellipsoid(m - Vec3{0.55, -4.5, 9.95}, {0.3, 0.18, 0.45}), 0.12);
}

// The line where the lips meet: its corners turn down a little, as in a serious face.
double LipLine(double x) { return -6.75 - 0.035 * x * x; }

// How far the lips stand out of the face. The upper lip's red rolls out from its border and
// slopes back in to the line, so that it faces down, away from a light above; the lower lip is
// fuller and rounder, its upper half turned up to the light, and it falls back steeply into the
// hollow above the chin, which holds its shadow. Both thin out toward the corners.
double LipBorder(double x) {
  return LipLine(x) + 0.78 + 0.09 * Bump(x - 0.5, 0.45) - 0.06 * Bump(x, 0.3);
}

double LipFullness(Vec3 p, Vec3 m) {
  if (m.x > 2.7 || p.y > -5.4 || p.y < -8.4) return 0.0;
  const double line = LipLine(m.x);
  const double across = SmoothStep(2.65, 1.2, m.x);
  const double u = (p.y - line) / (LipBorder(m.x) - line), v = (line - p.y) / 1.0;
  const double upper = u > 0.0 ? 0.26 * Bump(u - 0.82, 0.85) + 0.04 * Bump(u, 0.35) : 0.0;
  const double lower = v > 0.0 ? 0.4 * Bump(v - 0.4, 0.68) + 0.05 * Bump(v, 0.35) : 0.0;
  return across * (upper + lower);
}

// How much of the lips' red lies at p: 1 on the upper lip, 0.6 on the lower, 0 on the skin.
double LipMask(Vec3 p) {
  const Vec3 m = Mirror(p);
  if (m.x > 2.7 || p.y > -5.4 || p.y < -8.4) return 0.0;
  const double line = LipLine(m.x), border = LipBorder(m.x);
  return SmoothStep(2.6, 2.1, m.x) * SmoothStep(border + 0.05, border - 0.05, p.y) *
         SmoothStep(line - 1.05, line - 0.85, p.y) * (p.y > line ? 1.0 : 0.6);
}

// Hollows and folds: the flesh round the eyes and the hollow under the brow, the temples, the
// hollow under the cheekbone, the folds from the nose to the mouth with the cheek's fullness
// beside them, the groove below the lower lid and the one above the chin.
double Sculpt(Vec3 p, Vec3 m, double d) {
  d = SmoothMax(d, -Ellipsoid(m - Vec3{3.1, 0.0, 8.7}, {1.9, 1.2, 0.95}), 0.5);
  d = SmoothMin(d, Ellipsoid(m - Vec3{3.2, -0.3, 6.9}, {2.0, 1.3, 0.7}), 0.5);
  d += 0.12 * Bump(Length(Vec3{(m.x - 3.3) / 1.6, (p.y - 0.95) / 0.5, 0.0}), 1.0);
  d = SmoothMax(d, -Ellipsoid(m - Vec3{7.1, 2.2, 4.6}, {1.3, 2.2, 2.0}), 1.5);
  d += 0.3 * Bump(Length(Vec3{(m.x - 5.2) / 1.6, (p.y + 4.6) / 2.0, (p.z - 4.8) / 2.0}), 1.0);
  d = SmoothMin(d, Ellipsoid(m - Vec3{3.3, -4.3, 6.5}, {1.4, 1.6, 1.1}), 1.0);
  const SegmentPlace fold = OnSegment(m, {1.95, -3.7, 8.9}, {3.1, -7.6, 7.95});
  d += 0.12 * Bump(fold.distance, 0.3) * SmoothStep(0.0, 0.15, fold.along);
  const SegmentPlace trough = OnSegment(m, {2.0, -1.05, 8.1}, {4.2, -1.45, 7.6});
  d += 0.08 * Bump(trough.distance, 0.35);
  d += 0.12 * Bump(p.y + 8.35, 0.45) * Bump(p.x, 2.0);
  // The frontal eminences round the forehead's corners out; below them, above the tail of the
  // brow, the bone steps in to the temple, so the forehead's outline is a curve, not a ruled edge.
  d -= 0.28 * Bump(Length(Vec3{(m.x - 4.7) / 1.9, (p.y - 4.8) / 1.7, (p.z - 6.8) / 1.9}), 1.0);
  d += 0.16 * Bump(Length(Vec3{(m.x - 4.9) / 1.3, (p.y - 2.7) / 0.9, (p.z - 6.9) / 1.6}), 1.0);
  // Seen from the side the cheek is no straight edge either: it falls in under the cheekbone and
  // swells again beside the corner of the mouth, where a man of his age carries a little jowl.
  // Both run back along the side of the face. No face is symmetric: his right cheek, the one
  // turned away, is the hollower, and its jowl the heavier.
  const double right = SmoothStep(0.5, -0.5, p.x);
  d += 0.3 * right * Bump(OnSegment(m, {4.3, -3.4, 7.7}, {6.0, -3.2, 4.6}).distance, 1.1);
  d -= 0.4 * right * Bump(OnSegment(m, {4.2, -5.6, 7.9}, {5.5, -5.4, 5.3}).distance, 1.1);
  return d;
}

// An ear in its own frame: u runs back from its root, v up along it, w out of its face. A plate
// with a rolled rim round the top and back, a ridge inside the rim, the deep bowl in front of
// it, the small flap before the bowl, and the soft lobe.
double EarShape(Vec3 e) {
  const double cu = (e.x - 1.5) / 1.55, cv = (e.y - 0.2) / 3.0;
  const double r = Sqrt(cu * cu + cv * cv);
  double d = Ellipsoid(e - Vec3{1.5, 0.2, -0.05}, {1.55, 3.0, 0.42});
  const double rimAt = SmoothStep(-0.75, -0.35, cv) * SmoothStep(-0.6, 0.1, cu + 1.6 * cv + 0.6);
  const double rim = Sqrt((r - 0.9) * (r - 0.9) * 2.6 + (e.z - 0.32) * (e.z - 0.32)) - 0.24;
  d = SmoothMin(d, rim + 0.4 * (1.0 - rimAt), 0.15);
  const double inner = Sqrt(((e.x - 1.55) / 1.05) * ((e.x - 1.55) / 1.05) +
                            ((e.y - 0.35) / 1.95) * ((e.y - 0.35) / 1.95));
  const double ridgeAt = SmoothStep(-0.5, 0.1, e.y + 0.2) * SmoothStep(0.9, 1.4, e.x);
  const double ridge = Sqrt((inner - 1.0) * (inner - 1.0) * 1.2 + (e.z - 0.25) * (e.z - 0.25));
  d = SmoothMin(d, ridge - 0.2 + 0.3 * (1.0 - ridgeAt), 0.15);
  d = SmoothMin(d, Ellipsoid(e - Vec3{1.25, -2.35, 0.05}, {0.8, 0.75, 0.36}), 0.4);
  d = SmoothMin(d, Ellipsoid(e - Vec3{0.15, -0.8, 0.3}, {0.32, 0.42, 0.28}), 0.2);
  return SmoothMax(d, -Ellipsoid(e - Vec3{1.05, -0.6, 0.5}, {0.75, 0.95, 0.62}), 0.2);
}

double Ear(Vec3 m) {
  const Vec3 q = m - Vec3{6.75, -1.4, 0.3};
  const Vec3 back{0.47, 0.0, -0.88}, out{0.88, 0.0, 0.47};
  const Vec3 up{0.0, 0.97, 0.0};
  const double u = Dot(q, back), v = Dot(q, up) - 0.26 * u, w = Dot(q, out);
  return EarShape({u, v, w});
}

double Neck(Vec3 p, Vec3 m) {
  double d = Capsule({p.x * 0.95, p.y, p.z}, {0, -4.5, -2.6}, {0, -17.0, -1.4}, 5.0, 5.2);
  d = SmoothMin(d, Capsule(m, {5.0, -3.2, -2.2}, {1.5, -16.0, 3.2}, 1.1, 0.9), 1.4);
  return SmoothMin(d, Ellipsoid(p - Vec3{0, -13.3, 3.4}, {0.9, 1.2, 0.6}), 0.9);
}

// Positive inside the opening between the lids (roughly centimetres), in the frame of the
// sitter's left eye: x out toward the temple, y up. The outer corner sits a little higher.
// How far below the upper lid's edge the point lies.
double BelowUpperLid(Vec3 q) {
  const double across = (q.x + 0.1) / 1.45;
  return 0.4 * (1.0 - across * across) + 0.02 + 0.07 * q.x - q.y;
}

double LidOpening(Vec3 q) {
  const double across = (q.x + 0.1) / 1.45;
  const double lower = q.y + 0.33 * (1.0 - across * across) + 0.06 - 0.07 * q.x;
  return SmoothMin(BelowUpperLid(q), lower, 0.08);
}

// The lids: skin lying over the eyeball, open in an almond between them. The upper one folds
// in under the brow, a crease above its edge.
double Lids(Vec3 m) {
  const Vec3 q = m - kEyeCentre;
  const double shell = Length(q) - kEyeRadius - 0.16;
  const double crease = 0.06 * Bump(q.y - 0.62 - 0.12 * (1.0 - q.x * q.x), 0.16);
  return Max(shell, LidOpening(q)) + crease;
}

double Head(Vec3 p, Vec3 m) {
  double d =
      SmoothMin(CraniumDistance(p), Ellipsoid(m - Vec3{2.4, 1.65, 7.75}, {2.7, 1.05, 1.4}), 0.9);
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, 1.45, 8.5}, {1.4, 1.0, 0.95}), 0.8);
  d = SmoothMin(d, Midface(p, m), 0.9);
  d = SmoothMin(d, Jaw(p), 2.0);
  d = Sculpt(p, m, d);
  d = SmoothMin(d, Lids(m), 0.2);
  d = SmoothMin(d, Nose(p, m), 0.6);
  const SegmentPlace wingRoot = OnSegment(m, {1.5, -3.15, 9.25}, {1.4, -4.35, 9.3});
  d += 0.1 * Bump(wingRoot.distance, 0.25);
  d -= LipFullness(p, m);
  d += 0.05 * Bump(p.x, 0.32) * Bump(p.y + 5.2, 0.75);  // the groove down the upper lip
  const Vec3 slot{p.x, p.y - LipLine(m.x), p.z - 9.3};
  d = SmoothMax(d, -Box(slot, {2.3, 0.05, 1.3}, 0.045), 0.12);
  // The corners of the mouth sink into small hollows where the lips tuck into the cheeks.
  const Vec3 corner{m.x - 2.45, p.y - LipLine(2.45) + 0.05, 0.0};
  d += 0.12 * Bump(Length(corner), 0.4);
  return SmoothMin(d, Ear(m), 0.35);
}

// The eyebrows' hair density (0..1): fullest over the inner half of the eye, thinning toward the
// tail, soft at the edges where single hairs stray.
double BrowDensity(Vec3 m) {
  if (m.z < 5.0 || m.x < 0.5 || m.x > 6.0) return 0.0;
  const double along = Clamp((m.x - 0.9) / 4.6, 0.0, 1.0);
  const double centre = 1.25 + 2.0 * along * (1.15 - along);
  const double half = Mix(0.75, 0.42, along);
  return Bump(m.y - centre + 0.05, half) * SmoothStep(0.5, 1.2, m.x) * SmoothStep(6.0, 4.9, m.x) *
         Mix(1.0, 0.75, along);
}

Vec3 BrowDirection(Vec3 m) {
  const double along = Clamp((m.x - 1.0) / 4.4, 0.0, 1.0);
  return Normalize({0.3 + along, Mix(1.0, -0.25, along), 0.0});
}

// Hair of the brows: the density broken into single hairs along their growth.
double BrowHair(Vec3 m) {
  const double density = BrowDensity(m);
  if (density <= 0.0) return 0.0;
  return Clamp(density * (1.2 + 0.6 * Strands(m, BrowDirection(m), 6.0, 43)), 0.0, 1.0);
}

double ForeheadLines(Vec3 p, Vec3 m) {
  const double band =
      SmoothStep(2.9, 3.6, p.y) * SmoothStep(6.6, 5.8, p.y) * SmoothStep(4.8, 3.2, m.x);
  if (band <= 0.0) return 0.0;
  double r = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double y = 3.45 + 0.68 * k + 0.12 * Sin(p.x * 0.8 + 1.7 * k) + 0.05 * m.x * m.x * 0.1;
    r += (k == 1 ? 0.035 : 0.024) * Bump(p.y - y, 0.13) * Bump(p.x - 0.4 * k + 0.6, 3.6 - 0.3 * k);
  }
  return band * r;
}

// Fine lines at the outer corners of the eyes, fanning out from them.
double CrowsFeet(Vec3 m) {
  const double dx = m.x - 4.75, dy = m.y + 0.1;
  if (dx < 0.0 || dx > 1.6 || Abs(dy) > 1.2) return 0.0;
  const double angle = dy / (dx + 0.3);
  return 0.018 * (0.5 + 0.5 * Sin(angle * 9.0)) * Bump(dx - 0.7, 0.8);
}

double Stubble(Vec3 p) {
  const double beard =
      SmoothStep(-3.9, -5.3, p.y) * SmoothStep(0.0, 3.5, p.z) * SmoothStep(-14.0, -12.5, p.y);
  return beard * (1.0 - LipMask(p));
}

}  // namespace

double SkinDistance(Vec3 p) {
  const Vec3 m = Mirror(p);
  const double bound = Ellipsoid(p - Vec3{0, -0.5, 0.8}, {9.6, 13.2, 12.6});
  const double neck = Neck(p, m);
  if (bound > 5.0) return Min(bound, neck);
  return SmoothMin(Head(p, m), neck, 1.0);
}

double SkinRelief(Vec3 p) {
  const Vec3 m = Mirror(p);
  double r = 0.006 * Noise(p * 7.0, 101) + 0.002 * Noise(p * 15.0, 103);  // pores
  r += 0.009 * Fbm(p * 2.2, 2, 105);  // the unevenness of skin over flesh
  r += 0.006 * Stubble(p) * Noise(p * 17.0, 107);
  if (p.z < 3.0) return r + 0.04 * Bump(p.y + 15.0, 0.25) * SmoothStep(-2.0, 2.0, p.z);
  r += ForeheadLines(p, m) + CrowsFeet(m);
  r += 0.035 * Bump(m.x - 0.55, 0.13) * Bump(p.y - 2.0, 0.75);  // frown lines between the brows
  r -= 0.025 * BrowHair(m);
  return r;
}

Surface SkinSurface(Vec3 p) {
  const Vec3 m = Mirror(p);
  Surface s;
  double albedo = 0.46 * (1.0 + 0.07 * Fbm(p * 0.9, 3, 31) + 0.05 * Noise(p * 3.0, 37) +
                          0.04 * Noise(p * 8.0, 39));
  albedo *= 1.0 - 0.07 * SmoothStep(9.0, 10.8, p.z) * SmoothStep(-2.5, -3.5, p.y);  // nose tip
  albedo *= 1.0 - 0.05 * Bump(m.x - 4.2, 1.8) * Bump(p.y + 3.0, 1.8);               // cheeks
  albedo *= 1.0 - 0.32 * LipMask(p);
  albedo *= 1.0 - 0.11 * Stubble(p) * (0.7 + 0.6 * Noise(p * 9.0, 41));
  const double brow = BrowHair(m);
  const double browGrey = SmoothStep(0.55, 0.9, 0.5 + 0.5 * Strands(m, BrowDirection(m), 7.0, 47));
  s.albedo = Mix(albedo, Mix(0.04, 0.16, browGrey), 0.95 * brow);
  const Vec3 q = m - kEyeCentre;
  if (Dot(q, q) < 2.5) {  // lashes along the edge of the upper lid, fainter on the lower
    const double edge = Bump(LidOpening(q) + 0.04, 0.05);
    s.albedo *= 1.0 - (q.y > 0.0 ? 0.55 : 0.2) * edge;
  }
  // Under the hot lamps the forehead, the nose and the cheekbones shine.
  const double nose = Bump(p.x, 1.3) * SmoothStep(8.5, 10.5, p.z);
  const double oily = SmoothStep(2.0, 8.0, p.z) * (0.4 + 0.6 * SmoothStep(-4.5, 3.0, p.y));
  s.gloss = (0.05 + 0.12 * oily + 0.25 * nose) * (1.0 - 0.8 * brow);
  // The lower lip is moist and catches a little of the light; the upper one hardly.
  s.gloss += 0.15 * LipMask(p) * (p.y < LipLine(m.x) ? 1.0 : 0.3);
  s.shininess = 30;
  s.wrap = 0.15;
  return s;
}

namespace {

Vec3 MirrorGaze(Vec3 p, Vec3 gaze) { return {p.x < 0 ? -gaze.x : gaze.x, gaze.y, gaze.z}; }

}  // namespace

double EyeDistance(Vec3 p, Vec3 gaze) {
  const Vec3 q = Mirror(p) - kEyeCentre;
  const double ball = Length(q) - kEyeRadius;
  const double cornea = Length(q - MirrorGaze(p, gaze) * 0.5) - 0.78;
  return SmoothMin(ball, cornea, 0.15);
}

Surface EyeSurface(Vec3 p, Vec3 gaze) {
  const Vec3 q = Mirror(p) - kEyeCentre;
  const Vec3 g = MirrorGaze(p, gaze);
  const double facing = Dot(Normalize(q), g);
  Surface s;
  s.gloss = 1.0;
  s.shininess = 160;                                      // a small, sharp catch light
  s.albedo = 0.15 + 0.38 * SmoothStep(0.3, 0.8, facing);  // the white, shaded toward the corners
  if (facing > 0.87) {  // the iris with its streaks, a dark rim and the pupil
    const Vec3 across = q - g * Dot(q, g);
    s.albedo = 0.11 + 0.05 * Noise(across * 12.0, 53) + 0.04 * SmoothStep(0.95, 0.9, facing);
    if (facing < 0.885) s.albedo = 0.07;
    if (facing > 0.982) s.albedo = 0.02;
  }
  // The upper lid and its lashes shade the eyeball below them: the white is never paper white.
  s.albedo *= Mix(0.3, 1.0, SmoothStep(0.0, 0.4, BelowUpperLid(q)));
  return s;
}

// Spectacles of the time: a heavy dark upper rim over each eye and a lighter lower one, a bridge
// over the nose, the sides running back over the ears.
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
  // Rounded in section, so that a highlight runs along it.
  const double width = Mix(0.09, 0.24, SmoothStep(-0.6, 1.2, q.y));
  const double across = LensOutline(q) + width;
  double d = Sqrt(across * across + q.z * q.z * 1.6) - width;
  // The bridge over the nose and the sides back to the ears.
  d = Min(d, Capsule(m, {0.0, 0.75, 9.85}, {1.05, 0.5, 9.7}, 0.12, 0.14));
  d = Min(d, Capsule(m, {5.15, 0.75, 8.75}, {7.55, 0.65, 3.0}, 0.15, 0.12));
  return Min(d, Capsule(m, {7.55, 0.65, 3.0}, {7.5, 0.3, -0.6}, 0.12, 0.1));
}

namespace {

// Where the ray meets the glass of the sitter's left lens, ahead of its origin, and the glass's
// normal there. The glass is flat for the ray's crossing (its power hardly shifts the eye behind
// it at this distance) but its front is curved for what it mirrors, so the reflection changes
// across the lens.
bool LeftLens(Vec3 origin, Vec3 direction, double& t, Vec3& normal) {
  constexpr double kCurve = 1.0 / 7.0;  // of the front surface, per centimetre
  const Vec3 o = ToLens(origin);
  const Vec3 d = ToLens(origin + direction) - o;
  if (d.z > -1e-6) return false;  // seen from behind, or edge on
  t = -o.z / d.z;
  const Vec3 q = o + d * t;
  if (t <= 0.0 || LensOutline(q) >= 0.0) return false;
  const Vec3 facing = Normalize({q.x * kCurve, q.y * kCurve, 1.0});
  normal = RotateY(RotateX(facing, Sin(kTilt), Cos(kTilt)), Sin(kWrap), Cos(kWrap));
  return true;
}

}  // namespace

bool LensHit(Vec3 origin, Vec3 direction, double& t, Vec3& normal) {
  double left = 0.0, right = 0.0;
  Vec3 leftNormal, rightNormal;
  const bool throughLeft = LeftLens(origin, direction, left, leftNormal);
  const Vec3 flip{-1.0, 1.0, 1.0};
  const bool throughRight = LeftLens(Mul(origin, flip), Mul(direction, flip), right, rightNormal);
  if (!throughLeft && !throughRight) return false;
  if (throughLeft && (!throughRight || left < right)) {
    t = left;
    normal = leftNormal;
  } else {
    t = right;
    normal = Mul(rightNormal, flip);
  }
  return true;
}

// The upper rims are dark polished horn; the lower ones are thin metal wire that gives back
// more of the studio than it swallows.
Surface GlassesSurface(Vec3 p) {
  Surface s;
  const double horn = SmoothStep(-0.9, 0.6, ToLens(Mirror(p)).y);
  s.albedo = Mix(0.22, 0.05 * (1.0 + 0.4 * Noise(p * 2.5, 91)), horn);
  s.gloss = 0.9;
  s.shininess = Mix(60.0, 30.0, horn);
  return s;
}

}  // namespace tools::pictures

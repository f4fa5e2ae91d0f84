#include "tools/gen_pictures/portrait_model.h"

namespace tools::pictures {
namespace {

// Where things are, in centimetres: the head's frame has its origin between the ears at the
// height of the eyes, x to the sitter's left (the viewer's right), y up, z out of the face.
constexpr Vec3 kHeadOrigin{0.0, 9.0, 0.0};
constexpr Vec3 kBodyOrigin{0.0, -5.0, -2.0};  // base of the neck
constexpr Vec3 kCamera{0.0, 2.0, 150.0};
constexpr double kHeadYaw = -0.26;   // radians; the face turns toward the viewer's left
constexpr double kHeadPitch = 0.05;  // a slight nod
constexpr double kBodyYaw = -0.42;   // the shoulders turn further than the head

double Ellipsoid(Vec3 p, Vec3 r) {
  const double k0 = Length({p.x / r.x, p.y / r.y, p.z / r.z});
  const double k1 = Length({p.x / (r.x * r.x), p.y / (r.y * r.y), p.z / (r.z * r.z)});
  return k1 > 0.0 ? k0 * (k0 - 1.0) / k1 : -r.x;
}

double Capsule(Vec3 p, Vec3 a, Vec3 b, double ra, double rb) {
  const Vec3 pa = p - a, ba = b - a;
  const double t = Clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
  return Length(pa - ba * t) - Mix(ra, rb, t);
}

double Box(Vec3 p, Vec3 half, double round) {
  const Vec3 q{p.x < 0 ? -p.x : p.x, p.y < 0 ? -p.y : p.y, p.z < 0 ? -p.z : p.z};
  const Vec3 d = q - half + Vec3{round, round, round};
  const Vec3 outside{d.x > 0 ? d.x : 0, d.y > 0 ? d.y : 0, d.z > 0 ? d.z : 0};
  const double inside = d.x > d.y ? (d.x > d.z ? d.x : d.z) : (d.y > d.z ? d.y : d.z);
  return Length(outside) + (inside < 0 ? inside : 0) - round;
}

Vec3 Mirror(Vec3 p) {
  return {p.x < 0 ? -p.x : p.x, p.y, p.z};
}

double Gauss(double x, double width) {
  return Exp(-(x * x) / (width * width));
}

// The skull, the face and the jaw.
double HeadMass(Vec3 p) {
  const Vec3 m = Mirror(p);
  double d = Ellipsoid(p - Vec3{0, 2.6, -1.2}, {7.3, 8.9, 9.6});
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, -3.1, 1.5}, {6.6, 7.3, 6.9}), 3.0);
  d = SmoothMin(d, Capsule(m, {5.6, -3.4, -1.6}, {3.1, -9.2, 3.9}, 1.9, 1.7), 2.4);
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, -9.4, 5.4}, {2.9, 1.9, 2.2}), 1.6);
  d = SmoothMin(d, Ellipsoid(m - Vec3{4.2, -1.1, 5.1}, {2.1, 1.5, 2.1}), 1.4);
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, 1.6, 6.7}, {5.0, 1.3, 1.9}), 1.2);
  // Temples fall in a little behind the brow.
  d = SmoothMax(d, -Ellipsoid(m - Vec3{7.6, 2.8, 3.6}, {1.6, 2.6, 2.2}), 1.5);
  return d;
}

double Nose(Vec3 p) {
  const Vec3 m = Mirror(p);
  double d = Capsule(p, {0, 0.5, 8.1}, {0, -3.5, 10.0}, 0.45, 0.9);
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, -3.95, 9.9}, {1.05, 0.95, 1.0}), 0.6);
  d = SmoothMin(d, Ellipsoid(m - Vec3{1.15, -4.3, 8.85}, {0.85, 0.75, 0.95}), 0.5);
  d = SmoothMax(d, -Ellipsoid(m - Vec3{0.62, -4.85, 9.35}, {0.36, 0.2, 0.42}), 0.2);
  return d;
}

double Mouth(Vec3 p) {
  double d = Ellipsoid(p - Vec3{0, -6.25, 7.75}, {2.3, 0.5, 0.95});
  d = SmoothMin(d, Ellipsoid(p - Vec3{0, -7.1, 7.5}, {1.9, 0.58, 0.95}), 0.6);
  return d;
}

// Creases cut into the face: the parting of the lips, the folds from nose to mouth, the
// corners of the mouth.
double Creases(Vec3 p, double d) {
  const Vec3 m = Mirror(p);
  const double lips = Box(p - Vec3{0, -6.72 - 0.05 * m.x * m.x, 9.0}, {2.25, 0.05, 1.3}, 0.03);
  d = SmoothMax(d, -lips, 0.12);
  d = SmoothMax(d, -Capsule(m, {1.65, -4.1, 9.0}, {2.75, -7.3, 7.9}, 0.16, 0.1), 0.45);
  d = SmoothMax(d, -Ellipsoid(m - Vec3{2.35, -6.85, 7.9}, {0.25, 0.3, 0.3}), 0.25);
  return d;
}

double Sockets(Vec3 p, double d) {
  const Vec3 m = Mirror(p);
  return SmoothMax(d, -Ellipsoid(m - Vec3{3.05, -0.1, 7.9}, {1.9, 1.35, 1.6}), 1.0);
}

double Ears(Vec3 p) {
  const Vec3 m = Mirror(p);
  const Vec3 q = m - Vec3{7.35, -0.6, -1.0};
  double d = Ellipsoid({q.x + 0.3 * q.z, q.y + 0.15 * q.z, q.z}, {0.8, 3.0, 1.7});
  d = SmoothMax(d, -Ellipsoid(q - Vec3{0.75, -0.3, 0.25}, {0.55, 2.1, 1.05}), 0.3);
  return d;
}

double Neck(Vec3 p) {
  double d = Capsule(p, {0, -5.0, -1.9}, {0, -21.0, -0.9}, 6.1, 6.5);
  return SmoothMin(d, Ellipsoid(p - Vec3{0, -11.8, 3.3}, {1.0, 1.3, 1.0}), 1.0);
}

// Fine wrinkles of the forehead and under the eyes, as small ripples of the surface.
double Wrinkles(Vec3 p) {
  if (p.z < 4.5) return 0.0;
  const Vec3 m = Mirror(p);
  const double forehead = SmoothStep(2.7, 3.4, p.y) * (1.0 - SmoothStep(5.2, 6.0, p.y)) *
                          (1.0 - SmoothStep(3.0, 4.5, m.x));
  const double lines = Sin(p.y * 5.2 + 0.6 * Noise(p * 0.8, 7)) * 0.035;
  const double under = Gauss(p.y + 1.65, 0.22) * Gauss(m.x - 3.2, 1.0) * 0.08;
  return forehead * lines + under;
}

double SkinDistance(Vec3 p) {
  // Far from the face, the skull and the neck alone bound the distance well enough.
  const double bound = Ellipsoid(p - Vec3{0, -1.0, 0.0}, {9.5, 13.5, 12.0});
  if (bound > 5.0) return SmoothMin(bound, Neck(p), 2.2);
  double d = HeadMass(p);
  d = Sockets(p, d);
  d = SmoothMin(d, Nose(p), 0.9);
  d = SmoothMin(d, Mouth(p), 0.5);
  d = Creases(p, d);
  d = SmoothMin(d, Ears(p), 0.45);
  d = SmoothMin(d, Neck(p), 2.2);
  return d + Wrinkles(p);
}

constexpr Vec3 kEyeCentre{3.05, -0.25, 5.95};  // the sitter's left eye; the right mirrors it

// Positive inside the opening between the lids, in centimetres (roughly).
double LidOpening(Vec3 q) {
  const double across = q.x / 1.35;
  const double open = 1.0 - across * across;
  const double upper = 0.38 * open + 0.02 - q.y, lower = q.y + 0.28 * open + 0.1;
  return SmoothMin(upper, lower, 0.1);
}

// The lids lie over the eyeball as a skin a few millimetres thick, open in an almond shape.
double EyeDistance(Vec3 p) {
  const Vec3 q = Mirror(p) - kEyeCentre;
  return Length(q) - 1.2 - 0.28 * SmoothStep(0.08, -0.08, LidOpening(q));
}

// Height of the hairline above the eyes, by direction around the head (c = cosine of the angle
// from straight ahead): a receding front, temples, a sideburn, the line round the ear, the nape.
double Hairline(double c) {
  constexpr double kPoints[][2] = {{-1.0, -5.5}, {-0.42, -4.0}, {-0.34, 2.6}, {0.1, 2.6},
                                   {0.16, 0.6},  {0.24, 0.6},   {0.36, 4.6},  {0.55, 7.3},
                                   {0.8, 6.6},   {1.0, 6.0}};
  constexpr int kCount = sizeof(kPoints) / sizeof(kPoints[0]);
  if (c <= kPoints[0][0]) return kPoints[0][1];
  for (int i = 1; i < kCount; ++i) {
    if (c <= kPoints[i][0]) {
      const double t = SmoothStep(kPoints[i - 1][0], kPoints[i][0], c);
      return Mix(kPoints[i - 1][1], kPoints[i][1], t);
    }
  }
  return kPoints[kCount - 1][1];
}

double AroundCosine(Vec3 p) {
  const double r = Sqrt(p.x * p.x + p.z * p.z);
  return r > 0.0 ? p.z / r : 1.0;
}

constexpr double kPartX = -2.7;  // the side parting, on the sitter's right

Vec3 CombDirection(Vec3 p) {
  const Vec3 front = p.x > kPartX ? Vec3{0.72, -0.3, -0.62} : Vec3{-0.78, -0.38, -0.5};
  const double back = SmoothStep(0.1, -0.6, AroundCosine(p));
  return Normalize(front * (1.0 - back) + Vec3{0.0, -1.0, -0.25} * back);
}

double HairDistance(Vec3 p) {
  const double hairline = Hairline(AroundCosine(p)) + 0.35 * Noise(p * 1.3, 13);
  const double above = p.y - hairline;
  if (above < -2.0) return 2.0 - above;  // well below the hairline: only the skin is there
  double thick = 0.2 + 1.3 * SmoothStep(0.0, 4.0, above);
  thick += 0.6 * SmoothStep(4.0, 9.0, p.y) * SmoothStep(-2.0, 6.0, p.z);  // volume over the brow
  thick -= 0.4 * Gauss(p.x - kPartX, 0.3) * SmoothStep(6.0, 8.0, p.y) * SmoothStep(-5.0, 0.0, p.z);
  const double smooth = Ellipsoid(p - Vec3{0, 2.6, -1.2}, {7.3, 8.9, 9.6}) - thick;
  if (smooth > 5.0) return SmoothMax(smooth - 0.4, -above, 0.5);
  const Vec3 comb = CombDirection(p);
  // Combed ridges: waves across the combing direction, wandering a little.
  const Vec3 across = Normalize({-comb.z, 0.0, comb.x});
  const double grooves = Sin(Dot(p, across) * 5.0 + 1.5 * Noise(p * 0.7, 17));
  const double shell = smooth - 0.12 * Fbm(p * 0.9, 3, 11) - 0.06 * grooves;
  return SmoothMax(shell, -above, 0.5);
}

// The shirt collar: a band round the neck, lower in front.
double CollarDistance(Vec3 b) {
  const Vec3 q = b - Vec3{0.0, 0.8, 0.3};
  if (q.y > 6.0 || q.y < -6.0) return (q.y < 0 ? -q.y : q.y) - 5.0;
  const double radial = Sqrt(q.x * q.x + q.z * q.z) - 6.1;
  const double band = (q.y + 0.22 * q.z < 0 ? -(q.y + 0.22 * q.z) : q.y + 0.22 * q.z) - 2.0;
  const double tube = radial > -0.6 ? radial : -1.2 - radial;  // a shell 0.6 thick
  return SmoothMax(tube, band, 0.3);
}

double KnotDistance(Vec3 b) {
  const Vec3 q = b - Vec3{0.0, -1.2, 6.2};
  const double taper = Clamp(1.0 - 0.12 * q.y, 0.7, 1.3);
  return Box({q.x / taper, q.y, q.z}, {1.5, 1.7, 0.9}, 0.7) * taper;
}

// Inside the opening of the jacket: 1 on the shirt, 0 on the cloth, smooth between.
double Opening(Vec3 b) {
  const double width = 0.9 + 0.36 * (-1.5 - b.y);
  const double ax = b.x < 0 ? -b.x : b.x;
  return SmoothStep(0.3, -0.3, ax - width) * SmoothStep(-2.5, 2.0, b.z);
}

// The lapels lie over the front of the jacket beside the opening, a few millimetres proud.
double Lapel(Vec3 b) {
  const double width = 0.9 + 0.36 * (-1.5 - b.y) + 4.2 - 0.05 * (-b.y);
  const double ax = b.x < 0 ? -b.x : b.x;
  return SmoothStep(0.25, -0.25, ax - width) * SmoothStep(-2.0, 2.0, b.z) *
         SmoothStep(2.5, 0.0, b.y);
}

// A dark line where a lapel's edge casts its little shadow.
double LapelEdge(Vec3 b) {
  const double width = 0.9 + 0.36 * (-1.5 - b.y) + 4.2 - 0.05 * (-b.y);
  const double ax = b.x < 0 ? -b.x : b.x;
  return Gauss(ax - width - 0.25, 0.25) * SmoothStep(-2.0, 2.0, b.z) * SmoothStep(2.5, 0.0, b.y);
}

double TorsoDistance(Vec3 b) {
  const Vec3 m = Mirror(b);
  const Vec3 w{m.x * 0.86, m.y, m.z};  // the shoulders of a wide, padded jacket
  double d = Ellipsoid(b - Vec3{0, -17.0, 0.0}, {18.0, 16.0, 10.0});
  d = SmoothMin(d, Capsule(w, {0.0, 2.2, -1.8}, {14.5, -1.6, -1.0}, 4.4, 4.8), 4.0);
  d = SmoothMin(d, Capsule(w, {17.0, -4.6, -0.8}, {23.0, -38.0, 0.5}, 6.3, 7.2), 4.5);
  // Far off, the folds, the lapels and the opening (all within 0.7) need not be worked out. The
  // cut-off lies beyond the reach of the occlusion probes, whose readings would step there.
  if (d > 5.0) return d - 0.7;
  d += 0.6 * Fbm(b * 0.07, 2, 23);  // broad folds of the cloth
  d += 0.55 * Opening(b) - 0.25 * Gauss(b.x, 1.6 + 0.05 * (-b.y)) * Opening(b);  // shirt, tie
  d -= 0.3 * Lapel(b) * (1.0 - Opening(b));
  return d;
}

double BrowMask(Vec3 p) {
  if (p.z < 4.5) return 0.0;
  const Vec3 m = Mirror(p);
  const double along = (m.x - 3.1) / 2.3;
  const double centre = 1.45 + 0.4 * (1.0 - along * along);
  const double thick = 0.5 - 0.12 * (m.x - 1.0);
  const double dy = p.y - centre;
  const double inside = SmoothStep(thick, thick - 0.2, dy < 0 ? -dy : dy);
  return inside * SmoothStep(0.9, 1.4, m.x) * SmoothStep(5.6, 5.0, m.x);
}

// Fibres: noise stretched along a direction, for hair and brows.
double Strands(Vec3 p, Vec3 along, double across, std::uint32_t seed) {
  const double u = Dot(p, along);
  const Vec3 flat = p - along * u;
  return Noise(flat * across + along * (u * 0.35), seed);
}

double TieStripes(Vec3 b) {
  const double s = (b.x + 0.85 * b.y) * 0.95;
  const double f = s - static_cast<double>(static_cast<long long>(s + 1000.0) - 1000);
  return f < 0.28 ? 0.27 : 0.085;
}

}  // namespace

double Sitter::SkinAlbedo(Vec3 p) const {
  double albedo = 0.47 * (1.0 + 0.07 * Fbm(p * 1.1, 3, 31) + 0.035 * Noise(p * 2.5, 37));
  const double lips = SmoothStep(0.3, -0.05, Mouth(p));
  albedo *= 1.0 - 0.2 * lips;
  const double beard = SmoothStep(-4.6, -6.2, p.y) * SmoothStep(1.0, 4.0, p.z) * (1.0 - lips);
  albedo *= 1.0 - 0.08 * beard * (0.8 + 0.4 * Noise(p * 3.0, 41));
  albedo *= 1.0 - 0.1 * SmoothStep(6.0, 6.8, Mirror(p).x) * SmoothStep(-4.5, -3.0, p.y);  // ears
  const double brow = BrowMask(p) * (0.65 + 0.5 * Strands(p, Normalize({1.0, 0.25, 0.0}), 9.0, 43));
  return Mix(albedo, 0.05, Clamp(1.3 * brow, 0.0, 0.95));
}

Surface Sitter::EyeSurface(Vec3 p) const {
  const Vec3 centre{p.x < 0 ? -kEyeCentre.x : kEyeCentre.x, kEyeCentre.y, kEyeCentre.z};
  const Vec3 toCamera = Normalize(ToHead(camera_) - centre);
  const double facing = Dot(Normalize(p - centre), toCamera);
  Surface s;
  s.gloss = 0.9;
  s.shininess = 120;
  s.albedo = 0.36 * SmoothStep(0.55, 0.85, facing) + 0.08;  // sclera, shaded toward the corners
  if (facing > 0.9) s.albedo = 0.13 + 0.05 * Noise(p * 14.0, 53);  // iris
  if (facing > 0.9 && facing < 0.915) s.albedo = 0.06;             // its dark rim
  if (facing > 0.976) s.albedo = 0.02;                             // pupil
  const double lid = LidOpening(Mirror(p) - kEyeCentre);
  if (lid < 0.0) {  // the lid itself
    s.albedo = SkinAlbedo(p) * 0.9;
    s.gloss = 0.06;
    s.shininess = 16;
    s.wrap = 0.3;
  } else if (lid < 0.09 && Mirror(p).y > kEyeCentre.y) {
    s.albedo *= 0.3;  // lashes along the upper lid
  }
  return s;
}

Surface Sitter::HairSurface(Vec3 p) const {
  Surface s;
  const Vec3 comb = CombDirection(p);
  const double strands = Strands(p, comb, 7.0, 61) * 0.6 + Strands(p, comb, 11.0, 67) * 0.4;
  const double grey = SmoothStep(4.8, 6.6, Mirror(p).x) * SmoothStep(5.5, 2.0, p.y);
  s.albedo = Mix(0.07, 0.24, grey) * (0.75 + 0.5 * strands);
  s.gloss = 0.55 * (0.6 + 0.8 * strands);
  s.shininess = 28;
  s.hair = true;
  s.strand = HeadToWorldDirection(comb);
  return s;
}

Surface Sitter::TorsoSurface(Vec3 b) const {
  Surface s;
  const double open = Opening(b);
  const double ax = b.x < 0 ? -b.x : b.x;
  const double tie = SmoothStep(0.15, -0.15, ax - (1.45 + 0.07 * (-1.5 - b.y)));
  const double shirt = 0.72 * (1.0 + 0.04 * Noise(b * 3.0, 71));
  const double cloth = 0.1 * (1.0 + 0.15 * Fbm(b * 0.8, 2, 73) + 0.1 * Noise(b * 2.5, 79));
  s.albedo = Mix(cloth, Mix(shirt, TieStripes(b), tie), open);
  s.albedo *= 1.0 - 0.35 * LapelEdge(b);
  s.gloss = Mix(0.03, Mix(0.04, 0.22, tie), open);
  s.shininess = Mix(8.0, 24.0, open);
  return s;
}

Surface Sitter::SurfaceAt(Vec3 world, Part part) const {
  const Vec3 head = ToHead(world);
  switch (part) {
    case Part::Skin: {
      Surface s;
      s.albedo = SkinAlbedo(head);
      s.gloss = 0.05 + 0.1 * SmoothStep(2.0, 6.0, head.z) * SmoothStep(-5.0, 1.0, head.y);
      s.shininess = 16;
      s.wrap = 0.3;
      return s;
    }
    case Part::Eye:
      return EyeSurface(head);
    case Part::Hair:
      return HairSurface(head);
    case Part::Collar: {
      Surface s;
      s.albedo = 0.74 * (1.0 + 0.04 * Noise(ToBody(world) * 3.0, 83));
      s.gloss = 0.04;
      return s;
    }
    case Part::Knot: {
      Surface s;
      s.albedo = TieStripes(ToBody(world));
      s.gloss = 0.25;
      s.shininess = 24;
      return s;
    }
    case Part::Torso:
      return TorsoSurface(ToBody(world));
  }
  return {};
}

Sitter::Sitter()
    : camera_(kCamera),
      headYawSin_(Sin(kHeadYaw)),
      headYawCos_(Cos(kHeadYaw)),
      headPitchSin_(Sin(kHeadPitch)),
      headPitchCos_(Cos(kHeadPitch)),
      bodyYawSin_(Sin(kBodyYaw)),
      bodyYawCos_(Cos(kBodyYaw)) {}

Vec3 Sitter::ToHead(Vec3 world) const {
  const Vec3 turned = RotateY(world - kHeadOrigin, -headYawSin_, headYawCos_);
  return RotateX(turned, -headPitchSin_, headPitchCos_);
}

Vec3 Sitter::HeadToWorldDirection(Vec3 direction) const {
  return RotateY(RotateX(direction, headPitchSin_, headPitchCos_), headYawSin_, headYawCos_);
}

Vec3 Sitter::ToBody(Vec3 world) const {
  return RotateY(world - kBodyOrigin, -bodyYawSin_, bodyYawCos_);
}

SceneSample Sitter::Sample(Vec3 world) const {
  const Vec3 head = ToHead(world);
  const Vec3 body = ToBody(world);
  SceneSample best{SkinDistance(head), Part::Skin};
  const SceneSample others[] = {{EyeDistance(head), Part::Eye},
                                {HairDistance(head), Part::Hair},
                                {CollarDistance(body), Part::Collar},
                                {KnotDistance(body), Part::Knot},
                                {TorsoDistance(body), Part::Torso}};
  for (const SceneSample& other : others) {
    if (other.distance < best.distance) best = other;
  }
  return best;
}

}  // namespace tools::pictures

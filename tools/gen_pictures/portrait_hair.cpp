// The hair: short at the back and sides, longer on top, parted on the sitter's left and combed
// across and back, receding at the temples and grey at the sides, as a man of fifty wore it.
#include "tools/gen_pictures/portrait_head.h"
#include "tools/gen_pictures/portrait_shapes.h"

namespace tools::pictures {
namespace {

constexpr double kPartX = 3.1;  // the parting, on the sitter's left

// Cosine of the angle round the head from straight ahead.
double AroundCosine(Vec3 p) {
  const double r = Sqrt(p.x * p.x + p.z * p.z);
  return r > 0.0 ? p.z / r : 1.0;
}

// Height of the hairline above the eyes by the direction round the head: the front, the
// receding temples, the short sideburn in front of the ear, the line over the ear, the nape.
double Hairline(double c) {
  constexpr double kPoints[][2] = {{-1.0, -5.5}, {-0.6, -3.8}, {-0.3, 0.6}, {-0.1, 2.0},
                                   {0.08, 2.1},  {0.16, 0.4},  {0.3, 1.2},  {0.42, 4.0},
                                   {0.55, 7.2},  {0.7, 8.4},   {0.85, 8.2}, {1.0, 7.9}};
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

// The hairline wanders: broad waves and smaller tufts, so that nowhere is it a ruled line. Across
// the front of the forehead it runs steadier than at the temples, where it recedes unevenly.
double AboveHairline(Vec3 p) {
  const double c = AroundCosine(p);
  const double wander = Mix(0.55, 0.25, SmoothStep(0.8, 0.95, c));
  return p.y - Hairline(c) - wander * Noise(p * 0.45, 13) - 0.14 * Noise(p * 1.6, 14);
}

// The skull's outward direction, near enough for laying the hair along it.
Vec3 SkullNormal(Vec3 p) { return Normalize({p.x / 61.0, (p.y - 2.9) / 76.0, (p.z + 0.9) / 90.0}); }

// Thickness of the hair over the skull: short at the sides, fuller on top and over the brow,
// thinning to nothing at the hairline, with a furrow at the parting.
double Thickness(Vec3 p, double above) {
  const double c = AroundCosine(p);
  double thick = 0.3 + 1.5 * SmoothStep(1.0, 5.5, p.y) + 0.5 * SmoothStep(5.0, 11.0, p.y) +
                 0.25 * SmoothStep(-1.0, -5.0, p.x);
  // The sweep over the front on the full side of the parting lifts a little.
  thick +=
      0.35 * SmoothStep(0.3, 0.85, c) * SmoothStep(6.5, 9.5, p.y) * SmoothStep(kPartX, 0.0, p.x);
  thick += 0.16 * Fbm(p * 0.55, 2, 29);  // locks, so that the outline is not a shell's
  // Thinning over the last centimetres before the hairline, running out into the skin along
  // the hairline's wandering edge.
  const double plain = p.y - Hairline(c);
  thick *= SmoothStep(-0.5, 4.5, plain) * SmoothStep(-0.4, 0.8, above);
  // Behind the upright edge of the hair at the temple it thickens over a few centimetres too.
  const double behindTemple = (0.42 - c) * 8.0;
  if (behindTemple > 0.0) {
    thick *=
        Mix(1.0, Mix(0.25, 1.0, SmoothStep(0.0, 2.5, behindTemple)), SmoothStep(7.0, 4.5, p.y));
  }
  return thick -
         0.25 * Bump(p.x - kPartX, 0.18) * SmoothStep(6.0, 8.5, p.y) * SmoothStep(-6.0, 0.0, p.z);
}

}  // namespace

// The direction the hair is combed in, in the head's frame: from the parting across the top and
// back, down and back on the parted side, straight down at the back.
Vec3 CombDirection(Vec3 p) {
  // The parting is a sharp turn only over the front of the top; behind it and down the side the
  // two directions run into each other, so the hair does not show a seam there.
  const double c = AroundCosine(p);
  const double turn = Mix(2.5, 0.12, SmoothStep(0.1, 0.5, c) * SmoothStep(5.0, 8.0, p.y));
  const double side = SmoothStep(kPartX - turn, kPartX + turn, p.x);
  const Vec3 across = Vec3{-0.75, -0.15, -0.6} * (1.0 - side) + Vec3{0.55, -0.45, -0.65} * side;
  const double back = SmoothStep(0.0, -0.6, c);
  const Vec3 comb = across * (1.0 - back) + Vec3{0.0, -1.0, -0.2} * back;
  // Laid along the head: the part of the direction into the skull is taken out.
  const Vec3 normal = SkullNormal(p);
  return Normalize(comb - normal * Dot(comb, normal));
}

namespace {

// A coordinate across the combed strands, in centimetres, wandering a little so that the strands
// are not ruled lines.
double AcrossStrands(Vec3 p, Vec3 comb) {
  const Vec3 across = Normalize(Cross(SkullNormal(p), comb));
  return Dot(p, across) + 0.14 * Noise(p * 0.4, 17) + 0.025 * Noise(p * 1.6, 23);
}

// Where a point lies across the locks: 1 on a lock's crown, 0 in the narrow parting between two.
double Locks(double across) { return Sqrt(Abs(Sin(across * 4.0))); }

// Bunches of strands across a lock, about -1..1.
double Strands(double across, Vec3 p, std::uint32_t seed) {
  const double phase = 2.5 * Noise(p * 0.4, seed);
  return 0.55 * Sin(across * 10.0 + phase) + 0.45 * Sin(across * 19.0 + 1.7 * phase + 1.3);
}

}  // namespace

double HairDistance(Vec3 p) {
  const double skull = CraniumDistance(p);
  if (skull > 6.0) return skull - 3.1;
  const double above = AboveHairline(p);
  // The locks stand a little proud of one another across the comb, so that the outline against
  // the black rises and falls from lock to lock.
  const double tufts =
      0.15 * Sin(AcrossStrands(p, CombDirection(p)) * 2.6 + 2.0 * Noise(p * 0.35, 41));
  return SmoothMax(skull - Thickness(p, above) - tufts, -above - 0.4, 0.5);
}

// Narrow grooves between the locks and the bunches of strands within them.
double HairRelief(Vec3 p) {
  const Vec3 comb = CombDirection(p);
  const double across = AcrossStrands(p, comb);
  const double gap = 1.0 - Locks(across);
  return 0.035 * gap * gap + 0.03 * Strands(across, p, 19);
}

Surface HairSurface(Vec3 p) {
  Surface s;
  const Vec3 comb = CombDirection(p);
  const double across = AcrossStrands(p, comb);
  const double strands = Strands(across * 1.31 + 0.4, p, 61);
  // Grey comes in at the temples and over the ears, among the dark hairs.
  const double greying = 0.15 + 0.55 * SmoothStep(4.5, 7.0, Abs(p.x)) * SmoothStep(8.0, 2.0, p.y);
  const double grey = Clamp(greying * (0.8 + 0.6 * Strands(across * 0.77, p, 71)), 0.0, 1.0);
  s.albedo = Mix(0.07, 0.42, grey) * (0.85 + 0.2 * strands) * (0.8 + 0.2 * Locks(across));
  // Near the hairline the hair thins and the scalp shows through between the strands, so the
  // edge frays instead of stopping along a line.
  const double thin = SmoothStep(0.9, -0.2, AboveHairline(p) + 0.3 * strands);
  s.albedo = Mix(s.albedo, 0.3, 0.35 * thin);
  s.gloss = 0.26 * (0.85 + 0.25 * strands);
  s.shininess = 60;
  s.hair = true;
  s.strand = comb;
  return s;
}

}  // namespace tools::pictures

#include "tools/gen_pictures/portrait_body.h"

#include "tools/gen_pictures/portrait_shapes.h"

namespace tools::pictures {
namespace {

// The measures follow a man of average build in a jacket: some 50 cm across the padded
// shoulders, which fall about 6 cm from the base of the neck to their points (a slope of 23°);
// a V opening from the neck to a button some 30 cm lower, with lapels 7 cm wide at the chest.

// Half the width of the jacket's opening at the height y (below the neck, y < 0).
double OpeningHalfWidth(double y) { return 5.6 * Clamp(1.0 + y / 31.0, 0.0, 1.0); }

double LapelWidth(double y) {
  return Mix(5.2, 7.2, SmoothStep(-3.0, -12.0, y)) * SmoothStep(-31.0, -20.0, y);
}

// The tie's blade below the knot; above the knot there is none.
double TieHalfWidth(double y) {
  if (y > -2.6) return -1.0;
  return 1.05 + 0.045 * Clamp(-3.5 - y, 0.0, 30.0);
}

// Body under the cloth: the chest, the slope of the shoulders from the base of the neck down and
// out to the padded points over the deltoids, and the sleeves falling from them. The shoulders
// are deeper than they are high, so their slope is a capsule flattened front to back.
double Torso(Vec3 b) {
  // The near shoulder is raised a little: the sitter leans his head over the far one.
  const Vec3 c = b - Vec3{0.8, 1.2 * SmoothStep(4.0, 24.0, b.x), 0.0};
  const Vec3 m = Mirror(c);
  double d = Ellipsoid(c - Vec3{0, -19.0, -0.6}, {18.5, 17.0, 11.0});
  const Vec3 deep{m.x, m.y, m.z * 0.62};
  d = SmoothMin(d, Capsule(deep, {4.5, 2.6, -2.0}, {18.0, -3.2, -0.9}, 3.4, 3.4), 2.5);
  d = SmoothMin(d, Ellipsoid(m - Vec3{20.5, -5.2, -0.4}, {4.8, 4.5, 5.6}), 2.2);
  return SmoothMin(d, Capsule(deep, {21.5, -7.0, -0.3}, {24.5, -44.0, 1.5}, 4.5, 4.3), 2.5);
}

// The jacket's collar, standing round the back of the neck and falling to the front.
double JacketCollar(Vec3 b) {
  const double radial = Sqrt(b.x * b.x + (b.z + 0.4) * (b.z + 0.4)) - 6.6;
  const double top = 1.8 - 0.3 * b.z;
  const double band = Max(b.y - top, -3.5 - b.y);
  return SmoothMax(Abs(radial) - 0.7, band, 0.4);
}

// Positive in the opening (toward the middle), in centimetres across from its edge.
double IntoOpening(Vec3 b) { return OpeningHalfWidth(b.y) - Abs(b.x); }

// Positive on a lapel, in centimetres in from its outer edge.
double LapelEdge(Vec3 b) { return LapelWidth(b.y) + IntoOpening(b); }

}  // namespace

double JacketDistance(Vec3 b) {
  const double torso = Torso(b);
  // Far off, what the cloth adds (within 0.9) need not be worked out; the cut-off lies beyond
  // the reach of the occlusion probes, whose readings would step there.
  if (torso > 6.0) return torso - 0.9;
  double jacket = SmoothMin(torso, JacketCollar(b), 0.6);
  // The lapels lie a few millimetres proud of the front, their outer edge rolled.
  const double edge = LapelEdge(b);
  const double lapel = SmoothStep(0.0, 0.2, -IntoOpening(b)) * SmoothStep(-0.12, 0.12, edge) *
                       SmoothStep(0.0, 3.0, b.z) * SmoothStep(-1.0, -3.0, b.y);
  jacket -= lapel * (0.45 + 0.15 * Bump(edge - 0.35, 0.35));
  jacket += 0.5 * Fbm(b * 0.09, 2, 23);  // the cloth's broad folds
  // The drape from the neck down over the chest, and the seams where the sleeves are set in.
  const Vec3 m = Mirror(b);
  jacket += 0.25 * Bump(OnSegment(m, {6.5, -1.0, 6.0}, {15.0, -15.0, 8.0}).distance, 1.6);
  jacket += 0.12 * Bump(m.x - 20.5 - 0.12 * b.y, 0.3) * SmoothStep(-16.0, -4.0, b.y);
  // The opening is cut out of the front; the shirt lies behind it with the tie on it.
  const double cut = Max(-IntoOpening(b), 1.0 - b.z);
  jacket = SmoothMax(jacket, -cut, 0.25);
  double shirt = Ellipsoid(b - Vec3{0, -12.0, -1.0}, {15.0, 24.0, 8.6});
  shirt -= 0.45 * SmoothStep(0.15, -0.15, Abs(b.x) - TieHalfWidth(b.y));
  return Min(jacket, Max(Max(shirt, cut - 0.3), b.y + 0.5));
}

double CollarDistance(Vec3 b) {
  if (b.y > 10.0 || b.y < -12.0) return Abs(b.y + 1.0) - 6.5;
  const double radial = Sqrt(b.x * b.x + b.z * b.z) - 5.75;
  const double top = 2.5 - 0.27 * b.z;
  const double band = Max(b.y - top, top - 3.8 - b.y);
  double d = SmoothMax(Abs(radial) - 0.2, band, 0.15);
  // The collar's points, turned down over the shirt either side of the knot.
  const double flap =
      Triangle(Mirror(b), {0.9, 1.4, 5.9}, {5.0, 0.3, 3.6}, {4.1, -5.6, 6.8}) - 0.18;
  return Min(d, flap);
}

double KnotDistance(Vec3 b) {
  const Vec3 q = b - Vec3{0.0, -1.4, 7.0};
  if (Dot(q, q) > 100.0) return Length(q) - 4.0;
  const double taper = Clamp(1.0 + 0.14 * q.y, 0.6, 1.4);
  const Vec3 leaned{q.x / taper, q.y, q.z - 0.15 * q.y};
  return Box(leaned, {1.5, 1.7, 0.75}, 0.6) * 0.8;
}

Surface CollarSurface(Vec3 b) {
  Surface s;
  s.albedo = 0.8 * (1.0 + 0.04 * Noise(b * 3.0, 83));
  s.gloss = 0.04;
  s.wrap = 0.2;
  return s;
}

// Diagonal stripes of a woven silk: a dark ground and a lighter stripe.
double TieStripes(Vec3 b) {
  const double s = (b.x + 0.9 * b.y) * 0.8;
  const double f = s - static_cast<double>(static_cast<long long>(s + 1000.0) - 1000);
  return 0.09 + 0.13 * SmoothStep(0.1, 0.2, f) * SmoothStep(0.45, 0.35, f);
}

Surface KnotSurface(Vec3 b) {
  Surface s;
  s.albedo = TieStripes(b);
  s.gloss = 0.3;
  s.shininess = 24;
  return s;
}

Surface JacketSurface(Vec3 b) {
  Surface s;
  const double open = SmoothStep(-0.1, 0.1, IntoOpening(b)) * SmoothStep(0.0, 2.0, b.z);
  const double tie = SmoothStep(0.1, -0.1, Abs(b.x) - TieHalfWidth(b.y));
  const double shirt = 0.74 * (1.0 + 0.04 * Noise(b * 3.0, 71));
  double cloth = 0.09 * (1.0 + 0.2 * Fbm(b * 0.7, 2, 73) + 0.18 * Noise(b * 4.0, 79));
  const double edge = LapelEdge(b);
  // The lapel's rolled edge catches the light along a line just inside it; under it, on the
  // jacket's front, lies its shadow.
  cloth *= (1.0 - 0.45 * Bump(edge + 0.2, 0.3)) * (1.0 + 0.12 * SmoothStep(-0.1, 0.1, edge)) *
           (1.0 + 0.7 * Bump(edge - 0.3, 0.3));
  s.albedo = Mix(cloth, Mix(shirt, TieStripes(b), tie), open);
  const double roll = Bump(edge - 0.3, 0.35);  // the worsted's sheen is brightest along it
  s.gloss = Mix(0.04 + 0.25 * roll, Mix(0.04, 0.3, tie), open);
  s.shininess = Mix(10.0, 24.0, open);
  s.sheen = 0.25 * (1.0 - open);
  s.wrap = 0.2;
  return s;
}

}  // namespace tools::pictures

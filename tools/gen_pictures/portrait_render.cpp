#include "tools/gen_pictures/portrait_render.h"

#include "tools/gen_pictures/portrait_model.h"
#include "tools/gen_pictures/portrait_shapes.h"

namespace tools::pictures {
namespace {

// The picture plane through the sitter (z = 0): centimetres per column, and the height seen at
// the picture's middle row.
constexpr double kScale = 0.122;
constexpr double kPlaneCentreY = -1.5;
constexpr int kSubsamples = 2;  // per axis
constexpr double kNear = 35.0;  // rays start at this depth in front of the sitter
constexpr double kFar = -30.0;
constexpr double kTop = 17.0;  // above the hair
constexpr Vec3 kCamera{0.0, 34.0, 160.0};

// The lights, as directions toward them: the key high on the viewer's left, lighting the far
// side of the turned face and leaving the near cheek to its shadow but for a patch under the
// eye; a weak fill from beside the camera; a kicker behind on the right that draws the near
// cheek, the ear and the shoulder against the black; a hair light from above and behind.
const Vec3 kKey = Normalize({-0.8, 0.42, 0.25});
const Vec3 kFill = Normalize({0.3, 0.05, 1.0});
const Vec3 kKicker = Normalize({0.9, 0.25, -0.4});
const Vec3 kHairLight = Normalize({-0.15, 0.9, -0.4});
// A white card low on the near side throws some of the key back onto the jacket, so that the
// near lapel and the shoulder keep their form in the dark cloth. It is held at chest height and
// flagged off the face and the collar.
const Vec3 kBounce = Normalize({0.75, -0.25, 0.6});
constexpr double kBounceTop = -6.0, kBounceFull = -13.0;  // world heights: none above, full below
// The key is a spot aimed at the face: it falls off over the shoulders and the chest.
constexpr Vec3 kSpotCentre{0.0, -1.0, 4.0};
// The lens is focused on the eyes and stopped down only so far: what lies a hand's breadth behind
// them (the ear, the hair at the back) is a little soft, the shoulders softer.
constexpr double kFocusDepth = 6.5;  // world z of the plane in focus
constexpr double kBlurPerCm = 0.13;  // pixels of blur per centimetre out of focus
constexpr double kMostBlur = 1.6;    // pixels

struct Hit {
  bool found = false;
  Vec3 point;
  Part part = Part::Skin;
};

Hit March(const Sitter& sitter, Vec3 origin, Vec3 direction) {
  double t = (origin.z - kNear) / -direction.z;
  for (int step = 0; step < 200; ++step) {
    const Vec3 p = origin + direction * t;
    if (p.z < kFar) break;
    const SceneSample s = sitter.Sample(p);
    if (s.distance < 0.004) return {true, p, s.part};
    t += s.distance * 0.8;
  }
  return {};
}

Vec3 NormalAt(const Sitter& sitter, Vec3 p, Part part) {
  const double e = 0.015;
  const Vec3 a{1, -1, -1}, b{-1, -1, 1}, c{-1, 1, -1}, d{1, 1, 1};
  auto at = [&](Vec3 q) { return sitter.DetailedDistance(q, part); };
  return Normalize(a * at(p + a * e) + b * at(p + b * e) + c * at(p + c * e) + d * at(p + d * e));
}

// Penumbra from the nearest miss along the ray to the light. The first centimetre is left to the
// occlusion term: at grazing angles the blended distances near the surface itself would print
// contour bands into the shading.
double SoftShadow(const Sitter& sitter, Vec3 p, Vec3 light) {
  double shade = 1.0, rims = 1.0, t = 0.4;
  for (int step = 0; step < 90 && t < 60.0; ++step) {
    const Vec3 q = p + light * t;
    if (q.y > kTop || q.z > kNear) break;  // above or in front of the sitter: nothing to meet
    const SceneSample s = sitter.Sample(q);
    // The spectacles' thin rims only dim the key's large diffuser: their shadow is a soft grey
    // band, never a black line along the cheek.
    if (s.part == Part::Glasses) {
      rims = Min(rims, Mix(0.55, 1.0, Clamp(1.5 * s.distance / t, 0.0, 1.0)));
    } else {
      if (s.distance < 0.001) return 0.0;
      if (t > 1.2) shade = Clamp(6.0 * s.distance / t, 0.0, shade);
    }
    t += Clamp(s.distance, 0.1, 1.5);
  }
  return rims * shade * shade * (3.0 - 2.0 * shade);
}

double Occlusion(const Sitter& sitter, Vec3 p, Vec3 n) {
  double occluded = 0.0, weight = 1.0;
  for (const double h : {0.25, 0.7, 1.4, 2.5, 4.0}) {
    occluded += weight * (h - sitter.Distance(p + n * h)) / h;
    weight *= 0.7;
  }
  return Clamp(1.0 - 0.45 * occluded, 0.0, 1.0);
}

double Diffuse(Vec3 n, Vec3 light, double wrap) {
  return Clamp((Dot(n, light) + wrap) / (1.0 + wrap), 0.0, 1.0);
}

double Highlight(const Surface& s, Vec3 n, Vec3 light, Vec3 view) {
  const Vec3 h = Normalize(light + view);
  if (s.hair) {
    const double th = Dot(s.strand, h);
    return s.gloss * Pow(Sqrt(1.0 - th * th) + 1e-9, s.shininess) *
           Clamp(Dot(n, light) + 0.3, 0, 1);
  }
  const double nh = Dot(n, h);
  return nh > 0.0 ? s.gloss * Pow(nh, s.shininess) * (s.shininess + 8.0) / 25.0 : 0.0;
}

double Shade(const Sitter& sitter, const Hit& hit, Vec3 view) {
  const Vec3 n = NormalAt(sitter, hit.point, hit.part);
  const Surface s = sitter.SurfaceAt(hit.point, hit.part);
  const Vec3 lifted = hit.point + n * 0.1;
  const double spot = Mix(0.3, 1.0, SmoothStep(32.0, 13.0, Length(hit.point - kSpotCentre)));
  const double key = 1.0 * spot * SoftShadow(sitter, lifted, kKey);
  const double kicker = 0.45 * SoftShadow(sitter, lifted, kKicker);
  // The hair light spills onto the shoulders' tops, drawing them against the black.
  const double spill = hit.part == Part::Jacket ? 0.2 : 0.03;
  const double top = (s.hair ? 0.14 : spill) * SoftShadow(sitter, lifted, kHairLight);
  const double open = Occlusion(sitter, hit.point, n);
  const double bounce = hit.part == Part::Jacket
                            ? 0.35 * open * SmoothStep(kBounceTop, kBounceFull, hit.point.y)
                            : 0.0;
  // The fill beside the lens is a large bright card: wet eyes and polished horn mirror it.
  const double fillShine = hit.part == Part::Eye ? 0.8 : hit.part == Part::Glasses ? 0.3 : 0.07;
  // The fill is a large card beside the lens; the dark jacket, nearer to its lower edge, takes
  // more of it than the face.
  const double fill = hit.part == Part::Jacket ? 0.32 : 0.2;
  const double diffuse = key * Diffuse(n, kKey, s.wrap) + fill * open * Diffuse(n, kFill, s.wrap) +
                         kicker * Diffuse(n, kKicker, 0.0) + top * Diffuse(n, kHairLight, 0.0) +
                         bounce * Diffuse(n, kBounce, 0.0) + 0.035 * open * (0.7 + 0.3 * n.y);
  // Seen edge on, the fibres of a worsted catch the light from behind: the cloth brightens
  // along its outline against the black.
  const double grazing = 1.0 - Clamp(Dot(n, view), 0.0, 1.0);
  const double sheen = s.sheen * (kicker + 0.2 * key + bounce) * grazing * grazing * grazing *
                       Clamp(Dot(n, kKicker) + 0.4, 0.0, 1.0);
  return s.albedo * diffuse + sheen + key * Highlight(s, n, kKey, view) +
         kicker * Highlight(s, n, kKicker, view) + fillShine * open * Highlight(s, n, kFill, view);
}

// What a spectacle glass gives back: a faint sheen of the studio, the key's large diffuser as a
// glare that brightens across the curved glass toward where it mirrors the diffuser's middle,
// and, where it mirrors the key's lamp itself toward the lens, a glint.
double Reflection(Vec3 direction, Vec3 normal) {
  const Vec3 mirrored = direction - normal * (2.0 * Dot(direction, normal));
  const double toKey = Dot(mirrored, kKey);
  const double glare = 0.07 * SmoothStep(0.66, 0.8, toKey);
  return 0.015 + glare + (toKey > 0.0 ? 1.5 * Pow(toKey, 300.0) : 0.0);
}

struct RaySample {
  Part part = Part::Skin;
  double light = 0;
  double depth = 0;  // world z of the point met
};

// The light of one ray through the picture at (sx, sy), in pixels; false where it meets nothing.
bool Trace(const Sitter& sitter, double sx, double sy, RaySample& sample) {
  const Vec3 target{(sx - 160.0) * kScale, kPlaneCentreY - (sy - 100.0) * kScale * kPixelAspect,
                    0.0};
  const Vec3 direction = Normalize(target - kCamera);
  const Hit hit = March(sitter, kCamera, direction);
  if (!hit.found) return false;
  sample = {hit.part, Shade(sitter, hit, direction * -1.0), hit.point.z};
  Vec3 glass;
  if (sitter.ThroughGlass(kCamera, direction, Length(hit.point - kCamera), glass)) {
    sample.light = 0.92 * sample.light + Reflection(direction, glass);
  }
  return true;
}

// Only where a pixel's neighbourhood holds an edge (between the sitter and the black, or between
// two parts of him) is the pixel sampled four times; elsewhere its centre stands for it.
bool NeedsSubsamples(const std::vector<int>& centre, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
      if (centre[ny * kWidth + nx] != centre[y * kWidth + x]) return true;
    }
  }
  return false;
}

}  // namespace

double Blur(double depth) { return Clamp(Abs(depth - kFocusDepth) * kBlurPerCm, 0.0, kMostBlur); }

Exposure PhotographSitter() {
  const Sitter sitter;
  Exposure exposure{std::vector<double>(kPixels, 0.0), std::vector<double>(kPixels, 0.0),
                    std::vector<double>(kPixels, 0.0)};
  std::vector<int> centre(kPixels, -1);  // the part met at each pixel's centre, −1 for none
  for (int i = 0; i < kPixels; ++i) {
    RaySample sample;
    if (!Trace(sitter, i % kWidth + 0.5, i / kWidth + 0.5, sample)) continue;
    centre[i] = static_cast<int>(sample.part);
    exposure.light[i] = sample.light;
    exposure.coverage[i] = 1.0;
    exposure.blur[i] = Blur(sample.depth);
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!NeedsSubsamples(centre, x, y)) continue;
      double light = 0.0, depth = 0.0;
      int hits = 0;
      for (int s = 0; s < kSubsamples * kSubsamples; ++s) {
        RaySample sample;
        if (!Trace(sitter, x + (s % kSubsamples + 0.5) / kSubsamples,
                   y + (s / kSubsamples + 0.5) / kSubsamples, sample))
          continue;
        light += sample.light;
        depth += sample.depth;
        ++hits;
      }
      const int i = y * kWidth + x;
      // Against the black the edge is shared with it: hair and cloth fade out over the pixel.
      exposure.light[i] = light / (kSubsamples * kSubsamples);
      exposure.coverage[i] = static_cast<double>(hits) / (kSubsamples * kSubsamples);
      exposure.blur[i] = hits > 0 ? Blur(depth / hits) : 0.0;
    }
  }
  return exposure;
}

}  // namespace tools::pictures

#include "tools/gen_pictures/portrait_render.h"

#include "tools/gen_pictures/portrait_model.h"

namespace tools::pictures {
namespace {

// The picture plane through the sitter (z = 0): centimetres per column, and the height seen at
// the picture's middle row.
constexpr double kScale = 0.144;
constexpr double kPlaneCentreY = 3.3;
constexpr int kSubsamples = 2;  // per axis
constexpr double kNear = 35.0;  // rays start at this depth in front of the sitter
constexpr double kFar = -30.0;

const Vec3 kKey = Normalize({-0.78, 0.48, 0.42});
const Vec3 kFill = Normalize({0.6, 0.05, 0.8});
const Vec3 kRim = Normalize({0.6, 0.5, -0.62});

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

Vec3 NormalAt(const Sitter& sitter, Vec3 p) {
  const double e = 0.015;
  const Vec3 a{1, -1, -1}, b{-1, -1, 1}, c{-1, 1, -1}, d{1, 1, 1};
  return Normalize(a * sitter.Distance(p + a * e) + b * sitter.Distance(p + b * e) +
                   c * sitter.Distance(p + c * e) + d * sitter.Distance(p + d * e));
}

// Penumbra from the nearest miss along the ray to the light. The first centimetre is left to the
// occlusion term: at grazing angles the blended distances near the surface itself would print
// contour bands into the shading.
double SoftShadow(const Sitter& sitter, Vec3 p, Vec3 light) {
  double shade = 1.0, t = 0.4;
  for (int step = 0; step < 90 && t < 60.0; ++step) {
    const double d = sitter.Distance(p + light * t);
    if (d < 0.001) return 0.0;
    if (t > 1.2) shade = Clamp(6.0 * d / t, 0.0, shade);
    t += Clamp(d, 0.1, 1.5);
  }
  return shade * shade * (3.0 - 2.0 * shade);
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
  const Vec3 n = NormalAt(sitter, hit.point);
  const Surface s = sitter.SurfaceAt(hit.point, hit.part);
  const Vec3 lifted = hit.point + n * 0.1;
  const double spot =
      Mix(0.45, 1.0, SmoothStep(-26.0, 0.0, hit.point.y));  // the key is aimed at the face
  const double key = 1.1 * spot * SoftShadow(sitter, lifted, kKey);
  const double rim = 0.8 * SmoothStep(-30.0, -5.0, hit.point.y) * SoftShadow(sitter, lifted, kRim);
  const double ambient = 0.1 * Occlusion(sitter, hit.point, n) * (0.7 + 0.3 * n.y);
  const double fill = 0.16 * Diffuse(n, kFill, s.wrap);
  double light =
      s.albedo * (key * Diffuse(n, kKey, s.wrap) + fill + rim * Diffuse(n, kRim, 0.0) + ambient);
  light += key * Highlight(s, n, kKey, view) + rim * Highlight(s, n, kRim, view) * 0.8;
  return light;
}

}  // namespace

Exposure PhotographSitter() {
  const Sitter sitter;
  const Vec3 camera = sitter.camera();
  Exposure exposure{std::vector<double>(kPixels, 0.0), std::vector<double>(kPixels, 0.0)};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double sum = 0.0;
      int hits = 0;
      for (int s = 0; s < kSubsamples * kSubsamples; ++s) {
        const double sx = x + (s % kSubsamples + 0.5) / kSubsamples;
        const double sy = y + (s / kSubsamples + 0.5) / kSubsamples;
        const Vec3 target{(sx - 160.0) * kScale,
                          kPlaneCentreY - (sy - 100.0) * kScale * kPixelAspect, 0.0};
        const Vec3 direction = Normalize(target - camera);
        const Hit hit = March(sitter, camera, direction);
        if (!hit.found) continue;
        sum += Shade(sitter, hit, direction * -1.0);
        ++hits;
      }
      const int i = y * kWidth + x;
      exposure.light[i] = hits > 0 ? sum / hits : 0.0;
      exposure.coverage[i] = static_cast<double>(hits) / (kSubsamples * kSubsamples);
    }
  }
  return exposure;
}

}  // namespace tools::pictures

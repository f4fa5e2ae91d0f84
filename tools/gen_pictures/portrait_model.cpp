#include "tools/gen_pictures/portrait_model.h"

#include "tools/gen_pictures/portrait_body.h"
#include "tools/gen_pictures/portrait_head.h"
#include "tools/gen_pictures/portrait_shapes.h"

namespace tools::pictures {
namespace {

// The pose. The head's origin (between the ears, at the height of the eyes) is the world's; the
// body's lies on the neck's axis where the shirt collar's front edge comes, below the chin. The
// face turns toward the viewer's left and lifts a little; the shoulders turn further, as a
// sitter is posed for a three-quarter portrait.
constexpr Vec3 kNeckInCollar{0.0, -12.0, -1.9};  // in the head's frame
// The body sits a little to the viewer's right of the neck's axis: the head leans over the far
// shoulder.
constexpr Vec3 kBodyShift{0.0, 0.0, 0.0};
constexpr double kHeadYaw = -0.56;  // radians
constexpr double kHeadPitch = -0.14;
constexpr double kHeadRoll = -0.035;
constexpr double kBodyYaw = -0.5;
// The eyes look into the lens.
constexpr Vec3 kCameraForGaze{0.0, 34.0, 160.0};

}  // namespace

Sitter::Sitter()
    : headYaw_{Sin(kHeadYaw), Cos(kHeadYaw)},
      headPitch_{Sin(kHeadPitch), Cos(kHeadPitch)},
      headRoll_{Sin(kHeadRoll), Cos(kHeadRoll)},
      bodyYaw_{Sin(kBodyYaw), Cos(kBodyYaw)} {
  // The eyes look past the lens, a little to the side of it, as a sitter does who is thinking
  // rather than posing.
  gaze_ = Normalize(Normalize(ToHead(kCameraForGaze) - kEyeCentre) + Vec3{-0.1, 0.0, 0.0});
  bodyOrigin_ = HeadToWorld(kNeckInCollar) + kBodyShift;
}

Vec3 Sitter::ToHead(Vec3 world) const {
  const Vec3 turned = RotateY(world, -headYaw_.sine, headYaw_.cosine);
  const Vec3 nodded = RotateX(turned, -headPitch_.sine, headPitch_.cosine);
  return RotateZ(nodded, -headRoll_.sine, headRoll_.cosine);
}

Vec3 Sitter::HeadToWorld(Vec3 direction) const {
  const Vec3 rolled = RotateZ(direction, headRoll_.sine, headRoll_.cosine);
  const Vec3 nodded = RotateX(rolled, headPitch_.sine, headPitch_.cosine);
  return RotateY(nodded, headYaw_.sine, headYaw_.cosine);
}

Vec3 Sitter::ToBody(Vec3 world) const {
  return RotateY(world - bodyOrigin_, -bodyYaw_.sine, bodyYaw_.cosine);
}

SceneSample Sitter::Sample(Vec3 world) const {
  const Vec3 head = ToHead(world);
  const Vec3 body = ToBody(world);
  SceneSample best{SkinDistance(head), Part::Skin};
  const SceneSample others[] = {
      {EyeDistance(head, gaze_), Part::Eye},  {HairDistance(head), Part::Hair},
      {GlassesDistance(head), Part::Glasses}, {CollarDistance(body), Part::Collar},
      {KnotDistance(body), Part::Knot},       {JacketDistance(body), Part::Jacket}};
  for (const SceneSample& other : others) {
    if (other.distance < best.distance) best = other;
  }
  return best;
}

double Sitter::DetailedDistance(Vec3 world, Part part) const {
  const double d = Distance(world);
  switch (part) {
    case Part::Skin: return d + SkinRelief(ToHead(world));
    case Part::Hair: return d + HairRelief(ToHead(world));
    default: return d;
  }
}

bool Sitter::ThroughGlass(Vec3 origin, Vec3 direction, double limit, Vec3& normal) const {
  double t = 0.0;
  Vec3 facing;
  if (!LensHit(ToHead(origin), ToHead(origin + direction) - ToHead(origin), t, facing)) {
    return false;
  }
  if (t >= limit) return false;
  normal = HeadToWorld(facing);
  return true;
}

Surface Sitter::SurfaceAt(Vec3 world, Part part) const {
  const Vec3 head = ToHead(world);
  switch (part) {
    case Part::Skin: return SkinSurface(head);
    case Part::Eye: return EyeSurface(head, gaze_);
    case Part::Hair: {
      Surface s = HairSurface(head);
      s.strand = HeadToWorld(s.strand);
      return s;
    }
    case Part::Glasses: return GlassesSurface(head);
    case Part::Collar: return CollarSurface(ToBody(world));
    case Part::Knot: return KnotSurface(ToBody(world));
    case Part::Jacket: return JacketSurface(ToBody(world));
  }
  return {};
}

}  // namespace tools::pictures

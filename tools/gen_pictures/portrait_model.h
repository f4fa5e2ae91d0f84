// The sitter of the portrait: head, hair, eyes and clothes as one distance field in the world
// (centimetres; x to the viewer's right, y up, z toward the camera), posed with the head turned
// a little and the shoulders further, and the surface properties the renderer lights.
#pragma once

#include "tools/gen_pictures/numeric.h"

namespace tools::pictures {

enum class Part { Skin, Eye, Hair, Glasses, Collar, Knot, Jacket };

struct SceneSample {
  double distance = 0;  // to the nearest surface, centimetres
  Part part = Part::Skin;
};

// What the light meets at a surface point.
struct Surface {
  double albedo = 0.5;    // diffuse reflectance 0..1
  double gloss = 0;       // strength of the specular highlight
  double shininess = 20;  // its exponent
  double wrap = 0;        // light wrapped past the terminator (skin's soft falloff)
  double sheen = 0;       // cloth's brightening where it turns away from the lens (its fibres)
  bool hair = false;      // highlight along the strands instead of the surface
  Vec3 strand;            // strand direction, world space (hair only)
};

class Sitter {
 public:
  Sitter();
  SceneSample Sample(Vec3 world) const;
  double Distance(Vec3 world) const { return Sample(world).distance; }
  // The distance with the relief too fine to march against, for the surface's normal.
  double DetailedDistance(Vec3 world, Part part) const;
  Surface SurfaceAt(Vec3 world, Part part) const;
  // Whether the ray passes a spectacle glass before `limit` centimetres; the glass's normal.
  bool ThroughGlass(Vec3 origin, Vec3 direction, double limit, Vec3& normal) const;

 private:
  Vec3 ToHead(Vec3 world) const;
  Vec3 HeadToWorld(Vec3 direction) const;  // a direction, or a point of the head's frame
  Vec3 ToBody(Vec3 world) const;

  struct Turn {
    double sine, cosine;
  };
  Turn headYaw_, headPitch_, headRoll_, bodyYaw_;
  Vec3 gaze_;        // where the eyes look, in the head's frame
  Vec3 bodyOrigin_;  // the body's origin in the world
};

}  // namespace tools::pictures

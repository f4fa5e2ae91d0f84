// The sitter of the portrait as a distance field: head, hair, eyes, neck, collar, tie and jacket,
// each part a signed distance (in centimetres) blended from ellipsoids, capsules and boxes, with
// the surface properties that the renderer lights.
#pragma once

#include "tools/gen_pictures/numeric.h"

namespace tools::pictures {

enum class Part { Skin, Eye, Hair, Collar, Knot, Torso };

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
  bool hair = false;      // highlight along the strands instead of the surface
  Vec3 strand;            // strand direction, world space (hair only)
};

class Sitter {
 public:
  Sitter();
  SceneSample Sample(Vec3 world) const;
  double Distance(Vec3 world) const { return Sample(world).distance; }
  Surface SurfaceAt(Vec3 world, Part part) const;
  Vec3 camera() const { return camera_; }

 private:
  Vec3 ToHead(Vec3 world) const;
  Vec3 HeadToWorldDirection(Vec3 direction) const;
  Vec3 ToBody(Vec3 world) const;
  double SkinAlbedo(Vec3 head) const;
  Surface EyeSurface(Vec3 head) const;
  Surface TorsoSurface(Vec3 body) const;
  Surface HairSurface(Vec3 head) const;

  Vec3 camera_;
  double headYawSin_, headYawCos_, headPitchSin_, headPitchCos_;
  double bodyYawSin_, bodyYawCos_;
};

}  // namespace tools::pictures

// The sitter's head and neck: the skin as a distance field with its fine relief and its colour,
// the eyes under their lids, and the hair. All in the head's frame: centimetres, origin between
// the ears at the height of the eyes, x toward the sitter's left, y up, z out of the face.
#pragma once

#include "tools/gen_pictures/portrait_model.h"

namespace tools::pictures {

// The skull alone, which the hair covers.
double CraniumDistance(Vec3 p);
// The skin of the head, the ears and the neck.
double SkinDistance(Vec3 p);
// Relief too fine to march against (pores, stubble, wrinkles, forehead lines), in centimetres
// added to the skin's distance where its normal is taken.
double SkinRelief(Vec3 p);
Surface SkinSurface(Vec3 p);

// The eyeballs with the lids lying over them; `gaze` is the unit direction both eyes look in.
double EyeDistance(Vec3 p, Vec3 gaze);
Surface EyeSurface(Vec3 p, Vec3 gaze);

double HairDistance(Vec3 p);
double HairRelief(Vec3 p);
// The strand direction it gives is in the head's frame.
Surface HairSurface(Vec3 p);

// Spectacles with dark horn rims. The glass is not part of the distance field: a ray passes it,
// and LensHit says where (t along the unit direction) and which way the glass faces there.
double GlassesDistance(Vec3 p);
Surface GlassesSurface(Vec3 p);
bool LensHit(Vec3 origin, Vec3 direction, double& t, Vec3& normal);

// Where the eyes sit, the sitter's left one; the right mirrors it.
inline constexpr Vec3 kEyeCentre{3.2, 0.0, 7.3};
inline constexpr double kEyeRadius = 1.2;

}  // namespace tools::pictures

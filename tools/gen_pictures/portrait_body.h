// The sitter's clothes as distance fields: the starched shirt collar, the knot of the tie and
// the jacket with its lapels, the shirt and the tie showing in its opening. All in the body's
// frame: centimetres, origin at the base of the neck, x toward the sitter's left, y up, z ahead.
#pragma once

#include "tools/gen_pictures/portrait_model.h"

namespace tools::pictures {

double CollarDistance(Vec3 b);
double KnotDistance(Vec3 b);
double JacketDistance(Vec3 b);

Surface CollarSurface(Vec3 b);
Surface KnotSurface(Vec3 b);
Surface JacketSurface(Vec3 b);

}  // namespace tools::pictures

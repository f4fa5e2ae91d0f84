// How a message names a program: as the user can run it.
#pragma once

#include <string>

namespace frontends {

// "trefoil-capture" when the one on PATH is the one installed beside this program; the path
// of the one beside it when that is not on PATH; the build tree's when this program runs from
// the build tree (relative to the current folder when it lies inside it).
std::string CaptureCommand();
// This program, by the same rule: "trefoil" when the one on PATH is this one, else its path.
std::string LiveCommand();

}  // namespace frontends

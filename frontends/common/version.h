// The version the frontends report for --version: the project's release number and, for a
// build from a git checkout, that checkout's description (its commit, "-dirty" when it had
// changes), read at build time.
#pragma once

#include <string>
#include <string_view>

namespace frontends {

// "trefoil-capture (trefoil) 1.0.0" or "trefoil-capture (trefoil) 1.0.0 (git b7fcd90-dirty)"
std::string VersionLine(std::string_view program);

}  // namespace frontends

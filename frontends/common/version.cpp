#include "frontends/common/version.h"

// Generated at every build from the project's version and the checkout (version_info.cmake).
#include "version_info.h"

namespace frontends {

std::string VersionLine(std::string_view program) {
  std::string line = std::string(program) + " (trefoil) " + kTrefoilVersion;
  if (kTrefoilGitDescription[0] != '\0')
    line += std::string(" (git ") + kTrefoilGitDescription + ")";
  return line;
}

}  // namespace frontends

/*
 * Finds the name or path by which a user can start one of the two programs. Both lookups begin at
 * the running executable, resolve links so that paths can be compared, and prefer the bare command
 * name when PATH leads to the same file. A build-tree program is named by its path, relative where
 * possible.
 */
#include "frontends/live/program_path.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace frontends {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCapture = "trefoil-capture";
constexpr const char* kLive = "trefoil";

// Failure yields an empty path, which callers test for or compare against.
fs::path Canonical(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? fs::path() : canonical;
}

bool IsProgram(const fs::path& path) {
  // Folders can pass the execute check too, hence the test for a regular file.
  return !path.empty() && access(path.c_str(), X_OK) == 0 && fs::is_regular_file(path);
}

// The first `name` on PATH, resolved.
fs::path OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry stands for the current folder.
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (IsProgram(candidate)) return Canonical(candidate);
  }
  return {};
}

std::string AsTyped(const fs::path& program) {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  if (!error) {
    const fs::path relative = program.lexically_relative(here);
    // A leading ".." means the program lies outside the current folder. From /home/u,
    // /home/u/build/trefoil becomes build/trefoil.
    if (!relative.empty() && *relative.begin() != "..") return relative.string();
  }
  return program.string();
}

}  // namespace

std::string LiveCommand() {
  const fs::path self = Canonical("/proc/self/exe");
  if (self.empty()) return kLive;
#ifdef TREFOIL_BUILD_TREE_LIVE
  if (self == Canonical(TREFOIL_BUILD_TREE_LIVE)) return AsTyped(self);
#endif
  return OnPath(kLive) == self ? kLive : self.string();
}

std::string CaptureCommand() {
  const fs::path self = Canonical("/proc/self/exe");
#ifdef TREFOIL_BUILD_TREE_CAPTURE
  const fs::path built = Canonical(TREFOIL_BUILD_TREE_CAPTURE);
  if (!self.empty() && self == Canonical(TREFOIL_BUILD_TREE_LIVE) && IsProgram(built)) {
    return AsTyped(built);
  }
#endif
  if (!self.empty()) {
    // Resolved like the result of OnPath, so a link on PATH to this same file still counts as a
    // match.
    const fs::path beside = Canonical(self.parent_path() / kCapture);
    if (IsProgram(beside)) return OnPath(kCapture) == beside ? kCapture : beside.string();
  }
  return kCapture;
}

}  // namespace frontends

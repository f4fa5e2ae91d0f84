#include "tools/embed/asset_inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tools/embed/module_check.h"
#include "tools/embed/picture_check.h"
#include "tools/embed/record_source.h"

namespace tools {
namespace {

constexpr std::size_t kReadLimit = 16 << 20;  // no asset comes near this; a guard only

std::optional<std::string> ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return errno == ENOENT ? std::string("the file is missing")
                           : std::string("cannot be read: ") + std::strerror(errno);
  }
  bytes.clear();
  std::uint8_t buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= kReadLimit) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return "cannot be read";
  if (bytes.size() > kReadLimit) return "larger than 16 MiB, far beyond any asset's limit";
  return std::nullopt;
}

std::optional<std::string> LoadModule(const std::string& path, std::vector<std::uint8_t>& out) {
  if (auto problem = ReadFile(path, out)) return problem;
  return CheckModule(out);
}

std::optional<std::string> LoadPicture(const std::string& path, PictureKind kind,
                                       std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> bytes;
  if (auto problem = ReadFile(path, bytes)) return problem;
  IndexedImage image;
  std::string error;
  if (!DecodeIndexedPng(bytes, image, error)) {
    return error + "; the picture must be an indexed-colour PNG (one palette index a pixel)";
  }
  if (auto problem = CheckPicture(image, kind)) return problem;
  out = std::move(image.pixels);
  return std::nullopt;
}

std::optional<std::string> LoadPalette(const std::string& path, DacPalette& out) {
  std::vector<std::uint8_t> bytes;
  if (auto problem = ReadFile(path, bytes)) return problem;
  return ParseGimpPalette(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out);
}

std::optional<std::string> LoadTexts(const std::string& path, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> bytes;
  if (auto problem = ReadFile(path, bytes)) return problem;
  return CompileRecordStore(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out);
}

void Note(std::string& faults, const std::string& path, const std::optional<std::string>& problem) {
  if (problem) faults += path + ": " + *problem + "\n";
}

}  // namespace

std::optional<std::string> LoadAssets(const AssetPaths& paths, EmbeddedAssets& assets) {
  std::string faults;
  Note(faults, paths.module, LoadModule(paths.module, assets.module));
  Note(faults, paths.portrait, LoadPicture(paths.portrait, PictureKind::Portrait, assets.portrait));
  Note(faults, paths.trefoil, LoadPicture(paths.trefoil, PictureKind::Trefoil, assets.trefoil));
  Note(faults, paths.logo, LoadPicture(paths.logo, PictureKind::Logo, assets.logo));
  for (std::size_t p = 0; p < paths.palettes.size(); ++p) {
    Note(faults, paths.palettes[p], LoadPalette(paths.palettes[p], assets.palettes[p]));
  }
  Note(faults, paths.texts, LoadTexts(paths.texts, assets.recordStore));
  if (faults.empty()) return std::nullopt;
  faults.pop_back();
  return faults;
}

}  // namespace tools

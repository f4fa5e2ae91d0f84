/*
 * Loads the asset files from disk into an EmbeddedAssets and gathers what is wrong with them.
 * LoadAssets runs one loader per file; a loader reads the bytes through ReadFile, hands them to
 * the checkers and returns either nothing or a sentence naming the problem. Note puts the path
 * before that sentence and adds it to a shared list, so a bad file does not keep the later ones
 * from being checked.
 */
#include "tools/embed/asset_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "tools/embed/module_check.h"
#include "tools/embed/picture_check.h"
#include "tools/embed/record_source.h"
#include "tools/embed/show_reach.h"
#include "tools/embed/text_check.h"

namespace tools {
namespace {

constexpr std::size_t kReadLimit = 16 << 20;  // no asset comes near this; a guard only

// The whole file. Only a regular file is read: a FIFO or a device could block the build or
// never end, so it is refused before a byte is read (opened without blocking, looked at once
// open, so the check and the read see the same file).
std::optional<std::string> ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? std::string("the file is missing")
                           : std::string("cannot be read: ") + std::strerror(errno);
  }
  struct stat node {};
  if (fstat(fd, &node) != 0 || !S_ISREG(node.st_mode)) {
    close(fd);
    return S_ISDIR(node.st_mode) ? "a folder, not a file"
                                 : "not a regular file (a FIFO, a device or a socket)";
  }
  bytes.clear();
  std::uint8_t buffer[65536];
  ssize_t got = 0;
  // The size is tested before the next read, so an oversized file is dropped at most one 64 KiB
  // buffer past the limit, while one of exactly 16 MiB still passes. An interrupted read leaves
  // `got` negative, and the loop condition reads again.
  while (bytes.size() <= kReadLimit && (got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // Saved before close, which may change errno. An empty file ends here with no error and no
  // bytes.
  const int readError = got < 0 ? errno : 0;
  close(fd);
  if (readError != 0) return std::string("cannot be read: ") + std::strerror(readError);
  if (bytes.size() > kReadLimit) return "larger than 16 MiB, far beyond any asset's limit";
  return std::nullopt;
}

// The view borrows the vector's storage: it holds only while `bytes` lives and is not resized.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The module's limits, then its play against the show's music waits.
std::optional<std::string> LoadModule(const std::string& path, std::vector<std::uint8_t>& out,
                                      double& showMusicSeconds) {
  // The bytes go straight into `out`, so it stays filled even when a later check refuses the
  // module. The play comes last, only for a module within its limits.
  if (auto problem = ReadFile(path, out)) return problem;
  if (auto problem = CheckModule(out)) return problem;
  const ShowReach reach = PlayAgainstTheShow(out);
  showMusicSeconds = reach.musicSeconds;
  return reach.stall;
}

std::optional<std::string> LoadPicture(const std::string& path, PictureKind kind,
                                       std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> bytes;
  if (auto problem = ReadFile(path, bytes)) return problem;
  // The header first: a picture of the wrong size is refused without decoding it.
  PngHeader header;
  std::string error;
  if (ReadPngHeader(bytes, header, error) &&
      (header.width != kPictureWidth || header.height != kPictureHeight)) {
    return std::to_string(header.width) + "×" + std::to_string(header.height) +
           " pixels, the picture must be 320×200";
  }
  IndexedImage image;
  // An error left by the header read goes straight to the message; decoding is tried only when
  // there is none.
  if (!error.empty() || !DecodeIndexedPng(bytes, image, error)) {
    return error + "; the picture must be an indexed-colour PNG (one palette index a pixel)";
  }
  if (auto problem = CheckPicture(image, kind)) return problem;
  // Reached only after every check has passed, so a refused picture leaves `out` as it was.
  out = std::move(image.pixels);
  return std::nullopt;
}

std::optional<std::string> LoadPalette(const std::string& path, DacPalette& out) {
  std::vector<std::uint8_t> bytes;
  if (auto problem = ReadFile(path, bytes)) return problem;
  // The raw bytes are checked as text before the parser sees them.
  if (auto problem = CheckTextBytes(AsText(bytes))) return problem;
  return ParseGimpPalette(AsText(bytes), out);
}

std::optional<std::string> LoadTexts(const std::string& path, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> bytes;
  if (auto problem = ReadFile(path, bytes)) return problem;
  if (auto problem = CheckTextBytes(AsText(bytes))) return problem;
  return CompileRecordStore(AsText(bytes), out);
}

void Note(std::string& faults, const std::string& path, const std::optional<std::string>& problem) {
  if (problem) faults += path + ": " + *problem + "\n";
}

}  // namespace

// Use `assets` only when nothing is returned: after a fault it may be partly filled.
std::optional<std::string> LoadAssets(const AssetPaths& paths, EmbeddedAssets& assets) {
  std::string faults;
  Note(faults, paths.module, LoadModule(paths.module, assets.module, assets.showMusicSeconds));
  Note(faults, paths.portrait, LoadPicture(paths.portrait, PictureKind::Portrait, assets.portrait));
  Note(faults, paths.trefoil, LoadPicture(paths.trefoil, PictureKind::Trefoil, assets.trefoil));
  Note(faults, paths.logo, LoadPicture(paths.logo, PictureKind::Logo, assets.logo));
  for (std::size_t p = 0; p < paths.palettes.size(); ++p) {
    // The index is kept from path to palette, so the order of the paths decides each palette's
    // number.
    Note(faults, paths.palettes[p], LoadPalette(paths.palettes[p], assets.palettes[p]));
  }
  Note(faults, paths.texts, LoadTexts(paths.texts, assets.recordStore));
  if (faults.empty()) return std::nullopt;
  // Drops the newline after the last fault; those between faults stay.
  faults.pop_back();
  return faults;
}

}  // namespace tools

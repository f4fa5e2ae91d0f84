#include "tools/common/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "tools/common/signal_cleanup.h"

namespace tools {
namespace {

constexpr std::size_t kLongestName = 255;  // bytes in one name on every file system we meet
constexpr std::size_t kUnique = 7;         // ".XXXXXX"

// ".STEM" with STEM cut, at a character's start, so that the unique part and `extension`
// still fit.
std::string HiddenStem(const std::string& stem, const std::string& extension) {
  const std::size_t room =
      kLongestName - 1 - kUnique - std::min(extension.size(), kLongestName / 2);
  std::size_t keep = std::min(stem.size(), room);
  while (keep > 0 && keep < stem.size() && (stem[keep] & 0xC0) == 0x80) --keep;
  std::string hidden(1, '.');  // appended: GCC 12 at -O3 warns falsely on "." + std::string
  hidden.append(stem, 0, keep);
  return hidden;
}

std::string UniquePart(std::mt19937_64& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string unique = ".";
  for (std::size_t i = 1; i < kUnique; ++i) unique += kLetters[random() % (sizeof kLetters - 1)];
  return unique;
}

}  // namespace

std::string FileError(const std::string& path, const std::string& what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

TemporaryFile::~TemporaryFile() { Remove(); }

bool TemporaryFile::Create(const std::string& finalPath, std::string& error) {
  const std::filesystem::path target(finalPath);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // The extension stays last: a program that writes the file by name (ffmpeg) picks its
  // format by it.
  std::string extension = target.extension().string();
  if (extension.size() > kLongestName / 2) extension.clear();
  const std::string stem = HiddenStem(target.stem().string(), extension);
  std::random_device seed;
  std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^
                         static_cast<std::uint64_t>(getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = (folder / (stem + UniquePart(random) + extension)).string();
    const int fd =
        open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      path_ = candidate;
      cleanupHandle_ = RegisterTemporary(path_);
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = FileError(finalPath, "cannot create");
  return false;
}

bool TemporaryFile::Close(std::string& error) {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    error = FileError(path_, "cannot write");
    return false;
  }
  return true;
}

bool TemporaryFile::RenameInto(const std::string& finalPath, std::string& error) {
  if (!Close(error)) {
    error = FileError(finalPath, "cannot write");
    Remove();
    return false;
  }
  if (std::rename(path_.c_str(), finalPath.c_str()) != 0) {
    error = FileError(finalPath, "cannot rename into place");
    Remove();
    return false;
  }
  ForgetTemporary(cleanupHandle_);
  cleanupHandle_ = -1;
  path_.clear();
  return true;
}

void TemporaryFile::Remove() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!path_.empty()) unlink(path_.c_str());
  ForgetTemporary(cleanupHandle_);
  cleanupHandle_ = -1;
  path_.clear();
}

}  // namespace tools

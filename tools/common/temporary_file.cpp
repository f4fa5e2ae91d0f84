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

std::string UniquePart() {
  // Seeded once a thread: a random device opened for every file costs more than the file.
  thread_local std::mt19937_64 random = [] {
    std::random_device seed;
    return std::mt19937_64((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^
                           static_cast<std::uint64_t>(getpid()));
  }();
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string unique = ".";
  for (std::size_t i = 1; i < kUnique; ++i) unique += kLetters[random() % (sizeof kLetters - 1)];
  return unique;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : ".";
}

// Tries `make` on new hidden names beside `finalPath` until one is not taken: the name made,
// or empty with errno set.
template <typename Make>
std::string MakeHidden(const std::string& finalPath, Make make) {
  const std::filesystem::path target(finalPath);
  // The extension stays last: a program that writes the file by name (ffmpeg) picks its
  // format by it.
  std::string extension = target.extension().string();
  if (extension.size() > kLongestName / 2) extension.clear();
  const std::string stem = HiddenStem(target.stem().string(), extension);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = (FolderOf(target) / (stem + UniquePart() + extension)).string();
    if (make(candidate)) return candidate;
    if (errno != EEXIST) break;
  }
  return "";
}

// An open file's name through /proc, for linkat; /proc may be missing (a container, a chroot).
bool ProcFdUsable() {
  static const bool usable = access("/proc/self/fd", X_OK) == 0;
  return usable;
}

// The unnamed file `fd` linked as `name`, the way `link` says; errno set when that fails.
bool LinkUnnamed(int fd, TemporaryFile::Link link, const char* name) {
  if (link == TemporaryFile::Link::kByDescriptor) {
    return linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
  }
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
}

// The unnamed file `fd` linked under a new hidden name beside `finalPath`, registered for
// removal at a signal from the moment it exists (`handle`): that name, or empty with errno set.
std::string LinkHidden(int fd, TemporaryFile::Link link, const std::string& finalPath,
                       int& handle) {
  return MakeHidden(finalPath, [&](const std::string& candidate) {
    TemporaryBeingMade being(candidate);
    if (!LinkUnnamed(fd, link, candidate.c_str())) return false;
    handle = being.Made();
    return true;
  });
}

}  // namespace

std::string FileError(const std::string& path, const std::string& what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

TemporaryFile::~TemporaryFile() { Remove(); }

TemporaryFile::Link TemporaryFile::HowToLinkUnnamed(const std::string& folder, Link first) {
  for (const Link link : {Link::kByDescriptor, Link::kThroughProc}) {
    if (link < first || (link == Link::kThroughProc && !ProcFdUsable())) continue;
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return Link::kNone;
    int handle = -1;
    const std::string linked =
        LinkHidden(fd, link, (std::filesystem::path(folder) / "link-test").string(), handle);
    close(fd);
    if (linked.empty()) continue;
    unlink(linked.c_str());
    ForgetTemporary(handle);
    return link;
  }
  return Link::kNone;
}

bool TemporaryFile::Create(const std::string& finalPath, std::string& error) {
  int fd = -1, handle = -1;
  const std::string made = MakeHidden(finalPath, [&](const std::string& candidate) {
    TemporaryBeingMade being(candidate);
    fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle = being.Made();
    return true;
  });
  if (made.empty()) {
    error = FileError(finalPath, "cannot create");
    return false;
  }
  fd_ = fd;
  path_ = made;
  cleanupHandle_ = handle;
  return true;
}

bool TemporaryFile::CreateUnnamed(const std::string& finalPath, Link link, std::string& error) {
  if (link == Link::kByDescriptor || (link == Link::kThroughProc && ProcFdUsable())) {
    const std::string folder = FolderOf(finalPath).string();
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      unnamed_ = true;
      link_ = link;
      return true;
    }
    // Refused by the file system (EOPNOTSUPP, EISDIR, EINVAL) or the folder is not there:
    // a named temporary works or says why not.
  }
  return Create(finalPath, error);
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

bool TemporaryFile::LinkIfFree(const std::string& finalPath, bool& taken, std::string& error) {
  taken = false;
  if (LinkUnnamed(fd_, link_, finalPath.c_str())) return CloseNamed(finalPath, error);
  if (errno == EEXIST) {
    taken = true;
    return false;
  }
  error = FileError(finalPath, "cannot rename into place");
  Remove();
  return false;
}

// The unnamed file over `finalPath`, which exists: linked under a hidden name and renamed over
// it, so that the name never stands for a partial file or for none.
bool TemporaryFile::LinkOver(const std::string& finalPath, std::string& error) {
  int handle = -1;
  const std::string linked = LinkHidden(fd_, link_, finalPath, handle);
  bool named = false;
  if (!linked.empty()) {
    named = std::rename(linked.c_str(), finalPath.c_str()) == 0;
    if (!named) {
      const int saved = errno;
      unlink(linked.c_str());
      errno = saved;
    }
    ForgetTemporary(handle);
  }
  if (!named) {
    error = FileError(finalPath, "cannot rename into place");
    Remove();
    return false;
  }
  return CloseNamed(finalPath, error);
}

// Closes the file just named `finalPath`; should that fail, the name goes again.
bool TemporaryFile::CloseNamed(const std::string& finalPath, std::string& error) {
  unnamed_ = false;
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    error = FileError(finalPath, "cannot write");
    unlink(finalPath.c_str());
    return false;
  }
  return true;
}

bool TemporaryFile::RenameInto(const std::string& finalPath, std::string& error) {
  if (unnamed_) return LinkOver(finalPath, error);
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
  unnamed_ = false;
  if (!path_.empty()) unlink(path_.c_str());
  ForgetTemporary(cleanupHandle_);
  cleanupHandle_ = -1;
  path_.clear();
}

}  // namespace tools

#include "tools/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tools {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

// Every byte of `size` to `fd`, at `offset` or (offset < 0) where the file stands.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = offset < 0 ? write(fd, data, size) : pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

// How a temporary of the kind is linked under its name: kNone for a named one.
TemporaryFile::Link LinkOf(OutputFile::Temporary temporary) {
  switch (temporary) {
    case OutputFile::Temporary::kUnnamed: return TemporaryFile::Link::kByDescriptor;
    case OutputFile::Temporary::kUnnamedThroughProc: return TemporaryFile::Link::kThroughProc;
    case OutputFile::Temporary::kNamed: break;
  }
  return TemporaryFile::Link::kNone;
}

}  // namespace

OutputFile::~OutputFile() {
  if (placed_ && fd_ > STDERR_FILENO) close(fd_);
  // The temporary removes itself.
}

bool OutputFile::Fail(const std::string& what) {
  if (error_.empty()) {
    error_ = FileError(path_ == kStandardOutput ? "standard output" : path_, what);
  }
  return false;
}

OutputFile::Temporary OutputFile::TemporaryFor(const std::string& folder, Temporary wanted) {
  if (wanted == Temporary::kNamed) return wanted;
  switch (TemporaryFile::HowToLinkUnnamed(folder, LinkOf(wanted))) {
    case TemporaryFile::Link::kByDescriptor: return Temporary::kUnnamed;
    case TemporaryFile::Link::kThroughProc: return Temporary::kUnnamedThroughProc;
    case TemporaryFile::Link::kNone: break;
  }
  return Temporary::kNamed;
}

bool OutputFile::Open(const std::string& path, Temporary temporary) {
  path_ = path;
  if (path == kStandardOutput) {
    fd_ = STDOUT_FILENO;
    placed_ = true;
    return true;
  }
  const TemporaryFile::Link link = LinkOf(temporary);
  if (link != TemporaryFile::Link::kNone && temporary_.CreateUnnamed(path, link, error_)) {
    // What the name stands for is looked at only if it is taken, at Commit: a look-up of a
    // free name would wait on the folder's lock for another file's link.
    fd_ = temporary_.fd();
    return true;
  }
  struct stat node {};
  if (stat(path.c_str(), &node) == 0) {
    if (S_ISDIR(node.st_mode)) {
      errno = EISDIR;
      return Fail("cannot create");
    }
    if (!S_ISREG(node.st_mode)) return OpenInPlace();
  }
  if (!temporary_.Create(path, error_)) return false;
  fd_ = temporary_.fd();
  return true;
}

// A device or FIFO as it is: no O_CREAT, no O_TRUNC. Checked again once open, in case the
// node was replaced by a regular file since it was looked at.
bool OutputFile::OpenInPlace() {
  fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return Fail("cannot open");
  placed_ = true;
  struct stat node {};
  if (fstat(fd_, &node) != 0 || S_ISREG(node.st_mode)) {
    errno = EEXIST;
    return Fail("changed while it was opened");
  }
  return true;
}

bool OutputFile::Flush() {
  if (pending_.empty()) return true;
  const bool written = WriteAll(fd_, pending_.data(), pending_.size(), -1);
  pending_.clear();
  return written || Fail("cannot write");
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || !ok()) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (pending_.empty() && size >= kFlushBytes) {
    return WriteAll(fd_, bytes, size, -1) || Fail("cannot write");
  }
  pending_.insert(pending_.end(), bytes, bytes + size);
  return pending_.size() < kFlushBytes || Flush();
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || !ok() || placed_) return false;
  if (!Flush()) return false;
  return WriteAll(fd_, static_cast<const std::uint8_t*>(data), size, static_cast<off_t>(offset)) ||
         Fail("cannot write");
}

bool OutputFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  if (fd_ < 0 || !ok() || placed_) return false;
  if (!Flush()) return false;
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail("cannot read back");
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0 || !ok()) return false;
  if (!Flush()) return false;
  if (placed_) {
    const int fd = fd_;
    fd_ = -1;
    return fd <= STDERR_FILENO || close(fd) == 0 || Fail("cannot write");
  }
  fd_ = -1;
  if (temporary_.unnamed()) {
    bool taken = false;
    if (temporary_.LinkIfFree(path_, taken, error_) || !taken) return ok();
    struct stat node {};
    if (stat(path_.c_str(), &node) == 0 && !S_ISREG(node.st_mode)) return CommitOverNode(node);
  }
  return temporary_.RenameInto(path_, error_);
}

// The name of an unnamed temporary turned out to be taken by what is not a regular file: a
// folder is refused as Open refuses it, and a device or FIFO gets the bytes in place.
bool OutputFile::CommitOverNode(const struct stat& node) {
  const int temporary = temporary_.fd();
  if (S_ISDIR(node.st_mode)) {
    temporary_.Remove();
    errno = EISDIR;
    return Fail("cannot create");
  }
  if (!OpenInPlace()) {
    temporary_.Remove();
    return false;
  }
  std::uint8_t buffer[kFlushBytes];
  bool copied = true;
  for (off_t at = 0; copied;) {
    const ssize_t n = pread(temporary, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    copied = n > 0 && WriteAll(fd_, buffer, static_cast<std::size_t>(n), -1);
    at += n;
  }
  temporary_.Remove();
  const int fd = fd_;
  fd_ = -1;
  const bool closed = close(fd) == 0;
  return (copied && closed) || Fail("cannot write");
}

std::string OutputIdentity(const std::string& path) {
  struct stat node {};
  const bool exists =
      path == kStandardOutput ? fstat(STDOUT_FILENO, &node) == 0 : stat(path.c_str(), &node) == 0;
  if (exists) {
    struct stat null {};
    if (stat("/dev/null", &null) == 0 && node.st_dev == null.st_dev && node.st_ino == null.st_ino) {
      return "";
    }
    return "node " + std::to_string(node.st_dev) + ":" + std::to_string(node.st_ino);
  }
  std::error_code code;
  const auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), code);
  return "path " + (code ? path : resolved.string());
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
  OutputFile file;
  if (file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  error = file.error();
  return false;
}

}  // namespace tools

// An output file of a program, written so that nothing half-written is ever left under its
// name: a regular file (or a name not yet taken) is written as a TemporaryFile beside it and
// given its name by Commit. What is not a regular file (a character device such as a terminal
// or /dev/null, a FIFO, standard output given as "-") is written in place, as it is: such a
// node is never replaced by a file, and what went out cannot be taken back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/temporary_file.h"

struct stat;

namespace tools {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // a file not committed is removed (a node written in place stays)
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // How the temporary of a regular file is made: under a hidden name beside it (seen in the
  // folder while it is written), or unnamed where the file system allows (nothing seen before
  // Commit, one directory operation fewer: for many small files), linked by its descriptor or
  // through /proc, in a folder where that way works (TemporaryFor).
  enum class Temporary { kNamed, kUnnamed, kUnnamedThroughProc };
  // The kind `wanted` where it works for files in `folder`, else the next one that does:
  // kUnnamed, kUnnamedThroughProc, kNamed in that order. Tries it once in the folder.
  static Temporary TemporaryFor(const std::string& folder, Temporary wanted = Temporary::kUnnamed);

  // False with the reason in error() when the file cannot be created or opened.
  bool Open(const std::string& path, Temporary temporary = Temporary::kNamed);
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool Flush();   // hand what is written to the system now
  bool Commit();  // write out, close and (for a temporary) rename into place

  // A temporary file can be read and patched at any offset; a node written in place only
  // written from start to end.
  bool inPlace() const { return placed_; }
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size);

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

 private:
  bool Fail(const std::string& what);
  bool OpenInPlace();
  bool CommitOverNode(const struct stat& node);

  std::string path_, error_;
  TemporaryFile temporary_;
  int fd_ = -1;                        // the temporary's, or the node's written in place
  bool placed_ = false;                // written in place
  std::vector<std::uint8_t> pending_;  // written, not yet handed to the system
};

// "-" is standard output; shown as such in messages.
inline constexpr std::string_view kStandardOutput = "-";

// What `path` names, so that two names of one file compare equal: the device and inode of a
// file that exists (standard output's for "-"), else the absolute path with its links and
// dot folders resolved. Empty for the null device, which any number of outputs may share.
std::string OutputIdentity(const std::string& path);

// Write a whole file through an OutputFile. False with the reason in `error`.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error);

}  // namespace tools

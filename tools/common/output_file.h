// A file written under a temporary name beside its final one and renamed into place only when
// it is complete, so nothing half-written is ever left under the final name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // removes the temporary file unless Commit() succeeded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False with the reason in error() when the file cannot be created.
  bool Open(const std::string& path);
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool WriteAt(long offset, const void* data, std::size_t size);
  bool Commit();  // flush, close and rename into place

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

 private:
  bool Fail(const std::string& what);

  std::FILE* file_ = nullptr;
  std::string path_, temporary_, error_;
};

// Write a whole file through an OutputFile. False with the reason in `error`.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error);

}  // namespace tools

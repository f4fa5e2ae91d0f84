#include "tools/common/output_file.h"

#include <cerrno>
#include <cstring>

namespace tools {

OutputFile::~OutputFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
    std::remove(temporary_.c_str());
  }
}

bool OutputFile::Fail(const std::string& what) {
  if (error_.empty()) error_ = path_ + ": " + what + ": " + std::strerror(errno);
  return false;
}

bool OutputFile::Open(const std::string& path) {
  path_ = path;
  temporary_ = path + ".partial";
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) return Fail("cannot create");
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (file_ == nullptr || !ok()) return false;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) return Fail("cannot write");
  return true;
}

bool OutputFile::WriteAt(long offset, const void* data, std::size_t size) {
  if (file_ == nullptr || !ok()) return false;
  const long end = std::ftell(file_);
  if (std::fseek(file_, offset, SEEK_SET) != 0) return Fail("cannot seek");
  if (!Write(data, size)) return false;
  if (std::fseek(file_, end, SEEK_SET) != 0) return Fail("cannot seek");
  return true;
}

bool OutputFile::Commit() {
  if (file_ == nullptr || !ok()) return false;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) {
    std::remove(temporary_.c_str());
    return Fail("cannot write");
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    std::remove(temporary_.c_str());
    return Fail("cannot rename into place");
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
  OutputFile file;
  if (file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  error = file.error();
  return false;
}

}  // namespace tools

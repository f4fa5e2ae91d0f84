// A 16-bit stereo PCM WAV file, streamed; the header's sizes and rate are filled in at Close.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/output_file.h"

namespace tools {

class WavFile {
 public:
  bool Open(const std::string& path);
  bool Append(const std::int16_t* samples, std::size_t frames);
  bool Close(std::uint32_t sampleRate);  // patch the header and rename into place
  const std::string& error() const { return file_.error(); }

 private:
  OutputFile file_;
  std::uint64_t frames_ = 0;
};

}  // namespace tools

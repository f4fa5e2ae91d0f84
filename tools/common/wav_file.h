// A 16-bit stereo PCM WAV file, streamed; the header's sizes and rate are filled in at Close.
//
// Up to 4 GiB of sound (about 9.6 hours at 30,870 Hz) it is a plain RIFF WAVE file with the
// common 44-byte header. Past that a RIFF size no longer fits its 32 bits, and the file
// becomes RF64 (the 64-bit form of WAV that ffmpeg, sox and libsndfile read): the header
// grows a "ds64" chunk with the 64-bit sizes, the 32-bit ones hold 0xFFFFFFFF, and the
// samples move 36 bytes down, once, at Close.
//
// A file written in place (a pipe, a FIFO, a device, standard output) cannot be patched
// afterwards: there the samples are kept in memory and the whole file goes out at Close, the
// same bytes a regular file gets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/output_file.h"

namespace tools {

// The largest data chunk a plain WAV holds: its RIFF size, 36 + data, must fit 32 bits.
inline constexpr std::uint64_t kLargestPlainWavData = 0xFFFFFFFFull - 36;

// The header of a file of `frames` stereo frames at `rate` Hz: 44 bytes for a plain WAV, 80
// for RF64 (data larger than `largestPlain` bytes). Empty when the rate's byte rate does not
// fit its 32-bit field.
std::vector<std::uint8_t> WavHeader(std::uint32_t rate, std::uint64_t frames,
                                    std::uint64_t largestPlain = kLargestPlainWavData);

class WavFile {
 public:
  // `largestPlain` is where RF64 begins; tests lower it to see the change on a small file.
  explicit WavFile(std::uint64_t largestPlain = kLargestPlainWavData)
      : largestPlain_(largestPlain) {}

  bool Open(const std::string& path);
  bool Append(const std::int16_t* samples, std::size_t frames);
  bool Close(std::uint32_t sampleRate);  // the header in place, then the file into place
  const std::string& error() const { return error_.empty() ? file_.error() : error_; }

 private:
  bool MoveSamplesDown(std::uint64_t by);

  std::uint64_t largestPlain_;
  OutputFile file_;
  std::uint64_t frames_ = 0;
  std::vector<std::uint8_t> held_;  // the samples of a file written in place
  std::string error_;
};

}  // namespace tools

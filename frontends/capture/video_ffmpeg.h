// An installed ffmpeg as a child process that encodes the video: raw RGB frames on its
// standard input, raw 16-bit stereo sound on its file descriptor 3.
//
// The output's container follows the file name. MP4 (also .m4v, .mov) gets H.264 in yuv420p
// and AAC, which plays everywhere and keeps the exact frame rate; Matroska gets H.264 in
// yuv420p and FLAC (lossless, at the card's own rate); WebM gets VP9 in yuv420p and ffmpeg's
// audio codec for it; any other name gets ffmpeg's own choice for that container. The display
// aspect is flagged 4:3 whatever the frame size.
//
// The program is started without a shell, with the path as one argument behind the "file:"
// protocol, so no file name can become an option or a command.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct FfmpegJob {
  std::string outputPath;  // what ffmpeg writes (a temporary name; its extension matters)
  int width = 0, height = 0;
  int sampleRate = 0;
  // The video's frame rate, frames per second as a fraction.
  std::int64_t rateNumerator = 0, rateDenominator = 1;
};

// The full path of `ffmpeg` on PATH, or empty.
std::string FindFfmpeg();

// The arguments after the program name.
std::vector<std::string> FfmpegArguments(const FfmpegJob& job);

class FfmpegProcess {
 public:
  FfmpegProcess() = default;
  ~FfmpegProcess();  // closes the pipes and waits for the process
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  // False with the reason in `error`.
  bool Start(const std::string& program, const FfmpegJob& job, std::string& error);
  bool WriteVideo(const void* data, std::size_t size, std::string& error);
  bool WriteAudio(const void* data, std::size_t size, std::string& error);
  // Closes both pipes and waits; false (with the reason) unless ffmpeg ended with status 0.
  bool Finish(std::string& error);

 private:
  bool WriteAll(int fd, const void* data, std::size_t size, std::string& error);

  pid_t pid_ = -1;
  int video_ = -1, audio_ = -1;
};

}  // namespace tools

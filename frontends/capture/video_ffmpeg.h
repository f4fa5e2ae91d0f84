// An installed ffmpeg as a child process that encodes the video: the pictures as a stream of
// BMP images on its standard input, raw 16-bit stereo sound on its file descriptor 3,
// its messages on a pipe of ours.
//
// The output's container follows the file name. MP4 (also .m4v, .mov) gets H.264 in yuv420p
// and AAC at 48 kHz, which plays everywhere and keeps the exact frame rate; Matroska gets
// H.264 in yuv420p and FLAC (lossless, at the card's own rate); WebM gets VP9 in yuv420p and
// ffmpeg's audio codec for it (Opus) at 48 kHz. These three are converted with the BT.601
// matrix into the limited range and tagged so, with the primaries and the transfer of sRGB,
// which is what the pictures' colours are. Any other name gets ffmpeg's own choice of codecs
// for that container, untagged, with the sound at 48 kHz, the rate every container takes. Every
// picture is enlarged to the video size by nearest neighbour; the display aspect is flagged
// 4:3 whatever the frame size. Muxers and encoders leave out what would differ between two
// runs (random identifiers, version strings).
//
// The program is started without a shell, with the path as one argument behind the "file:"
// protocol, so no file name can become an option or a command.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frontends {

struct FfmpegJob {
  std::string outputPath;  // what ffmpeg writes (a temporary name; its extension matters)
  int width = 0, height = 0;
  int sampleRate = 0;  // of the sound on the pipe
  // The video's frame rate, frames per second as a fraction.
  std::int64_t rateNumerator = 0, rateDenominator = 1;
};

// The full path of `ffmpeg` on PATH, or empty.
std::string FindFfmpeg();

// The arguments after the program name.
std::vector<std::string> FfmpegArguments(const FfmpegJob& job);

// The running ffmpeg: its pipes, its messages and its end.
class FfmpegProcess {
 public:
  FfmpegProcess() = default;
  ~FfmpegProcess();  // closes the pipes, ends a running ffmpeg and waits for it
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  // False with the reason in `error`.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             std::string& error);
  // The write ends of the pictures' and the sound's pipes (non-blocking); the caller takes
  // them over and closes them.
  int TakeVideoPipe();
  int TakeAudioPipe();

  // True once ffmpeg has ended (without waiting for it).
  bool Ended();
  // Waits up to `seconds` for ffmpeg to end; true when it has.
  bool WaitForEnd(double seconds);
  // Ends it at once (SIGKILL) and waits.
  void Kill();
  // After the end: whether it succeeded, else why not: its last error line, or its status.
  bool Succeeded() const;
  std::string Failure();
  // Every line it printed, once it has ended.
  std::vector<std::string> Messages();

 private:
  void ReadMessages(int fd);
  void Reap(int status);

  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  int video_ = -1, audio_ = -1;
  std::thread reader_;
  std::atomic<bool> stopReading_{false};
  std::mutex mutex_;
  std::deque<std::string> lines_;  // its last lines
  bool finishedReading_ = false;   // the messages pipe has closed
};

}  // namespace frontends

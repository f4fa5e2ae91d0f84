#include "frontends/capture/video_ffmpeg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/common/signal_cleanup.h"
namespace tools {
namespace {

std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::vector<std::string> CodecArguments(const std::string& extension) {
  // clang-format off
  if (extension == ".mp4" || extension == ".m4v" || extension == ".mov") {
    return {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"};
  }
  if (extension == ".mkv") {
    return {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-pix_fmt", "yuv420p",
            "-c:a", "flac"};
  }
  // clang-format on
  if (extension == ".webm") return {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p"};
  return {};
}

// In the child: the pipes' read ends become descriptors 0 and 3, then ffmpeg runs.
[[noreturn]] void RunChild(const std::string& program, const std::vector<std::string>& arguments,
                           int videoRead, int audioRead) {
  const int video = fcntl(videoRead, F_DUPFD, 10);
  const int audio = fcntl(audioRead, F_DUPFD, 10);
  if (video < 0 || audio < 0 || dup2(video, 0) < 0 || dup2(audio, 3) < 0) _exit(127);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

std::string FindFfmpeg() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/ffmpeg";
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::vector<std::string> FfmpegArguments(const FfmpegJob& job) {
  const std::string size = std::to_string(job.width) + "x" + std::to_string(job.height);
  const std::string rate =
      std::to_string(job.rateNumerator) + "/" + std::to_string(job.rateDenominator);
  // Raw inputs need no probing (their layout is given), and a probe that waited for more of
  // one pipe than has been written would stall the writer on the other.
  // clang-format off
  std::vector<std::string> arguments = {
      "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
      "-probesize", "32", "-analyzeduration", "0",
      "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", size, "-framerate", rate,
      "-i", "pipe:0",
      "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64",
      "-f", "s16le", "-ar", std::to_string(job.sampleRate), "-ac", "2",
      "-i", "pipe:3",
      "-map", "0:v:0", "-map", "1:a:0", "-aspect", "4:3"};
  // clang-format on
  for (std::string& argument : CodecArguments(Extension(job.outputPath))) {
    arguments.push_back(std::move(argument));
  }
  arguments.push_back("file:" + job.outputPath);
  return arguments;
}

FfmpegProcess::~FfmpegProcess() {
  std::string ignored;
  Finish(ignored);
}

bool FfmpegProcess::Start(const std::string& program, const FfmpegJob& job, std::string& error) {
  int video[2], audio[2];
  if (pipe2(video, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(audio, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(video[0]);
    close(video[1]);
    return false;
  }
  // A write to an ffmpeg that has stopped must fail with EPIPE, not end this program.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments = FfmpegArguments(job);
  pid_ = fork();
  if (pid_ == 0) RunChild(program, arguments, video[0], audio[0]);
  if (pid_ > 0) RegisterChild(pid_);  // killed before its output is removed, at a signal
  close(video[0]);
  close(audio[0]);
  video_ = video[1];
  audio_ = audio[1];
  if (pid_ < 0) {
    error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
    std::string ignored;
    Finish(ignored);
    return false;
  }
  return true;
}

bool FfmpegProcess::WriteAll(int fd, const void* data, std::size_t size, std::string& error) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("ffmpeg stopped taking the video: ") + std::strerror(errno);
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool FfmpegProcess::WriteVideo(const void* data, std::size_t size, std::string& error) {
  return WriteAll(video_, data, size, error);
}

bool FfmpegProcess::WriteAudio(const void* data, std::size_t size, std::string& error) {
  return WriteAll(audio_, data, size, error);
}

bool FfmpegProcess::Finish(std::string& error) {
  for (int* fd : {&video_, &audio_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (pid_ <= 0) {  // never started
    pid_ = -1;
    return true;
  }
  ForgetChild(pid_);  // its input is closed: it finishes, into a file it already has open
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    error = "ffmpeg could not be run";
  } else if (WIFEXITED(status)) {
    error = "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  } else {
    error = "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return false;
}

}  // namespace tools

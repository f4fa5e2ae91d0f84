#include "frontends/capture/video_ffmpeg.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "tools/common/signal_cleanup.h"

namespace frontends {
namespace {

constexpr std::size_t kKeptLines = 16;
constexpr int kPipeBytes = 1 << 20;  // the most an unprivileged process may ask for on Linux

std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// How a container is written: its codecs, and whether the pictures are converted to
// tagged yuv420p here.
struct Container {
  std::vector<std::string> codecs;
  bool tagged = false;
};

Container ContainerFor(const std::string& extension) {
  // x264 tuned for animation (flat areas, hard edges) at a fast preset: over the whole show
  // the decoded frames come within 0.1 dB (PSNR against their pictures) of those of preset
  // "fast" at quality 18, the file 5 % larger, for two fifths of the work.
  const std::vector<std::string> h264 = {"-c:v",  "libx264",   "-preset", "superfast",
                                         "-tune", "animation", "-crf",    "22"};
  const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  if (extension == ".mp4" || extension == ".m4v" || extension == ".mov") {
    return {join(h264, {"-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-movflags", "+faststart"}),
            true};
  }
  if (extension == ".mkv") return {join(h264, {"-c:a", "flac"}), true};
  if (extension == ".webm") {
    // Constant quality (the encoder's default is a fixed low bit rate), and a speed setting
    // that leaves the whole show at a few times its length rather than hours.
    return {{"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-deadline", "good", "-cpu-used", "4",
             "-row-mt", "1", "-ar", "48000"},
            true};
  }
  return {{"-ar", "48000"}, false};
}

// The pictures enlarged by whole numbers (each picture's own), then for a tagged container
// converted to BT.601 in the limited range with the colour difference averaged over each 2×2
// (straight nearest-neighbour to 4:2:0 would take it from one pixel of the four).
std::string PictureFilter(const FfmpegJob& job, bool tagged) {
  const std::string scale =
      "scale=" + std::to_string(job.width) + ":" + std::to_string(job.height) + ":flags=neighbor";
  if (!tagged) return scale;
  return scale +
         ":out_color_matrix=bt601:out_range=tv,format=yuv444p,scale=flags=area,"
         "format=yuv420p";
}

// In the child: the pipes become descriptors 0 (pictures), 3 (sound) and 2 (messages), then
// ffmpeg runs. Only async-signal-safe calls here: the parent has threads.
[[noreturn]] void RunChild(const char* program, char* const* argv, int videoRead, int audioRead,
                           int messagesWrite, pid_t parent) {
#ifdef __linux__
  // ffmpeg ends with this program, whatever ends it.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
#else
  (void)parent;
#endif
  setpgid(0, 0);  // a Ctrl+C at the terminal goes to this program, which ends ffmpeg
  const int video = fcntl(videoRead, F_DUPFD, 10);
  const int audio = fcntl(audioRead, F_DUPFD, 10);
  const int messages = fcntl(messagesWrite, F_DUPFD, 10);
  const int null = open("/dev/null", O_WRONLY);
  if (video < 0 || audio < 0 || messages < 0 || null < 0 || dup2(video, 0) < 0 ||
      dup2(null, 1) < 0 || dup2(messages, 2) < 0 || dup2(audio, 3) < 0) {
    _exit(127);
  }
  signal(SIGPIPE, SIG_DFL);
  execv(program, argv);
  _exit(127);
}

bool MakePipe(int fds[2], std::string& error) {
  if (pipe2(fds, O_CLOEXEC) == 0) return true;
  error = std::string("cannot make a pipe: ") + std::strerror(errno);
  return false;
}

void CloseAll(std::initializer_list<int*> fds) {
  for (int* fd : fds) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// A pipe's write end as this side keeps it: non-blocking, with a large buffer where the
// system allows one.
void PrepareWriteEnd(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef F_SETPIPE_SZ
  fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
#endif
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
  const std::string rate =
      std::to_string(job.rateNumerator) + "/" + std::to_string(job.rateDenominator);
  const Container container = ContainerFor(Extension(job.outputPath));
  // The inputs need no probing (their layout is given), and a probe that waited for more of
  // one pipe than has been written would hold up the other.
  // clang-format off
  std::vector<std::string> arguments = {
      "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-y",
      "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64",
      "-f", "image2pipe", "-c:v", "bmp", "-framerate", rate, "-i", "pipe:0",
      "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64",
      "-f", "s16le", "-ar", std::to_string(job.sampleRate), "-ac", "2", "-i", "pipe:3",
      "-map", "0:v:0", "-map", "1:a:0", "-vf", PictureFilter(job, container.tagged),
      "-aspect", "4:3", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact"};
  if (container.tagged) {
    for (const char* tag : {"-colorspace", "smpte170m", "-color_primaries", "bt709",
                            "-color_trc", "iec61966-2-1", "-color_range", "tv"}) {
      arguments.emplace_back(tag);
    }
  }
  // clang-format on
  arguments.insert(arguments.end(), container.codecs.begin(), container.codecs.end());
  arguments.push_back("file:" + job.outputPath);
  return arguments;
}

FfmpegProcess::~FfmpegProcess() {
  CloseAll({&video_, &audio_});
  if (pid_ > 0 && !Ended()) Kill();
  stopReading_ = true;
  if (reader_.joinable()) reader_.join();
}

bool FfmpegProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          std::string& error) {
  int video[2] = {-1, -1}, audio[2] = {-1, -1}, messages[2] = {-1, -1};
  if (!MakePipe(video, error) || !MakePipe(audio, error) || !MakePipe(messages, error)) {
    CloseAll({&video[0], &video[1], &audio[0], &audio[1], &messages[0], &messages[1]});
    return false;
  }
  // A write to an ffmpeg that has stopped must fail with EPIPE, not end this program.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) RunChild(program.c_str(), argv.data(), video[0], audio[0], messages[1], parent);
  const int forkError = errno;
  if (pid_ > 0) tools::RegisterChild(pid_);  // killed before its output is removed, at a signal
  CloseAll({&video[0], &audio[0], &messages[1]});
  if (pid_ < 0) {
    CloseAll({&video[1], &audio[1], &messages[0]});
    error = std::string("cannot start ffmpeg: ") + std::strerror(forkError);
    return false;
  }
  video_ = video[1];
  audio_ = audio[1];
  PrepareWriteEnd(video_);
  PrepareWriteEnd(audio_);
  reader_ = std::thread([this, fd = messages[0]] { ReadMessages(fd); });
  return true;
}

int FfmpegProcess::TakeVideoPipe() { return std::exchange(video_, -1); }
int FfmpegProcess::TakeAudioPipe() { return std::exchange(audio_, -1); }

// Keeps the last lines ffmpeg printed; a line may end in a line feed or a carriage return.
void FfmpegProcess::ReadMessages(int fd) {
  std::string pending;
  char buffer[4096];
  while (!stopReading_) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, 50);
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n' && buffer[i] != '\r') {
        pending.push_back(buffer[i]);
        continue;
      }
      if (!pending.empty()) lines_.push_back(std::move(pending));
      pending.clear();
      if (lines_.size() > kKeptLines) lines_.pop_front();
    }
  }
  close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pending.empty()) lines_.push_back(std::move(pending));
  if (lines_.size() > kKeptLines) lines_.pop_front();
  finishedReading_ = true;
}

void FfmpegProcess::Reap(int status) {
  tools::ForgetChild(pid_);
  ended_ = true;
  status_ = status;
}

bool FfmpegProcess::Ended() {
  if (pid_ <= 0 || ended_) return true;
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == pid_) Reap(status);
  return ended_;
}

bool FfmpegProcess::WaitForEnd(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!Ended()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void FfmpegProcess::Kill() {
  if (Ended()) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  Reap(status);
}

bool FfmpegProcess::Succeeded() const {
  return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

std::vector<std::string> FfmpegProcess::Messages() {
  // Its messages pipe closes with its end; a child of its own that holds it open is not
  // waited for.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < until) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (finishedReading_) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::string FfmpegProcess::Failure() {
  const std::vector<std::string> lines = Messages();
  if (!lines.empty()) {
    // "Error initializing output stream 0:1 -- " gives its reason on the lines before.
    std::string last = lines.back();
    while (!last.empty() && (last.back() == ' ' || last.back() == '-')) last.pop_back();
    return "ffmpeg: " + last;
  }
  if (WIFEXITED(status_) && WEXITSTATUS(status_) == 127) return "ffmpeg could not be run";
  if (WIFEXITED(status_) && WEXITSTATUS(status_) == 0) {
    return "ffmpeg ended before the video was complete";
  }
  if (WIFEXITED(status_)) {
    return "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status_)) + ")";
  }
  return "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status_)) + " (" +
         strsignal(WTERMSIG(status_)) + ")";
}

}  // namespace frontends

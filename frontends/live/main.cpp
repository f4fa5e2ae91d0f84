// trefoil: the intro in a window with sound, on the emulated PC.
//
// Takes only --help and --version. Logs to standard error which video and audio drivers
// SDL chose and, at the end, how the run went. Closing the window or an interrupt ends it at
// once. When started from a terminal, the closing page is printed there at the end, as the DOS
// console kept it.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "frontends/common/command_line.h"
#include "frontends/live/audio_output.h"
#include "frontends/live/live_frontend.h"
#include "frontends/live/screen.h"
#include "platform/machine.h"
#include "platform/vga.h"
#include "show/program.h"
#include "tools/common/frame_image.h"

namespace {

constexpr std::string_view kProgram = "trefoil";

constexpr const char* kUsage =
    "usage: trefoil [options]\n"
    "Plays the intro in a window with its sound, on the emulated PC.\n"
    "  -h, --help     this text\n"
    "  --version      the program's version\n"
    "Exit status: 0 when the show ended or the window was closed, 1 when no window could be\n"
    "opened, 2 for a bad option, 128 + the signal's number after an interrupt (130) or a\n"
    "termination (143).\n";

constexpr frontends::OptionSpec kOptions[] = {{"help", false, false, 'h'}, {"version"}};

// The signal that ends the run (SIGINT, SIGTERM, SIGHUP), 0 while none has come.
volatile std::sig_atomic_t gInterrupted = 0;

void OnSignal(int signal) { gInterrupted = signal; }

// SDL falls back to an invisible offscreen window when there is no display; that is no
// display unless it was asked for by name. Without an X or Wayland display only the console's
// own graphics (KMS/DRM) are tried, so the other drivers' probes stay quiet.
bool OpenVideo(std::string& reason) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && (driver == "offscreen" || driver == "dummy")) {
    reason = "SDL found only its " + driver + " video driver";
    return false;
  }
  return true;
}

void LogDrivers(const tools::Screen& screen, const tools::AudioOutput* audio,
                const std::string& audioReason) {
  std::fprintf(stderr, "trefoil: video driver %s (renderer %s, window %dx%d); ",
               SDL_GetCurrentVideoDriver(), screen.rendererName().c_str(), screen.windowWidth(),
               screen.windowHeight());
  if (audio != nullptr) {
    std::fprintf(stderr, "audio driver %s (%d Hz, buffers of %d frames)\n", audio->driver().c_str(),
                 audio->rate(), audio->bufferFrames());
  } else {
    std::fprintf(stderr, "no audio device (%s): the show runs silent\n", audioReason.c_str());
  }
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void LogSummary(const tools::LiveSummary& s, double cpuSeconds) {
  std::fprintf(stderr,
               "trefoil: %.2f s of emulated time in %.2f s; %lld frames shown, %lld dropped; "
               "%llu audio underruns%s; pictures up %.1f ms after their sound on average, "
               "%.1f ms at most, %lld later than one frame; CPU %.1f%% of one core\n",
               s.emulatedSeconds, s.wallSeconds, static_cast<long long>(s.shown),
               static_cast<long long>(s.dropped), static_cast<unsigned long long>(s.underruns),
               s.silent ? " (silent)" : "", s.offsetMeanMs, s.offsetMaxMs,
               static_cast<long long>(s.late),
               s.wallSeconds > 0 ? 100.0 * cpuSeconds / s.wallSeconds : 0.0);
}

// The text screen as it stands, up to its last row with text, each row without its trailing
// blanks.
void PrintTextScreen(platform::Machine& machine) {
  const std::uint8_t* cells = machine.TextMemory();
  std::string page, pendingRows;
  for (int row = 0; row < platform::kTextRows; ++row) {
    std::string line, blanks;
    for (int column = 0; column < platform::kTextColumns; ++column) {
      const std::uint8_t c = cells[(row * platform::kTextColumns + column) * 2];
      if (c == 0x00 || c == 0x20 || c == 0xFF) {
        blanks += ' ';
        continue;
      }
      line += blanks + tools::Cp437ToUtf8(c);
      blanks.clear();
    }
    pendingRows += line + '\n';
    if (!line.empty()) {
      page += pendingRows;
      pendingRows.clear();
    }
  }
  std::fputs(page.c_str(), stdout);
  std::fflush(stdout);
}

int RunLive() {
  std::string reason;
  if (!OpenVideo(reason)) {
    std::fprintf(stderr,
                 "trefoil: no display to open a window on (%s); render the show to a file "
                 "instead: trefoil-capture --video trefoil.mp4\n",
                 reason.c_str());
    return 1;
  }
  tools::Screen screen;
  if (!screen.Open(reason)) {
    std::fprintf(stderr, "trefoil: cannot open the window: %s\n", reason.c_str());
    return 1;
  }
  tools::AudioOutput audio;
  std::string audioReason;
  const bool sound = audio.Open(audioReason);
  LogDrivers(screen, sound ? &audio : nullptr, audioReason);

  platform::Machine machine;
  tools::LiveFrontend frontend(machine, screen, sound ? &audio : nullptr, gInterrupted);
  frontend.SetVerbose(std::getenv("TREFOIL_VERBOSE") != nullptr);
  machine.SetFrontend(&frontend);
  const int code = machine.Run(show::RunIntro);
  const bool ended = machine.Ended() && !frontend.closed();
  if (ended) frontend.Drain(machine.Now());
  machine.SetFrontend(nullptr);
  LogSummary(frontend.Summary(), CpuSeconds());
  audio.Close();
  screen.Close();

  if (ended && !frontend.closed() && isatty(STDOUT_FILENO) &&
      machine.vga().Mode() == platform::kTextMode) {
    PrintTextScreen(machine);
  }
  if (gInterrupted != 0) return 128 + gInterrupted;
  return ended ? code : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const frontends::CommandLine line = frontends::ParseCommandLine(
      kOptions, std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (!line.error.empty()) frontends::ExitBadCommandLine(kProgram, line.error, kUsage);
  if (!line.operands.empty()) {
    frontends::ExitBadCommandLine(kProgram, "unexpected argument '" + line.operands[0] + "'",
                                  kUsage);
  }
  frontends::ExitOnHelpOrVersion(line, kProgram, kUsage);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the program was started with ignored (nohup, a background job) stays so.
    if (std::signal(signal, OnSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "trefoil: SDL: %s\n", SDL_GetError());
    return 1;
  }
  int code = 1;
  try {
    code = RunLive();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trefoil: %s\n", error.what());
  }
  SDL_Quit();
  return code;
}

// trefoil: the intro in a window with sound, on the emulated PC.
//
// Logs to standard error which video and audio drivers SDL chose and, at the end, how the run
// went. Closing the window or an interrupt ends it at once. When started from a terminal, the
// closing page is printed there at the end, as the DOS console kept it. The options are in
// live_options.cpp.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/vga.h"
#include "show/program.h"
#include "tools/common/frame_image.h"
#include "frontends/common/command_line.h"
#include "frontends/live/audio_output.h"
#include "frontends/live/live_frontend.h"
#include "frontends/live/live_options.h"
#include "frontends/live/program_path.h"
#include "frontends/live/screen.h"
#include "frontends/live/screenshot.h"

namespace {

constexpr std::string_view kProgram = "trefoil";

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

void LogDrivers(const frontends::Screen& screen, const frontends::AudioOutput* audio,
                const std::string& audioReason) {
  std::fprintf(stderr, "trefoil: video driver %s (renderer %s, window %dx%d); ",
               SDL_GetCurrentVideoDriver(), screen.rendererName().c_str(), screen.windowWidth(),
               screen.windowHeight());
  if (audio != nullptr) {
    std::fprintf(stderr, "audio driver %s (%d Hz, buffers of %d frames)\n", audio->driver().c_str(),
                 audio->rate(), audio->bufferFrames());
  } else {
    std::fprintf(stderr, "%s: the show runs silent\n", audioReason.c_str());
  }
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void LogSummary(const frontends::LiveSummary& s, double cpuSeconds) {
  std::fprintf(stderr,
               "trefoil: %.2f s of emulated time in %.2f s; %lld frames shown, %lld dropped; "
               "%llu audio underruns%s; pictures up %.1f ms after their sound on average, "
               "%.1f ms at most, %lld later than one frame; longest work between two retraces "
               "%.1f ms emulating, %.1f ms in the frontend; CPU %.1f%% of one core\n",
               s.emulatedSeconds, s.wallSeconds, static_cast<long long>(s.shown),
               static_cast<long long>(s.dropped), static_cast<unsigned long long>(s.underruns),
               s.silent ? " (silent)" : "", s.offsetMeanMs, s.offsetMaxMs,
               static_cast<long long>(s.late), s.emulationMaxMs, s.frontendMaxMs,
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

int ListAudioDevices() {
  std::vector<std::string> names;
  std::string reason;
  if (!frontends::AudioOutput::DeviceNames(names, reason)) {
    std::fprintf(stderr, "trefoil: no audio driver: %s\n", reason.c_str());
    return 1;
  }
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  if (names.empty()) std::fprintf(stderr, "trefoil: the audio driver names no devices\n");
  return 0;
}

// Opens the sound as asked: the default device (silent when there is none), the named one
// (which must open), or none. False when the named device cannot be opened.
bool OpenSound(const frontends::LiveOptions& options, frontends::AudioOutput& audio, bool& sound,
               std::string& reason) {
  sound = false;
  if (options.noSound) {
    reason = "no sound asked for (--no-sound)";
    return true;
  }
  sound = audio.Open(options.audioDevice, reason);
  if (!sound && !options.audioDevice.empty()) {
    std::fprintf(stderr,
                 "trefoil: cannot open the audio device '%s': %s (%s --list-audio-devices "
                 "names them)\n",
                 options.audioDevice.c_str(), reason.c_str(), frontends::LiveCommand().c_str());
    return false;
  }
  if (!sound) reason = "no audio device (" + reason + ")";
  return true;
}

// Runs the machine from power-on until the program ends, the window closes or the user goes to
// another scene, and again for each jump and, with --loop, after each end. `last`: the last
// run's machine, when its program ended.
int PlayShow(const frontends::LiveOptions& options, frontends::LiveFrontend& frontend,
             std::unique_ptr<platform::Machine>& last) {
  int scene = options.startScene;
  if (scene > 0) {
    std::fprintf(stderr, "trefoil: starting at scene %d (the prologue is skipped)\n", scene);
  }
  for (;;) {
    auto machine = std::make_unique<platform::Machine>();
    frontend.BeginRun(*machine, scene);
    machine->SetFrontend(&frontend);
    const int code = machine->Run(show::RunIntro);
    const bool ended = machine->Ended() && !frontend.closed();
    if (ended) frontend.Drain(machine->Now());
    machine->SetFrontend(nullptr);
    if (frontend.closed()) return 0;
    if (const auto jump = frontend.TakeJump()) {
      scene = *jump;
      continue;
    }
    if (ended && options.loop) {
      std::fprintf(stderr, "trefoil: playing the show again from power-on\n");
      scene = 0;
      continue;
    }
    if (ended) last = std::move(machine);
    return ended ? code : 0;
  }
}

int RunLive(const frontends::LiveOptions& options) {
  std::string reason;
  if (!OpenVideo(reason)) {
    std::fprintf(stderr,
                 "trefoil: no display to open a window on (%s); render the show to a file "
                 "instead: %s --video trefoil.mp4\n",
                 reason.c_str(), frontends::CaptureCommand().c_str());
    return 1;
  }
  frontends::Screen screen;
  if (!screen.Open(options.screen, reason)) {
    std::fprintf(stderr, "trefoil: cannot open the window: %s\n", reason.c_str());
    return 1;
  }
  frontends::AudioOutput audio;
  bool sound = false;
  if (!OpenSound(options, audio, sound, reason)) return 1;
  LogDrivers(screen, sound ? &audio : nullptr, reason);

  frontends::LiveFrontend frontend(screen, sound ? &audio : nullptr, gInterrupted,
                                   frontends::PictureFolder());
  frontend.SetVerbose(std::getenv("TREFOIL_VERBOSE") != nullptr);
  frontend.SetVolume(options.volume, options.mute);
  std::unique_ptr<platform::Machine> ended;
  const int code = PlayShow(options, frontend, ended);
  LogSummary(frontend.Summary(), CpuSeconds());
  audio.Close();
  screen.Close();
  if (gInterrupted != 0) return 128 + gInterrupted;
  if (ended && isatty(STDOUT_FILENO) && ended->vga().Mode() == platform::kTextMode) {
    PrintTextScreen(*ended);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const frontends::CommandLine line = frontends::ParseCommandLine(
      frontends::LiveOptionRules(),
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  const std::string_view invoked = frontends::InvokedAs(argc, argv, kProgram);
  if (!line.error.empty()) frontends::ExitBadCommandLine(kProgram, invoked, line.error);
  if (!line.operands.empty()) {
    frontends::ExitBadCommandLine(kProgram, invoked,
                                  "unexpected argument '" + line.operands[0] + "'");
  }
  frontends::ExitOnHelpOrVersion(line, kProgram, frontends::kLiveUsage);
  frontends::LiveOptions options;
  if (std::string fault; !frontends::ReadLiveOptions(line, options, fault)) {
    frontends::ExitBadCommandLine(kProgram, invoked, fault);
  }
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
    code = options.listAudioDevices ? ListAudioDevices() : RunLive(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trefoil: %s\n", error.what());
  }
  SDL_Quit();
  return code;
}

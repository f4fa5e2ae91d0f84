// trefoil-capture: run the intro headless on the emulated PC, as fast as the CPU allows, and
// write what the machine hands out to files.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "show/program.h"
#include "frontends/capture/capture_frontend.h"
#include "frontends/capture/video_scaler.h"

namespace {

constexpr const char* kUsage =
    "usage: trefoil-capture [options]\n"
    "Runs the intro on the emulated PC as fast as the CPU allows and writes:\n"
    "  --frames DIR          every scanned frame as DIR/frame-NNNNNN.png (graphics 320x200,\n"
    "                        text 720x400; indexed, the palette is the DAC)\n"
    "  --frame-range A:B     write only frames A to B (inclusive) to --frames\n"
    "  --text DIR            every text-mode frame whose characters changed, as\n"
    "                        DIR/frame-NNNNNN.txt (80x25, UTF-8)\n"
    "  --wav FILE            the sound: 16-bit stereo PCM at the sound card's rate\n"
    "  --events FILE         the events (mode sets, scenes, fade, shutdown, exit) as JSON lines\n"
    "  --contact-sheet FILE  one PNG with a frame from the middle of every scene\n"
    "  --video FILE          the frames and the sound encoded by ffmpeg (which must be\n"
    "                        installed) at the exact refresh rate, 125875/1796 fps; the\n"
    "                        container follows the name: .mp4 is H.264 (yuv420p) with AAC\n"
    "  --scale WxH           the video's frame size, a whole multiple of 320x200 in each\n"
    "                        direction, always shown at 4:3 (default 1600x1200; 320x200 is\n"
    "                        the native size)\n"
    "Input and limits:\n"
    "  --esc-at SECONDS      press ESC at that emulated time, release it 0.1 s later\n"
    "                        (may be given more than once)\n"
    "  --until SECONDS       stop the machine at that emulated time and finish the files\n"
    "  --memory KB           free conventional memory the program finds (default 620)\n"
    "  --help                this text\n"
    "Exit status: 0 when the run ended, 1 when a file could not be written, 2 for a bad\n"
    "option.\n";

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "trefoil-capture: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

double ParseSeconds(std::string_view option, const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(value >= 0) || value > 1e6) {
    BadOption(std::string(option) + ": not a time in seconds: '" + text + "'");
  }
  return value;
}

long long ParseWhole(std::string_view option, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < 0) {
    BadOption(std::string(option) + ": not a whole number: '" + text + "'");
  }
  return value;
}

// --scale WxH: the video size, a whole multiple of 320×200 each way.
void ParseScale(const std::string& text, tools::CaptureOptions& options) {
  const auto x = text.find('x');
  const auto whole = [](const std::string& digits) {
    return !digits.empty() && digits.size() <= 5 &&
                   digits.find_first_not_of("0123456789") == std::string::npos
               ? std::stoi(digits)
               : -1;
  };
  const int width = x == std::string::npos ? -1 : whole(text.substr(0, x));
  const int height = x == std::string::npos ? -1 : whole(text.substr(x + 1));
  if (width < 0 || height < 0 || !tools::IsVideoSize(width, height)) {
    BadOption(
        "--scale: expected WIDTHxHEIGHT, a whole multiple of 320x200 in each direction "
        "(such as 1600x1200 or 320x200), got '" +
        text + "'");
  }
  options.videoWidth = width;
  options.videoHeight = height;
}

tools::CaptureOptions ParseOptions(int argc, char** argv) {
  tools::CaptureOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (i + 1 >= argc)
      BadOption(std::string(option).rfind("--", 0) == 0
                    ? std::string(option) + " needs a value"
                    : "unknown option '" + std::string(option) + "'");
    const char* value = argv[++i];
    if (option == "--frames") {
      options.framesDir = value;
    } else if (option == "--frame-range") {
      const std::string range = value;
      const auto colon = range.find(':');
      if (colon == std::string::npos) BadOption("--frame-range: expected A:B, got '" + range + "'");
      options.firstFrame = ParseWhole(option, range.substr(0, colon));
      options.lastFrame = ParseWhole(option, range.substr(colon + 1));
      if (options.lastFrame < options.firstFrame) BadOption("--frame-range: B is before A");
    } else if (option == "--text") {
      options.textDir = value;
    } else if (option == "--wav") {
      options.wavPath = value;
    } else if (option == "--events") {
      options.eventsPath = value;
    } else if (option == "--contact-sheet") {
      options.contactSheetPath = value;
    } else if (option == "--esc-at") {
      options.escTimes.push_back(ParseSeconds(option, value));
    } else if (option == "--until") {
      options.until = ParseSeconds(option, value);
    } else if (option == "--video") {
      options.videoPath = value;
    } else if (option == "--scale") {
      ParseScale(value, options);
    } else if (option == "--memory") {
      const long long kb = ParseWhole(option, value);
      if (kb > 640) BadOption("--memory: at most 640 KB of conventional memory");
      options.memoryKb = static_cast<std::uint32_t>(kb);
    } else {
      BadOption("unknown option '" + std::string(option) + "'");
    }
  }
  if (options.videoWidth != 0 && options.videoPath.empty()) BadOption("--scale needs --video");
  return options;
}

platform::Time ToTime(double seconds) {
  return static_cast<platform::Time>(seconds * platform::kSecond + 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  tools::CaptureOptions options = ParseOptions(argc, argv);
  options.progress = isatty(STDERR_FILENO) != 0;

  tools::CaptureFrontend frontend(options);
  if (!frontend.Open()) {
    std::fprintf(stderr, "trefoil-capture: %s\n", frontend.error().c_str());
    return 1;
  }
  platform::Machine machine(platform::MachineConfig{options.memoryKb * 1024});
  machine.SetFrontend(&frontend);
  frontend.SetMachine(&machine);
  for (double t : options.escTimes) {
    machine.ScheduleKey(ToTime(t), platform::kScancodeEscape);
    machine.ScheduleKey(ToTime(t + 0.1), platform::kScancodeEscape | platform::kReleaseBit);
  }
  if (options.until) machine.StopAt(ToTime(*options.until));

  machine.Run(show::RunIntro);
  if (!frontend.Finish(machine.Now())) {
    std::fprintf(stderr, "trefoil-capture: %s\n", frontend.error().c_str());
    return 1;
  }
  return 0;
}

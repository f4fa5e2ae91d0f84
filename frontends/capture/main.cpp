// trefoil-capture: run the intro headless on the emulated PC, as fast as the CPU allows, and
// write what the machine hands out to files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/capture/capture_frontend.h"
#include "frontends/capture/video_scaler.h"
#include "frontends/common/command_line.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "show/program.h"
#include "tools/common/output_file.h"
#include "tools/common/signal_cleanup.h"

namespace {

// Printed by ExitOnHelpOrVersion. The limits quoted here are also enforced in code (3840x2400 in
// ParseScale, the file name's extension in CheckCombinations), so a change to one needs the other.
constexpr const char* kUsage =
    "usage: trefoil-capture [options]\n"
    "Runs the intro on the emulated PC as fast as the CPU allows and writes:\n"
    "  --frames DIR          every scanned frame as DIR/frame-NNNNNN.png (graphics 320x200,\n"
    "                        text 720x400; indexed, the palette is the DAC)\n"
    "  --frame-range A:B     write only frames A to B (inclusive) to --frames\n"
    "  --text DIR            every text-mode frame whose cells changed, as\n"
    "                        DIR/frame-NNNNNN.txt (80x25, UTF-8)\n"
    "  --wav FILE            the sound: 16-bit stereo PCM at the sound card's rate\n"
    "  --events FILE         the events (mode sets, scenes, fade, shutdown, exit) as JSON lines\n"
    "  --contact-sheet FILE  one PNG with a frame from the middle of every scene\n"
    "  --video FILE          the frames and the sound encoded by ffmpeg (which must be\n"
    "                        installed) at the exact refresh rate, 125875/1796 fps; the\n"
    "                        container follows the name: .mp4 is H.264 (yuv420p) with AAC\n"
    "  --scale WxH           the video's frame size, a whole multiple of 320x200 in each\n"
    "                        direction up to 3840x2400, always shown at 4:3 (default\n"
    "                        1600x1200; 320x200 is the native size)\n"
    "Input and limits:\n"
    "  --esc-at SECONDS      press ESC at that emulated time, release it 0.1 s later\n"
    "                        (may be given more than once)\n"
    "  --until SECONDS       stop the machine at that emulated time and finish the files\n"
    "  --memory KB           free conventional memory the program finds (default 620)\n"
    "Information:\n"
    "  -h, --help            this text\n"
    "  --version             the program's version\n"
    "An option's value follows it (--wav show.wav) or is joined to it by '=' (--wav=show.wav).\n"
    "Exit status: 0 when the run ended, 1 when a file could not be written, 2 for a bad\n"
    "option, 128 + the signal's number when SIGINT (130), SIGTERM (143) or SIGHUP (129)\n"
    "stopped it.\n";

// Used for two things: the name passed along with every error, help or version text, and the
// fallback when the invoked name is worked out from argv.
constexpr std::string_view kProgram = "trefoil-capture";

// Every option; only --esc-at may be given more than once.
constexpr frontends::OptionRule kOptions[] = {
    {"frames", true}, {"frame-range", true}, {"text", true},
    {"wav", true},    {"events", true},      {"contact-sheet", true},
    {"video", true},  {"scale", true},       {"esc-at", true, true},
    {"until", true},  {"memory", true},      {"help", false, false, 'h'},
    {"version"},
};

// The largest --scale: 3840×2400 is 36,000 macroblocks a frame, within what H.264 level 5.1
// decoders take (36,864), and a whole multiple of 320×200 each way (12 × 12).
constexpr int kLargestVideoWidth = 3840, kLargestVideoHeight = 2400;
// Upper bound for both --esc-at and --until, about 11.6 days of emulated time. It also keeps the
// product in ToTime bounded before that is cast to an integer time.
constexpr double kLongestRunSeconds = 1e6;

// The program as it was invoked, for the hint after a bad option.
std::string_view gInvokedAs = kProgram;

// Never returns, which is what lets the parsers below dereference their optionals straight after
// the check, without an else branch. The exit status is the 2 that the usage text promises for a
// bad option.
[[noreturn]] void BadOption(const std::string& message) {
  frontends::ExitBadCommandLine(kProgram, gInvokedAs, message);
}

// Takes the option's name without its dashes, since it adds them for the message. Text that does
// not parse, or a time outside what ParseSeconds accepts up to the limit, ends the program here,
// so callers get a usable number.
double Seconds(std::string_view option, const std::string& text) {
  const auto value = frontends::ParseSeconds(text, kLongestRunSeconds);
  if (!value) {
    BadOption("--" + std::string(option) +
              ": expected a time in seconds (such as 12 or 7.25), got '" + text + "'");
  }
  return *value;
}

// --frame-range A:B, frames counted from 0 at power-on; B may equal A but not come before it.
void ParseFrameRange(const std::string& range, frontends::CaptureOptions& options) {
  constexpr long long kMaxFrame = 1'000'000'000'000;
  const auto colon = range.find(':');
  std::optional<long long> first, last;
  // Without a colon both numbers stay empty and the test below refuses the text, so "100" alone is
  // not taken as a single frame; that is written 100:100.
  if (colon != std::string::npos) {
    first = frontends::ParseWholeNumber(range.substr(0, colon), kMaxFrame);
    last = frontends::ParseWholeNumber(range.substr(colon + 1), kMaxFrame);
  }
  // The order of the tests matters: the comparison reads both values and is reached only when both
  // exist. 0:99 passes and selects 100 frames, 5:5 selects one, and 9:3 is refused.
  if (!first || !last || *last < *first) {
    BadOption(
        "--frame-range: expected A:B, two frame numbers with B not before A (such as 0:99), got '" +
        range + "'");
  }
  options.firstFrame = *first;
  options.lastFrame = *last;
}

// --scale WxH: the video size, a whole multiple of 320×200 each way.
void ParseScale(const std::string& text, frontends::CaptureOptions& options) {
  // For "1600x1200" the x is at index 4, giving "1600" and "1200". Without an x, the first substr
  // yields the whole text, and x + 1 would wrap round to 0 and parse that same text as the height
  // too; the npos test prevents this, so "320" is refused.
  const auto x = text.find('x');
  const auto width = frontends::ParseWholeNumber(text.substr(0, x), kLargestVideoWidth);
  const auto height = x == std::string::npos
                          ? std::nullopt
                          : frontends::ParseWholeNumber(text.substr(x + 1), kLargestVideoHeight);
  // The casts to int cannot lose anything, because the parser was given 3840 and 2400 as upper
  // limits. IsVideoSize then decides whether the pair is a whole multiple of 320x200.
  if (!width || !height ||
      !frontends::IsVideoSize(static_cast<int>(*width), static_cast<int>(*height))) {
    BadOption(
        "--scale: expected WIDTHxHEIGHT, a whole multiple of 320x200 in each direction up to "
        "3840x2400 (such as 1600x1200 or 320x200), got '" +
        text + "'");
  }
  options.videoWidth = static_cast<int>(*width);
  options.videoHeight = static_cast<int>(*height);
}

// The option's value as a path; the parser has already refused an empty one.
std::string PathValue(const frontends::CommandLine& line, std::string_view name) {
  // An option that was not given yields an empty string, so an empty path in CaptureOptions stands
  // for an output nobody asked for.
  return line.Value(name).value_or(std::string());
}

// Two outputs naming one file would write it over each other: refused, however the names
// are written.
void CheckOutputsApart(const frontends::CommandLine& line) {
  // Holds the outputs met so far, so each new one is compared with all earlier ones and every pair
  // is covered once. The identity is compared instead of the spelling, while the message shows the
  // path as typed.
  std::vector<std::pair<std::string, std::string>> seen;  // identity, option
  // --frames and --text are left out because they name directories; the two may even share one, as
  // their files end in .png and .txt.
  for (const char* option : {"wav", "events", "contact-sheet", "video"}) {
    const auto path = line.Value(option);
    if (!path) continue;
    const std::string identity = tools::OutputIdentity(*path);
    // Skipped before it is recorded, so several outputs may go to the null device at once.
    if (identity.empty()) continue;  // the null device
    for (const auto& [other, otherOption] : seen) {
      if (other == identity) {
        BadOption("--" + otherOption + " and --" + option + " name the same file, '" + *path + "'");
      }
    }
    seen.emplace_back(identity, option);
  }
}

// Rules that involve more than one option, or a value already stored. It reads options.videoPath,
// so it must run after ParseOptions has filled in the paths.
void CheckCombinations(const frontends::CommandLine& line,
                       const frontends::CaptureOptions& options) {
  if (line.Has("frame-range") && !line.Has("frames")) BadOption("--frame-range needs --frames");
  if (line.Has("scale") && !line.Has("video")) BadOption("--scale needs --video");
  // extension() includes the dot, so a usable one has at least two characters: "show.mp4" gives
  // ".mp4", "show" gives nothing and "show." gives just ".". The last two are refused, since the
  // container is chosen by this name.
  if (line.Has("video") &&
      std::filesystem::path(options.videoPath).extension().string().size() < 2) {
    BadOption(
        "--video: the file name needs an extension naming the container (such as .mp4 "
        "or .mkv), got '" +
        options.videoPath + "'");
  }
}

frontends::CaptureOptions ParseOptions(int argc, char** argv) {
  // Set before anything is parsed, so that the first possible error already shows the name the
  // user typed.
  gInvokedAs = frontends::InvokedAs(argc, argv, kProgram);
  const frontends::CommandLine line = frontends::ParseCommandLine(
      kOptions, std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  // Errors and stray arguments are dealt with before --help and --version, so a faulty command
  // line is refused even when it also asks for help.
  if (!line.error.empty()) BadOption(line.error);
  if (!line.operands.empty()) BadOption("unexpected argument '" + line.operands[0] + "'");
  frontends::ExitOnHelpOrVersion(line, kProgram, kUsage);

  frontends::CaptureOptions options;
  options.framesDir = PathValue(line, "frames");
  options.textDir = PathValue(line, "text");
  options.wavPath = PathValue(line, "wav");
  options.eventsPath = PathValue(line, "events");
  options.contactSheetPath = PathValue(line, "contact-sheet");
  options.videoPath = PathValue(line, "video");
  // From here on a field is written only when its option was given; otherwise the default in
  // CaptureOptions stands.
  if (const auto range = line.Value("frame-range")) ParseFrameRange(*range, options);
  if (const auto scale = line.Value("scale")) ParseScale(*scale, options);
  for (const std::string& time : line.Values("esc-at")) {
    options.escTimes.push_back(Seconds("esc-at", time));
  }
  if (const auto until = line.Value("until")) options.until = Seconds("until", *until);
  if (const auto kb = line.Value("memory")) {
    // 640 KB is the whole of a PC's conventional memory. The bound also makes the narrowing to 32
    // bits below harmless.
    const auto value = frontends::ParseWholeNumber(*kb, 640);
    if (!value) {
      BadOption("--memory: expected a whole number of KB from 0 to 640, got '" + *kb + "'");
    }
    options.memoryKb = static_cast<std::uint32_t>(*value);
  }
  CheckCombinations(line, options);
  CheckOutputsApart(line);
  return options;
}

// The cast truncates, so adding a half first rounds to the nearest unit: a product of 99.7 becomes
// 100 instead of 99. This holds for times that are not negative.
platform::Time ToTime(double seconds) {
  return static_cast<platform::Time>(seconds * platform::kSecond + 0.5);
}

// Builds the frontend and the machine, links them both ways, schedules the input, runs the intro
// and finishes the files. The result is the exit status. The frontend is declared first, so it
// outlives the machine that points to it.
int Capture(frontends::CaptureOptions& options) {
  // Must be set before the frontend is constructed from these options.
  options.progressOnTerminal = isatty(STDERR_FILENO) != 0;

  frontends::CaptureFrontend frontend(options);
  if (!frontend.Open()) {
    std::fprintf(stderr, "trefoil-capture: %s\n", frontend.error().c_str());
    return 1;
  }
  // The option is in KB and the machine takes bytes: the default 620 becomes 634,880.
  platform::Machine machine(platform::MachineConfig{options.memoryKb * 1024});
  machine.SetFrontend(&frontend);
  frontend.SetMachine(&machine);
  // Each press needs its own release, which is the same scancode with the release bit set.
  // --esc-at 12 presses at 12.0 s and releases at 12.1 s. All keys are queued before Run.
  for (double t : options.escTimes) {
    machine.ScheduleKey(ToTime(t), platform::kScancodeEscape);
    machine.ScheduleKey(ToTime(t + 0.1), platform::kScancodeEscape | platform::kReleaseBit);
  }
  // Tests whether a time was given, not its value, so --until 0 counts as a limit too.
  if (options.until) machine.StopAt(ToTime(*options.until));

  machine.Run(show::RunIntro);
  // Writing can still fail at this point, so success is reported only after Finish, which is told
  // the emulated time at which the run ended.
  if (!frontend.Finish(machine.Now())) {
    std::fprintf(stderr, "trefoil-capture: %s\n", frontend.error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Options are parsed before the signal cleanup is installed and before any output is opened, so a
// bad option leaves nothing to remove. The cleanup in turn is in place before Capture creates
// files or starts ffmpeg.
int main(int argc, char** argv) {
  frontends::CaptureOptions options = ParseOptions(argc, argv);
  tools::InstallSignalCleanup();
  try {
    return Capture(options);
  } catch (const std::exception& error) {  // out of memory: the files' destructors clean up
    std::fprintf(stderr, "trefoil-capture: %s\n", error.what());
    return 1;
  }
}

/*
 * Turns an already parsed command line into the settings the live player runs with. The option
 * table goes to the parser first; the reader then looks up the same names in the parsed line,
 * checks each value and fills in the caller's options. Its first fault ends the reading with a
 * message in the caller's string. Nothing is kept between calls.
 */
#include "frontends/live/live_options.h"

#include <optional>

namespace frontends {
namespace {

// The window's smallest size (as SDL is told) and a bound no display reaches.
constexpr int kMinimumWidth = 320, kMinimumHeight = 240, kLargest = 16'384;

// The entries marked true are the ones read with Value() below; the rest are read with Has(),
// except help and version, which main.cpp handles before the options are read. Names must match
// those lookups letter for letter.
constexpr OptionRule kOptions[] = {
    {"help", false, false, 'h'},
    {"version"},
    {"fullscreen"},
    {"window", true},
    {"scaling", true},
    {"volume", true},
    {"mute"},
    {"no-sound"},
    {"audio-device", true},
    {"list-audio-devices"},
    {"loop"},
    {"start-scene", true},
};

// WIDTHxHEIGHT, each a plain decimal number.
bool ReadSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  // Without this test a lone "1600" would pass as 1600x1600: substr(0, npos) is the whole text,
  // and npos + 1 wraps to 0, so the second half would be the whole text too.
  if (x == std::string::npos) return false;
  const auto w = frontends::ParseWholeNumber(std::string_view(text).substr(0, x), kLargest);
  const auto h = frontends::ParseWholeNumber(std::string_view(text).substr(x + 1), kLargest);
  // The empty results are ruled out before either is dereferenced. 320x240 passes, 319x240 does
  // not; width and height are written only once both are good.
  if (!w || !h || *w < kMinimumWidth || *h < kMinimumHeight) return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

}  // namespace

const char* const kLiveUsage =
    "usage: trefoil [options]\n"
    "Plays the intro in a window with its sound, on the emulated PC.\n"
    "Window:\n"
    "  --fullscreen           start in fullscreen (F11 or Alt+Enter switch it)\n"
    "  --window WxH           the window's size in pixels, at least 320x240 (default: 1600x1200\n"
    "                         where the display holds it, else a 4:3 window near 7/8 of its\n"
    "                         height)\n"
    "  --scaling MODE         sharp (default): the largest 4:3 picture, scaled sharply;\n"
    "                         integer: whole multiples only, unfiltered, with black borders\n"
    "Sound:\n"
    "  --volume PERCENT       0 to 100 % of the full level (default 100)\n"
    "  --mute                 start muted (M unmutes)\n"
    "  --no-sound             open no audio device: silent, paced by the wall clock\n"
    "  --audio-device NAME    play through the device of that name\n"
    "  --list-audio-devices   print the names of the audio output devices and exit\n"
    "Show:\n"
    "  --start-scene N        start at the start of scene N, 1 to 21 (the prologue is\n"
    "                         skipped)\n"
    "  --loop                 after the closing page, play the show again from power-on,\n"
    "                         until the window is closed\n"
    "Information:\n"
    "  -h, --help             this text\n"
    "  --version              the program's version\n"
    "Keys: Space or Pause pauses and resumes; F12 or Print Screen saves the frame on the\n"
    "screen as a PNG; + and - change the volume, M mutes; Page Down and Page Up go to the\n"
    "next and the previous scene; F11 or Alt+Enter switch fullscreen; ESC ends the show.\n"
    "Exit status: 0 when the show ended or the window was closed, 1 when no window or the\n"
    "asked-for audio device could be opened, 2 for a bad option, 128 + the signal's number\n"
    "after an interrupt (130) or a termination (143).\n";

std::span<const OptionRule> LiveOptionRules() { return kOptions; }

// A valued option that is absent leaves its field at the caller's default, while flags are
// overwritten either way. On false, fields set before the fault keep their new values.
bool ReadLiveOptions(const frontends::CommandLine& line, LiveOptions& options,
                     std::string& error) {
  options.screen.fullscreen = line.Has("fullscreen");
  if (const auto window = line.Value("window")) {
    if (!ReadSize(*window, options.screen.width, options.screen.height)) {
      error = "--window: expected WIDTHxHEIGHT of at least 320x240 (such as 1600x1200), got '" +
              *window + "'";
      return false;
    }
  }
  if (const auto scaling = line.Value("scaling")) {
    if (*scaling == "sharp") {
      options.screen.scaling = Scaling::Sharp;
    } else if (*scaling == "integer") {
      options.screen.scaling = Scaling::Integer;
    } else {
      error = "--scaling: expected sharp or integer, got '" + *scaling + "'";
      return false;
    }
  }
  if (const auto volume = line.Value("volume")) {
    const auto percent = frontends::ParseWholeNumber(*volume, 100);
    // Tests whether a number was read, not the number itself, so --volume 0 is accepted.
    if (!percent) {
      error = "--volume: expected a percentage from 0 to 100, got '" + *volume + "'";
      return false;
    }
    options.volume = static_cast<int>(*percent);
  }
  options.mute = line.Has("mute");
  options.noSound = line.Has("no-sound");
  options.audioDevice = line.Value("audio-device").value_or("");
  // Asks whether the option was given, not which name was stored.
  if (options.noSound && line.Has("audio-device")) {
    error = "--audio-device and --no-sound cannot go together";
    return false;
  }
  options.listAudioDevices = line.Has("list-audio-devices");
  options.loop = line.Has("loop");
  if (const auto scene = line.Value("start-scene")) {
    const auto n = frontends::ParseWholeNumber(*scene, 21);
    // The parse bounds only the top, so 0 is refused here: it is the default that means power-on.
    // The 21 equals kLastScene in live_frontend.h.
    if (!n || *n < 1) {
      error = "--start-scene: expected a scene from 1 to 21, got '" + *scene + "'";
      return false;
    }
    options.startScene = static_cast<int>(*n);
  }
  return true;
}

}  // namespace frontends

/*
 * Drives a separate program on an X display and works out which frame of the show it is
 * displaying. LiveOptions prepares the child, WaitForLog follows its stderr, and FindWindow yields
 * the geometry that Screenshot needs. The steps exchange data through fixed file names in `dir`,
 * so two helpers must not run in one directory at once. ShowFrames runs the show inside the test
 * and stores a hash of each wanted picture; Find hashes a screenshot the same way and looks it up.
 */
#include "tests/live/live_session.h"

#include <cctype>
#include <cstdlib>
#include <thread>

#include "platform/machine.h"
#include "tests/support/null_frontend.h"
#include "platform/vga.h"
#include "show/program.h"
#include "tools/common/frame_image.h"

namespace frontends::testing {
namespace {

constexpr int kNoteRows = 20;  // source rows the frontend's notes may cover

// FNV-1a of the picture below the notes' rows, each pixel as red, green, blue.
std::uint64_t LookOf(const std::vector<std::uint8_t>& rgb320x200) {
  // 20 rows are 19,200 of a picture's 192,000 bytes. A shorter buffer than that would make the
  // unsigned subtraction below wrap.
  const std::size_t skip = static_cast<std::size_t>(kNoteRows) * 320 * 3;
  return test_support::Fnv1a(rgb320x200.data() + skip, rgb320x200.size() - skip);
}

}  // namespace

bool HaveWindowTools() {
  // kLive is null when the build names no program, and LiveOptions needs it non-null.
  return kLive != nullptr && OnPath("Xvfb") && OnPath("xdotool") && OnPath("ffmpeg");
}

std::string NumberAfter(const std::string& text, const std::string& prefix) {
  const auto at = text.find(prefix);
  if (at == std::string::npos) return "";
  const auto begin = at + prefix.size();
  auto end = begin;
  // Stops at a sign too: "X=-5" gives "", which FindWindow's atoi turns into 0. The cast keeps
  // negative chars out of isdigit, where they are undefined.
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
    ++end;
  }
  return text.substr(begin, end - begin);
}

ChildOptions LiveOptions(const std::string& dir, std::map<std::string, std::string> env,
                         const std::vector<std::string>& arguments) {
  ChildOptions options;
  options.arguments = {kLive};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  env["TREFOIL_VERBOSE"] = "1";
  env["ASAN_OPTIONS"] = "detect_leaks=0";  // X11 and Mesa keep small allocations to the end
  options.setEnv = env;
  // Inherited values could steer SDL away from the X display that xdotool and ffmpeg work on.
  options.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
  options.stderrPath = dir + "/stderr";
  return options;
}

std::string WaitForLog(const std::string& dir, const std::string& text, double seconds,
                       std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::duration<double>(seconds));
  for (;;) {
    std::string log = ReadFile(dir + "/stderr");
    // The result looks the same on a timeout, so callers must search it themselves. The log is
    // read at least once, even with zero seconds.
    if (log.find(text, from) != std::string::npos || std::chrono::steady_clock::now() > deadline) {
      return log;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string RunHelper(const std::vector<std::string>& arguments, const std::string& display,
                      const std::string& dir) {
  ChildOptions options;
  options.arguments = arguments;
  options.setEnv = {{"DISPLAY", display}};
  options.stdoutPath = dir + "/helper.out";
  Child child(options);
  // How the helper ended is not reported; callers can judge only by its output.
  child.Wait(30);
  return ReadFile(dir + "/helper.out");
}

std::optional<Window> FindWindow(const std::string& display, const std::string& dir) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string id = RunHelper({"xdotool", "search", "--name", "^trefoil$"}, display, dir);
    if (!id.empty()) {
      // xdotool prints one id per line; the first match is taken.
      id = id.substr(0, id.find('\n'));
      const std::string shell =
          RunHelper({"xdotool", "getwindowgeometry", "--shell", id}, display, dir);
      Window window{id};
      window.x = std::atoi(NumberAfter(shell, "X=").c_str());
      window.y = std::atoi(NumberAfter(shell, "Y=").c_str());
      window.width = std::atoi(NumberAfter(shell, "WIDTH=").c_str());
      window.height = std::atoi(NumberAfter(shell, "HEIGHT=").c_str());
      // Missing geometry parses as 0, so the search goes round again.
      if (window.width > 0) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

std::vector<std::uint8_t> Screenshot(const std::string& display, const Window& w,
                                     const std::string& dir) {
  const std::string path = dir + "/shot.rgb";
  // Grabs the window's rectangle of the display, so whatever overlaps it is captured too. The
  // pointer is left out because it would change the hash.
  RunHelper({"ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
             std::to_string(w.width) + "x" + std::to_string(w.height), "-i",
             display + "+" + std::to_string(w.x) + "," + std::to_string(w.y), "-frames:v", "1",
             "-f", "rawvideo", "-pix_fmt", "rgb24", path},
            display, dir);
  const std::string bytes = ReadFile(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void PressKey(const std::string& display, const Window& window, const std::string& dir,
              const std::string& key) {
  // The key goes to whichever window has the focus, so `--sync` waits for the change first.
  RunHelper({"xdotool", "windowfocus", "--sync", window.id}, display, dir);
  RunHelper({"xdotool", "key", key}, display, dir);
}

void SleepUntil(std::chrono::steady_clock::time_point start, double seconds) {
  std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::duration<double>(seconds)));
}

ShowFrames::ShowFrames(std::int64_t first, std::int64_t last) {
  test_support::NullFrontend frontend;
  frontend.keepAudio = false;
  std::vector<std::uint8_t> rgb;
  frontend.onFrame = [&](const platform::ScannedFrame& frame) {
    if (frame.index < first || frame.index > last || frame.mode != platform::kGraphicsMode) {
      return;
    }
    rgb.clear();
    for (const std::uint8_t index : frame.pixels) {
      const auto colour = tools::DacColour(frame.dac, index);
      rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
    // A repeated look keeps its first index and moves only the last: frames 10, 11 and 40 alike
    // give {10, 40}, even if those between differ.
    const auto [at, added] = byLook_.try_emplace(LookOf(rgb), frame.index, frame.index);
    if (!added) at->second.second = frame.index;
  };
  platform::Machine machine;
  machine.SetFrontend(&frontend);
  machine.StopAt(platform::Vga::RetraceStart(last) + 1);
  machine.Run(show::RunIntro);
}

std::optional<std::pair<std::int64_t, std::int64_t>> ShowFrames::Find(
    const std::vector<std::uint8_t>& shot) const {
  // An empty or partial capture ends here; a full one is 768,000 bytes.
  if (shot.size() != static_cast<std::size_t>(kExactWidth) * kExactHeight * 3) return std::nullopt;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(320 * 200 * 3);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Reads the top left pixel of each 2×2 block: x 5, y 3 comes from column 10, row 6, byte
      // 11,550.
      const std::uint8_t* pixel = &shot[(static_cast<std::size_t>(2 * y) * kExactWidth + 2 * x) * 3];
      rgb.insert(rgb.end(), pixel, pixel + 3);
    }
  }
  const auto found = byLook_.find(LookOf(rgb));
  if (found == byLook_.end()) return std::nullopt;
  return found->second;
}

}  // namespace frontends::testing

// Running the built `trefoil` in tests: under Xvfb with SDL's dummy or disk audio driver, keys
// sent with xdotool, screenshots taken with ffmpeg's X11 grabber, and the show's own frames to
// compare them with.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/live/child_process.h"

namespace frontends::testing {

#ifdef TREFOIL_LIVE_PROGRAM
inline constexpr const char* kLive = TREFOIL_LIVE_PROGRAM;
#else
inline constexpr const char* kLive = nullptr;
#endif

// The trefoil program, Xvfb, xdotool and ffmpeg are all there.
bool HaveWindowTools();

// The number (digits and points) right after the first `prefix` in `text`, or "".
std::string NumberAfter(const std::string& text, const std::string& prefix);

// A run of trefoil with `arguments`, logging (TREFOIL_VERBOSE) to `dir`/stderr.
ChildOptions LiveOptions(const std::string& dir, std::map<std::string, std::string> env,
                         const std::vector<std::string>& arguments = {});

// The log so far once it holds `text` at or after byte `from`, or after `seconds` without it.
std::string WaitForLog(const std::string& dir, const std::string& text, double seconds,
                       std::size_t from = 0);

struct Window {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// Runs a helper program to its end; its standard output.
std::string RunHelper(const std::vector<std::string>& arguments, const std::string& display,
                      const std::string& dir);
// The window titled "trefoil", once it is there (up to 10 s).
std::optional<Window> FindWindow(const std::string& display, const std::string& dir);
// The window's pixels as RGB, width × height × 3.
std::vector<std::uint8_t> Screenshot(const std::string& display, const Window& window,
                                     const std::string& dir);
// Focuses the window and types the key (an X key name: "Escape", "space", "F12", "Next").
void PressKey(const std::string& display, const Window& window, const std::string& dir,
              const std::string& key);

void SleepUntil(std::chrono::steady_clock::time_point start, double seconds);

// The show's graphics frames from `first` to `last`, as a 640×400 window shows them with
// `--scaling integer` (every pixel a 2×2 block, no filtering), to find which one is on the
// screen. The top 20 rows are left out: the frontend's notes go there.
class ShowFrames {
 public:
  ShowFrames(std::int64_t first, std::int64_t last);
  // The first and last index of the frames that look like the screenshot, or nullopt.
  std::optional<std::pair<std::int64_t, std::int64_t>> Find(
      const std::vector<std::uint8_t>& shot) const;

 private:
  std::unordered_map<std::uint64_t, std::pair<std::int64_t, std::int64_t>> byLook_;
};

// The 640×400 window shows for these tests, and the options that make its pixels exact.
inline constexpr int kExactWidth = 640, kExactHeight = 400;
inline const std::vector<std::string> kExactWindow = {"--window", "640x400", "--scaling",
                                                      "integer"};

}  // namespace frontends::testing

// The built `trefoil` end to end: under Xvfb (no window manager) with SDL's dummy and disk
// audio drivers, without an audio device, and without a display. Screenshots are taken with
// ffmpeg's X11 grabber, keys sent with xdotool.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "frontends/live/picture.h"
#include "frontends/live/resampler.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "show/program.h"
#include "tests/live/child_process.h"
#include "tests/support/null_frontend.h"
#include "tools/common/frame_image.h"

namespace tools::testing {
namespace {

#ifdef TREFOIL_LIVE_PROGRAM
constexpr const char* kLive = TREFOIL_LIVE_PROGRAM;
#else
constexpr const char* kLive = nullptr;
#endif

// The number (digits and points) right after the first `prefix` in `text`, or "".
std::string NumberAfter(const std::string& text, const std::string& prefix) {
  const auto at = text.find(prefix);
  if (at == std::string::npos) return "";
  const auto begin = at + prefix.size();
  auto end = begin;
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
    ++end;
  }
  return text.substr(begin, end - begin);
}

struct Window {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// Runs a helper program to its end; its standard output.
std::string RunHelper(const std::vector<std::string>& arguments, const std::string& display,
                      const std::string& dir) {
  ChildOptions options;
  options.arguments = arguments;
  options.setEnv = {{"DISPLAY", display}};
  options.stdoutPath = dir + "/helper.out";
  Child child(options);
  child.Wait(30);
  return ReadFile(dir + "/helper.out");
}

std::optional<Window> FindWindow(const std::string& display, const std::string& dir) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string id = RunHelper({"xdotool", "search", "--name", "^trefoil$"}, display, dir);
    if (!id.empty()) {
      id = id.substr(0, id.find('\n'));
      const std::string shell =
          RunHelper({"xdotool", "getwindowgeometry", "--shell", id}, display, dir);
      Window window{id};
      window.x = std::atoi(NumberAfter(shell, "X=").c_str());
      window.y = std::atoi(NumberAfter(shell, "Y=").c_str());
      window.width = std::atoi(NumberAfter(shell, "WIDTH=").c_str());
      window.height = std::atoi(NumberAfter(shell, "HEIGHT=").c_str());
      if (window.width > 0) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// The window's pixels as RGB, width × height × 3.
std::vector<std::uint8_t> Screenshot(const std::string& display, const Window& w,
                                     const std::string& dir) {
  const std::string path = dir + "/shot.rgb";
  RunHelper({"ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
             std::to_string(w.width) + "x" + std::to_string(w.height), "-i",
             display + "+" + std::to_string(w.x) + "," + std::to_string(w.y), "-frames:v", "1",
             "-f", "rawvideo", "-pix_fmt", "rgb24", path},
            display, dir);
  const std::string bytes = ReadFile(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void SleepUntil(std::chrono::steady_clock::time_point start, double seconds) {
  std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::duration<double>(seconds)));
}

// Frames of a reference run on the null frontend, between two emulated times.
struct Reference {
  std::vector<test_support::NullFrontend::FrameRecord> records;
  std::vector<std::vector<std::uint8_t>> rgb;  // graphics frames, 320×200×3, through the DAC
  std::string lastText;                        // the last text frame's cells, then its DAC
};

Reference RunReference(double fromSeconds, double untilSeconds) {
  Reference reference;
  test_support::NullFrontend frontend;
  frontend.keepAudio = false;
  frontend.onFrame = [&](const platform::ScannedFrame& frame) {
    const double t = platform::ToSeconds(frame.time);
    if (t < fromSeconds) {
      if (frame.mode == platform::kTextMode) {
        reference.lastText.assign(frame.text.begin(), frame.text.end());
        reference.lastText.append(frame.dac.begin(), frame.dac.end());
      }
      return;
    }
    if (frame.mode != platform::kGraphicsMode) return;
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : frame.pixels) {
      const auto colour = DacColour(frame.dac, index);
      rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
    reference.rgb.push_back(std::move(rgb));
  };
  platform::Machine machine;
  machine.SetFrontend(&frontend);
  machine.StopAt(static_cast<platform::Time>(untilSeconds * platform::kSecond));
  machine.Run(show::RunIntro);
  return reference;
}

double Luma(const std::uint8_t* rgb) { return (rgb[0] + rgb[1] + rgb[2]) / (3.0 * 255.0); }

// Every cell of the page carries as much ink on the screen as in the text font's drawing.
void ExpectPageOnScreen(const std::vector<std::uint8_t>& shot, const Window& w,
                        const std::string& textAndDac) {
  platform::ScannedFrame frame;
  frame.mode = platform::kTextMode;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(textAndDac.data());
  frame.text = std::span<const std::uint8_t>(bytes, platform::kTextBytes);
  frame.dac = std::span<const std::uint8_t>(bytes + platform::kTextBytes, 768);
  const IndexedImage page = TextFrameImage(frame);
  const PictureLayout layout = LayoutPicture(w.width, w.height, 720, 400);
  int inked = 0;
  for (int cell = 0; cell < 2000; ++cell) {
    const int cx = cell % 80, cy = cell / 80;
    double want = 0, got = 0;
    for (int r = 0; r < 16; ++r) {
      for (int k = 0; k < 9; ++k) {
        const std::uint8_t index = page.pixels[(cy * 16 + r) * 720 + cx * 9 + k];
        want += Luma(page.palette[index].data()) / 144;
      }
    }
    const int x0 = layout.x + cx * layout.width / 80, x1 = layout.x + (cx + 1) * layout.width / 80;
    const int y0 = layout.y + cy * layout.height / 25,
              y1 = layout.y + (cy + 1) * layout.height / 25;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) got += Luma(&shot[(y * w.width + x) * 3]);
    }
    got /= (x1 - x0) * (y1 - y0);
    inked += want > 0.05;
    EXPECT_NEAR(got, want, 0.06) << "cell " << cx << "," << cy;
  }
  EXPECT_GT(inked, 400);  // the prologue's fourteen lines
}

// The mean difference between the screen, sampled at the centres of the 320×200 pixels, and
// the reference frame that matches it best.
double BestGraphicsMatch(const std::vector<std::uint8_t>& shot, const Window& w,
                         const Reference& reference, int* litPixels) {
  const PictureLayout layout = LayoutPicture(w.width, w.height, 320, 200);
  std::vector<std::uint8_t> sampled;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int sx = layout.x + static_cast<int>((x + 0.5) * layout.width / 320);
      const int sy = layout.y + static_cast<int>((y + 0.5) * layout.height / 200);
      sampled.insert(sampled.end(), &shot[(sy * w.width + sx) * 3],
                     &shot[(sy * w.width + sx) * 3] + 3);
    }
  }
  *litPixels = 0;
  for (std::size_t i = 0; i < sampled.size(); i += 3) *litPixels += Luma(&sampled[i]) > 0.1;
  double best = 1e9;
  for (const auto& frame : reference.rgb) {
    double sum = 0;
    for (std::size_t i = 0; i < sampled.size(); ++i) sum += std::abs(sampled[i] - frame[i]);
    best = std::min(best, sum / static_cast<double>(sampled.size()));
  }
  return best;
}

bool HaveWindowTools() {
  return kLive != nullptr && OnPath("Xvfb") && OnPath("xdotool") && OnPath("ffmpeg");
}

ChildOptions LiveOptions(const std::string& dir, std::map<std::string, std::string> env) {
  ChildOptions options;
  options.arguments = {kLive};
  env["TREFOIL_VERBOSE"] = "1";
  env["ASAN_OPTIONS"] = "detect_leaks=0";  // X11 and Mesa keep small allocations to the end
  options.setEnv = env;
  options.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
  options.stderrPath = dir + "/stderr";
  return options;
}

void PressEscape(const std::string& display, const Window& window, const std::string& dir) {
  RunHelper({"xdotool", "windowfocus", "--sync", window.id}, display, dir);
  RunHelper({"xdotool", "key", "Escape"}, display, dir);
}

TEST(LiveRun, WindowShowsThePagesThenTheShowAndEscEndsItWithTheClosingPage) {
  if (!HaveWindowTools()) GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg";
  VirtualDisplay display(800, 600);  // a small window: software rendering stays cheap
  ASSERT_TRUE(display.ok());
  const TempDir temp("trefoil-live");
  const std::string& dir = temp.path();
  ChildOptions options =
      LiveOptions(dir, {{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}});
  options.terminal = true;
  const auto start = std::chrono::steady_clock::now();
  Child live(options);
  const auto window = FindWindow(display.name(), dir);
  ASSERT_TRUE(window) << ReadFile(dir + "/stderr");
  const Reference reference = RunReference(16, 22);

  SleepUntil(start, 3);
  const auto prologue = Screenshot(display.name(), *window, dir);
  ASSERT_EQ(prologue.size(), static_cast<std::size_t>(window->width * window->height * 3));
  ExpectPageOnScreen(prologue, *window, reference.lastText);

  SleepUntil(start, 19.5);
  const auto show = Screenshot(display.name(), *window, dir);
  ASSERT_EQ(show.size(), prologue.size());
  int lit = 0;
  EXPECT_LT(BestGraphicsMatch(show, *window, reference, &lit), 2.0);
  EXPECT_GT(lit, 2'000);  // a picture, not a black screen

  // Resized, the picture fills the new window's 4:3 rectangle.
  Window resized = *window;
  resized.width = 640;
  resized.height = 400;
  RunHelper({"xdotool", "windowsize", "--sync", window->id, "640", "400"}, display.name(), dir);
  SleepUntil(start, 20.5);
  const auto smaller = Screenshot(display.name(), resized, dir);
  ASSERT_EQ(smaller.size(), static_cast<std::size_t>(640 * 400 * 3));
  EXPECT_LT(BestGraphicsMatch(smaller, resized, reference, &lit), 2.0);
  EXPECT_GT(lit, 2'000);

  PressEscape(display.name(), *window, dir);
  EXPECT_EQ(live.Wait(20), 0) << ReadFile(dir + "/stderr");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  const std::string log = ReadFile(dir + "/stderr");
  EXPECT_NE(log.find("video driver x11"), std::string::npos) << log;
  EXPECT_NE(log.find("audio driver dummy"), std::string::npos) << log;
  EXPECT_NE(log.find("trefoil: key 01 at"), std::string::npos) << log;
  EXPECT_NE(log.find(" audio underruns"), std::string::npos) << log;  // the closing summary
  const std::string& terminal = live.TerminalOutput();
  EXPECT_NE(terminal.find("Code & Music by:    Quill"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("disapproval to the government of France :< !!"), std::string::npos);
}

// What SDL's disk driver wrote: raw 16-bit stereo.
std::vector<std::int16_t> ReadSamples(const std::string& path, std::size_t skipBytes = 0) {
  const std::string bytes = ReadFile(path);
  std::vector<std::int16_t> samples((bytes.size() - std::min(skipBytes, bytes.size())) / 2);
  std::memcpy(samples.data(), bytes.data() + skipBytes, samples.size() * 2);
  return samples;
}

std::size_t FirstSound(const std::vector<std::int16_t>& samples) {
  std::size_t i = 0;
  while (i < samples.size() && samples[i] == 0) ++i;
  return i & ~std::size_t{1};
}

// Where `expected` from frame `e` on lies in `device` from frame `d` on, with whole silent
// frames let in between (an underrun plays silence and then goes on where it was).
struct Alignment {
  std::size_t end;   // the sample after the last expected one in `device`
  std::size_t gaps;  // the silent frames let in
};
std::optional<Alignment> Interleave(const std::vector<std::int16_t>& expected, std::size_t e,
                                    const std::vector<std::int16_t>& device, std::size_t d) {
  Alignment found{d, 0};
  for (std::size_t i = e; i < expected.size(); i += 2) {
    for (;;) {
      if (found.end + 2 > device.size()) return std::nullopt;
      const std::int16_t l = device[found.end], r = device[found.end + 1];
      found.end += 2;
      if (l == expected[i] && r == expected[i + 1]) break;
      if (l != 0 || r != 0) return std::nullopt;
      ++found.gaps;
    }
  }
  return found;
}

// The card's blocks as the machine hands them out, for a run with ESC at `escAt`.
class BlockRecorder final : public platform::Frontend {
 public:
  struct Block {
    double rate;
    platform::Time start;
    std::vector<std::int16_t> samples;
  };
  void Frame(const platform::ScannedFrame&) override {}
  void Event(const platform::MachineEvent&) override {}
  void Console(std::string_view) override {}
  void Audio(const platform::AudioBlock& block) override {
    blocks.push_back({block.frameRate, block.start,
                      std::vector<std::int16_t>(block.samples, block.samples + 2 * block.frames)});
  }
  std::vector<Block> blocks;
};

TEST(LiveRun, SoundHandedToTheDeviceIsTheCardsSoundResampledAndTheCapturesWav) {
  if (!HaveWindowTools()) GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg";
  VirtualDisplay display(640, 480);
  ASSERT_TRUE(display.ok());
  const TempDir temp("trefoil-disk");
  const std::string& dir = temp.path();
  const auto start = std::chrono::steady_clock::now();
  Child live(LiveOptions(dir, {{"DISPLAY", display.name()},
                               {"SDL_AUDIODRIVER", "disk"},
                               {"SDL_DISKAUDIOFILE", dir + "/device.raw"}}));
  const auto window = FindWindow(display.name(), dir);
  ASSERT_TRUE(window) << ReadFile(dir + "/stderr");
  SleepUntil(start, 11);
  PressEscape(display.name(), *window, dir);
  ASSERT_EQ(live.Wait(20), 0);
  const std::string log = ReadFile(dir + "/stderr");
  const int rate = std::atoi(NumberAfter(log, "audio driver disk (").c_str());
  ASSERT_GT(rate, 0) << log;
  const std::string escAt = NumberAfter(log, "key 01 at ");
  ASSERT_FALSE(escAt.empty()) << log;
  const long underruns = std::atol(NumberAfter(log, "dropped; ").c_str());

  // The same run on the null frontend, its blocks through the live resampler.
  BlockRecorder recorder;
  platform::Machine machine;
  machine.SetFrontend(&recorder);
  const auto esc = static_cast<platform::Time>(std::strtod(escAt.c_str(), nullptr) * 1e9 + 0.5);
  machine.ScheduleKey(esc, platform::kScancodeEscape);
  machine.ScheduleKey(esc + 100 * platform::kMillisecond, platform::kScancodeEscape | 0x80);
  ASSERT_EQ(machine.Run(show::RunIntro), 0);
  SoundResampler resampler(rate);
  std::vector<std::int16_t> expected, card;
  for (const auto& block : recorder.blocks) {
    const platform::AudioBlock view{block.samples.data(), block.samples.size() / 2, block.rate,
                                    block.start};
    resampler.Add(view, expected);
    if (block.rate == recorder.blocks.back().rate) {
      card.insert(card.end(), block.samples.begin(), block.samples.end());
    }
  }
  // The device's file begins with the silence SDL played while the device was paused; from
  // the first sound on it is the resampled stream, to the end of the run, with silence only
  // where the queue ran dry (a loaded machine can starve it).
  const auto device = ReadSamples(dir + "/device.raw");
  const std::size_t d = FirstSound(device), e = FirstSound(expected);
  ASSERT_LT(e, expected.size());
  const auto heard = Interleave(expected, e, device, d);
  ASSERT_TRUE(heard) << "the device's sound is not the card's";
  if (heard->gaps > 0) {
    EXPECT_GT(underruns, 0) << "silence let in unreported\n" << log;
  }
  for (std::size_t i = heard->end; i < device.size(); ++i) {
    ASSERT_EQ(device[i], 0) << "after the end of the run";
  }

  // And the card's stream is what trefoil-capture writes for the same ESC time.
  ChildOptions capture;
  capture.arguments = {TREFOIL_CAPTURE_PROGRAM, "--wav", dir + "/capture.wav", "--esc-at", escAt};
  ASSERT_EQ(Child(capture).Wait(120), 0);
  const auto wav = ReadSamples(dir + "/capture.wav", 44);
  const std::size_t w = FirstSound(wav), c = FirstSound(card);
  ASSERT_EQ(wav.size() - w, card.size() - c);
  EXPECT_TRUE(std::equal(card.begin() + static_cast<std::ptrdiff_t>(c), card.end(),
                         wav.begin() + static_cast<std::ptrdiff_t>(w)));
}

// "X s of emulated time in Y s" from the summary line.
std::pair<double, double> Pace(const std::string& log) {
  const auto at = log.rfind("trefoil: ", log.find(" s of emulated time in "));
  if (at == std::string::npos) return {0, -1};
  const std::string line = log.substr(at);
  return {std::atof(NumberAfter(line, "trefoil: ").c_str()),
          std::atof(NumberAfter(line, " s of emulated time in ").c_str())};
}

// Each run ends by a signal, which the program answers at once with 128 + its number.
TEST(LiveRun, DummyAudioPacesByItsQueueAndNoAudioDeviceByTheWallClock) {
  if (kLive == nullptr) GTEST_SKIP() << "needs the trefoil program";
  struct Case {
    const char* driver;
    const char* logged;
    int signal;
    int status;
  };
  for (const Case& c : {Case{"dummy", "audio driver dummy", SIGINT, 130},
                        Case{"no-such-driver", "no audio device", SIGTERM, 143}}) {
    const TempDir temp("trefoil-pace");
    const std::string& dir = temp.path();
    ChildOptions options = LiveOptions(dir, {{"SDL_AUDIODRIVER", c.driver}});
    options.setEnv["SDL_VIDEODRIVER"] = "dummy";
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    Child live(options);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    live.Signal(c.signal);
    EXPECT_EQ(live.Wait(5), c.status) << c.driver;  // at once, and cleanly
    const std::string log = ReadFile(dir + "/stderr");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    const auto [emulated, wall] = Pace(log);
    EXPECT_GT(emulated, 3.0) << log;
    EXPECT_NEAR(emulated, wall, 0.5) << log;  // real time, not as fast as the CPU allows
  }
}

TEST(LiveRun, WithoutADisplayItSaysSoInOneLineAndPointsToTheCapture) {
  if (kLive == nullptr) GTEST_SKIP() << "needs the trefoil program";
  const TempDir temp("trefoil-nodisplay");
  const std::string& dir = temp.path();
  ChildOptions options = LiveOptions(dir, {});
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  EXPECT_EQ(Child(options).Wait(20), 1);
  const std::string log = ReadFile(dir + "/stderr");
  EXPECT_NE(log.find("no display"), std::string::npos) << log;
  EXPECT_NE(log.find("trefoil-capture"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// The command line is read before any window opens: the answers come without a display.
TEST(LiveRun, HelpVersionAndABadOptionAnswerWithoutAWindow) {
  if (kLive == nullptr) GTEST_SKIP() << "needs the trefoil program";
  struct Case {
    const char* argument;
    int status;
    const char* stdoutStart;
    const char* stderrStart;
  };
  for (const Case& c : {Case{"--help", 0, "usage: trefoil", ""},
                        Case{"--version", 0, "trefoil (trefoil) ", ""},
                        Case{"--bogus", 2, "", "trefoil: unknown option '--bogus'\nusage:"}}) {
    const TempDir temp("trefoil-options");
    ChildOptions options = LiveOptions(temp.path(), {});
    options.arguments.push_back(c.argument);
    options.stdoutPath = temp.path() + "/stdout";
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    EXPECT_EQ(Child(options).Wait(20), c.status) << c.argument;
    EXPECT_EQ(ReadFile(temp.path() + "/stdout").rfind(c.stdoutStart, 0), 0u) << c.argument;
    EXPECT_EQ(ReadFile(temp.path() + "/stderr").rfind(c.stderrStart, 0), 0u) << c.argument;
  }
}

}  // namespace
}  // namespace tools::testing

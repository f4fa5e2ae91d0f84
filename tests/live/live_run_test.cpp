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

#include "frontends/live/pacing.h"
#include "frontends/live/picture.h"
#include "frontends/live/sinc_resampler.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "show/program.h"
#include "tests/live/live_session.h"
#include "tests/support/null_frontend.h"
#include "tools/common/frame_image.h"

namespace frontends::testing {
namespace {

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
      const auto colour = tools::DacColour(frame.dac, index);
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
  const tools::IndexedImage page = tools::TextFrameImage(frame);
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

TEST(LiveRun, WindowShowsThePagesThenTheShowAndEscEndsItWithTheClosingPage) {
  if (!HaveWindowTools()) GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg";
  VirtualDisplay display(800, 600);  // a small window: software rendering stays cheap
  ASSERT_TRUE(display.ok());
  const TempDir temp("trefoil-live");
  const std::string& dir = temp.path();
  ChildOptions options = LiveOptions(
      dir, {{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}}, {"--window", "640x480"});
  options.terminal = true;
  const auto start = std::chrono::steady_clock::now();
  Child live(options);
  const auto window = FindWindow(display.name(), dir);
  ASSERT_TRUE(window) << ReadFile(dir + "/stderr");
  EXPECT_EQ(window->width, 640);  // the client size asked for
  EXPECT_EQ(window->height, 480);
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

  PressKey(display.name(), *window, dir, "Escape");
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

// A run that starts at scene 1 at half volume, ended by ESC: from its first sound to its end
// the device gets the card's stream resampled, every sample halved, with silence only where
// the queue ran dry; the card's stream is what trefoil-capture writes for the same ESC time.
TEST(LiveRun, TheDeviceGetsTheCardsSoundResampledAtTheVolumeAsked) {
  if (!HaveWindowTools()) GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg";
  VirtualDisplay display(640, 480);
  ASSERT_TRUE(display.ok());
  const TempDir temp("trefoil-disk");
  const std::string& dir = temp.path();
  Child live(LiveOptions(dir,
                         {{"DISPLAY", display.name()},
                          {"SDL_AUDIODRIVER", "disk"},
                          {"SDL_DISKAUDIOFILE", dir + "/device.raw"}},
                         {"--start-scene", "1", "--volume", "50"}));
  const auto window = FindWindow(display.name(), dir);
  ASSERT_TRUE(window) << ReadFile(dir + "/stderr");
  const std::string arrived = WaitForLog(dir, "at scene 1 (frame ", 20);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  PressKey(display.name(), *window, dir, "Escape");
  ASSERT_EQ(live.Wait(20), 0);
  const std::string log = ReadFile(dir + "/stderr");
  const int rate = std::atoi(NumberAfter(log, "audio driver disk (").c_str());
  ASSERT_GT(rate, 0) << log;
  const std::string escAt = NumberAfter(log, "key 01 at ");
  ASSERT_FALSE(escAt.empty()) << log;
  const long underruns = std::atol(NumberAfter(log, "dropped; ").c_str());
  const long firstFrame = std::atol(NumberAfter(log, "at scene 1 (frame ").c_str());
  ASSERT_GT(firstFrame, 0) << log;

  // The same run on the null frontend, its blocks through the live resampler from the first
  // frame's time on, every sample halved as the device's queue does it.
  BlockRecorder recorder;
  platform::Machine machine;
  machine.SetFrontend(&recorder);
  const auto esc = static_cast<platform::Time>(std::strtod(escAt.c_str(), nullptr) * 1e9 + 0.5);
  machine.ScheduleKey(esc, platform::kScancodeEscape);
  machine.ScheduleKey(esc + 100 * platform::kMillisecond, platform::kScancodeEscape | 0x80);
  ASSERT_EQ(machine.Run(show::RunIntro), 0);
  SincResampler resampler(rate, ShowTime(firstFrame));
  std::vector<std::int16_t> expected, card;
  for (const auto& block : recorder.blocks) {
    const platform::AudioBlock view{block.samples.data(), block.samples.size() / 2, block.rate,
                                    block.start};
    resampler.Add(view, expected);
    if (block.rate == recorder.blocks.back().rate) {
      card.insert(card.end(), block.samples.begin(), block.samples.end());
    }
  }
  resampler.Finish(machine.Now(), expected);
  for (std::int16_t& sample : expected) {
    const int v = sample * 50;
    sample = static_cast<std::int16_t>((v + (v < 0 ? -50 : 50)) / 100);
  }
  // The device's file begins with the silence SDL played before the sound started; from the
  // first sound on it is the resampled stream, to the end of the run, with silence only
  // where the queue ran dry (a loaded machine can starve it).
  const auto device = ReadSamples(dir + "/device.raw");
  const std::size_t d = FirstSound(device), e = FirstSound(expected);
  ASSERT_LT(e, expected.size());
  EXPECT_LT(e, static_cast<std::size_t>(rate) / 5);  // the scene's music from its first frame
  const auto heard = Interleave(expected, e, device, d);
  ASSERT_TRUE(heard) << "the device's sound is not the card's at half volume";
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

TEST(LiveRun, MutedTheDeviceGetsOnlySilenceOnTheSameClock) {
  if (kLive == nullptr) GTEST_SKIP() << "needs the trefoil program";
  const TempDir temp("trefoil-mute");
  const std::string& dir = temp.path();
  ChildOptions options = LiveOptions(
      dir, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir + "/device.raw"}},
      {"--start-scene", "1", "--mute"});
  options.setEnv["SDL_VIDEODRIVER"] = "dummy";
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  Child live(options);
  WaitForLog(dir, "at scene 1 (frame ", 20);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  live.Signal(SIGTERM);
  EXPECT_EQ(live.Wait(5), 143);
  const std::string log = ReadFile(dir + "/stderr");
  const auto device = ReadSamples(dir + "/device.raw");
  const int rate = std::atoi(NumberAfter(log, "audio driver disk (").c_str());
  ASSERT_GT(rate, 0) << log;
  EXPECT_GT(device.size(), 2u * static_cast<std::size_t>(rate)) << log;  // over a second taken
  EXPECT_TRUE(std::all_of(device.begin(), device.end(), [](std::int16_t v) { return v == 0; }));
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
                        Case{"no-such-driver", "no audio device", SIGTERM, 143},
                        Case{"dummy", "no sound asked for (--no-sound)", SIGTERM, 143}}) {
    const TempDir temp("trefoil-pace");
    const std::string& dir = temp.path();
    const bool noSound = std::string(c.logged).find("--no-sound") != std::string::npos;
    ChildOptions options = LiveOptions(dir, {{"SDL_AUDIODRIVER", c.driver}},
                                       noSound ? std::vector<std::string>{"--no-sound"}
                                               : std::vector<std::string>{});
    options.setEnv["SDL_VIDEODRIVER"] = "dummy";
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    Child live(options);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    live.Signal(c.signal);
    EXPECT_EQ(live.Wait(5), c.status) << c.driver;  // at once, and cleanly
    const std::string log = ReadFile(dir + "/stderr");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    const auto [emulated, wall] = Pace(log);
    EXPECT_GT(emulated, 2.0) << log;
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
                        Case{"--bogus", 2, "", "trefoil: unknown option '--bogus'\nTry '"}}) {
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

// --list-audio-devices answers without a window; a device asked for by a name it does not
// have is an error that names the way to list them, with the program as it was run here.
TEST(LiveRun, AudioDevicesAreListedAndOneThatCannotOpenIsAnError) {
  if (!HaveWindowTools()) GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg";
  const TempDir temp("trefoil-devices");
  const std::string& dir = temp.path();
  ChildOptions list = LiveOptions(dir, {{"SDL_AUDIODRIVER", "dummy"}}, {"--list-audio-devices"});
  list.stdoutPath = dir + "/stdout";
  list.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  EXPECT_EQ(Child(list).Wait(20), 0) << ReadFile(dir + "/stderr");
  const std::string names = ReadFile(dir + "/stdout");
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(names.back(), '\n');

  VirtualDisplay display(640, 480);
  ASSERT_TRUE(display.ok());
  Child missing(LiveOptions(dir, {{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}},
                            {"--audio-device", "no such device"}));
  EXPECT_EQ(missing.Wait(20), 1);
  const std::string log = ReadFile(dir + "/stderr");
  EXPECT_NE(log.find("trefoil: cannot open the audio device 'no such device': "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("frontends/live/trefoil --list-audio-devices names them)"),
            std::string::npos)
      << log;
}

// Each bad value is named in one line, then the way to the usage (not the usage itself), with
// status 2, before any window.
TEST(LiveRun, EveryBadOptionValueIsNamedInOneLineWithStatusTwo) {
  if (kLive == nullptr) GTEST_SKIP() << "needs the trefoil program";
  const std::string kSize = "--window: expected WIDTHxHEIGHT of at least 320x240 (such as ";
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // the first line of standard error, after "trefoil: "
  };
  const Case cases[] = {
      {{"--window"}, "option '--window' needs a value"},
      {{"--window="}, "option '--window' needs a value, not an empty one"},
      {{"--window", "640"}, kSize + "1600x1200), got '640'"},
      {{"--window=100x100"}, kSize + "1600x1200), got '100x100'"},
      {{"--window", "640x-480"}, kSize + "1600x1200), got '640x-480'"},
      {{"--window", "99999x480"}, kSize + "1600x1200), got '99999x480'"},
      {{"--window", " 640x480"}, kSize + "1600x1200), got ' 640x480'"},
      {{"--fullscreen=yes"}, "option '--fullscreen' takes no value"},
      {{"--scaling", "smooth"}, "--scaling: expected sharp or integer, got 'smooth'"},
      {{"--scaling=Integer"}, "--scaling: expected sharp or integer, got 'Integer'"},
      {{"--volume", "101"}, "--volume: expected a percentage from 0 to 100, got '101'"},
      {{"--volume", "-5"}, "--volume: expected a percentage from 0 to 100, got '-5'"},
      {{"--volume", "50%"}, "--volume: expected a percentage from 0 to 100, got '50%'"},
      {{"--volume", "0x10"}, "--volume: expected a percentage from 0 to 100, got '0x10'"},
      {{"--volume", "--mute"}, "option '--volume' needs a value"},
      {{"--start-scene", "0"}, "--start-scene: expected a scene from 1 to 21, got '0'"},
      {{"--start-scene", "22"}, "--start-scene: expected a scene from 1 to 21, got '22'"},
      {{"--start-scene", "3.5"}, "--start-scene: expected a scene from 1 to 21, got '3.5'"},
      {{"--audio-device", "x", "--no-sound"}, "--audio-device and --no-sound cannot go together"},
      {{"--loop", "--loop"}, "option '--loop' given more than once"},
      {{"--list-audio-devices=all"}, "option '--list-audio-devices' takes no value"},
      {{"--vol", "5"}, "unknown option '--vol'"},
      {{"-f"}, "unknown option '-f'"},
      {{"show.mp4"}, "unexpected argument 'show.mp4'"},
      {{"--mute", "--", "--loop"}, "unexpected argument '--loop'"},
  };
  for (const Case& c : cases) {
    const TempDir temp("trefoil-bad");
    ChildOptions options = LiveOptions(temp.path(), {}, c.arguments);
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::string joined;
    for (const std::string& a : c.arguments) joined += " " + a;
    EXPECT_EQ(Child(options).Wait(20), 2) << joined;
    const std::string log = ReadFile(temp.path() + "/stderr");
    const std::size_t lineEnd = log.find('\n');
    EXPECT_EQ(log.substr(0, lineEnd), "trefoil: " + c.line) << joined;
    EXPECT_EQ(log.substr(lineEnd + 1),
              std::string("Try '") + kLive + " --help' for more information.\n")
        << joined;
  }
}

}  // namespace
}  // namespace frontends::testing

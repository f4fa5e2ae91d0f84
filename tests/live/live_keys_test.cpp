// The window's own keys and the moments of the show it goes to, end to end under Xvfb: pause,
// the screenshot, Page Down, --start-scene, --loop, --fullscreen under a window manager. The
// window is 640×400 with integer scaling, so the screen holds the frames' exact pixels.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/live/live_session.h"

namespace frontends::testing {
namespace {

// Scene starts: the index of the first frame of scenes 3, 4, 12 and 21.
constexpr std::int64_t kScene3 = 1'091, kScene4 = 1'630, kScene5 = 2'706;
// Besides starting their own scenes, kScene5, kScene13 and kFade close the range before them. The
// tests compare against them with `<`, so scene 4 is frames 1630 to 2705 and scene 21, the last
// one --start-scene takes, is 10240 to 10508.
constexpr std::int64_t kScene12 = 5'397, kScene13 = 5'935, kScene21 = 10'240, kFade = 10'509;

// For failure messages: a match on frames 1100 to 1103 reads "1100..1103", no match reads "none".
std::string Shown(const std::optional<std::pair<std::int64_t, std::int64_t>>& found) {
  return found ? std::to_string(found->first) + ".." + std::to_string(found->second) : "none";
}

TEST(LiveKeys, SpacePausesF12SavesTheFrameAndPageDownGoesToTheNextScene) {
  if (!HaveWindowTools()) GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg";
  VirtualDisplay display(800, 600);
  ASSERT_TRUE(display.ok());
  // Spans scenes 3 and 4, so the same object can look up the picture after the start and the one
  // after Page Down.
  const ShowFrames frames(kScene3, kScene5);
  const TempDir temp("trefoil-keys");
  const std::string& dir = temp.path();
  std::vector<std::string> arguments = kExactWindow;
  arguments.insert(arguments.end(), {"--start-scene", "3"});
  // XDG_PICTURES_DIR sends the F12 screenshot into the test's own folder, which the path check
  // below relies on. `live` is declared after `display` and `temp`, so on an early return it is
  // destroyed first, while its display and folder still exist.
  Child live(LiveOptions(dir,
                         {{"DISPLAY", display.name()},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"XDG_PICTURES_DIR", dir}},
                         arguments));
  const auto window = FindWindow(display.name(), dir);
  ASSERT_TRUE(window) << ReadFile(dir + "/stderr");
  ASSERT_EQ(window->width, kExactWidth);
  std::string log = WaitForLog(dir, "up first", 20);
  ASSERT_NE(log.find("starting at scene 3 (the prologue is skipped)"), std::string::npos) << log;
  ASSERT_NE(log.find("at scene 3 (frame 1091,"), std::string::npos) << log;
  // atol gives 0 for text without a number, which is below kScene3, so a missing frame number
  // fails here too.
  EXPECT_GE(std::atol(NumberAfter(log, "trefoil: frame ").c_str()), kScene3) << log;
  std::this_thread::sleep_for(std::chrono::milliseconds(1'000));

  // Scene 3 from its start.
  const auto first = frames.Find(Screenshot(display.name(), *window, dir));
  // A match is a range of frames, and both of its ends must lie in the scene, here 1091 to 1629.
  EXPECT_TRUE(first && first->first >= kScene3 && first->second < kScene4) << Shown(first);

  // F12: the frame on the screen, as trefoil-capture writes it.
  PressKey(display.name(), *window, dir, "F12");
  log = WaitForLog(dir, " saved as ", 5);
  const std::size_t savedAt = log.find(" saved as ");
  ASSERT_NE(savedAt, std::string::npos) << log;
  // Start of the line that holds the match. On the log's first line rfind returns npos, and adding
  // 1 wraps it to 0, which is still the right start.
  const std::size_t lineStart = log.rfind('\n', savedAt) + 1;
  const std::string saved = NumberAfter(log.substr(lineStart), "trefoil: frame ");
  // 10 is the length of " saved as "; the path runs from there to the end of the line.
  const std::string path = log.substr(savedAt + 10, log.find('\n', savedAt) - savedAt - 10);
  ASSERT_FALSE(saved.empty()) << log;
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(path.rfind(dir + "/trefoil-", 0), 0u) << path;
  ChildOptions capture;
  capture.arguments = {TREFOIL_CAPTURE_PROGRAM, "--frames", dir + "/frames", "--frame-range",
                       saved + ":" + saved};
  // The temporary Child lives until the end of this statement, so the capture is waited for before
  // its file is read. A timeout gives nullopt, which differs from 0 and fails as well.
  ASSERT_EQ(Child(capture).Wait(120), 0);
  // Pads the number to six digits as in the capture's file names: "1234" becomes "001234". The min
  // keeps 6 - size from wrapping around when the number is longer than six digits.
  const std::string name = std::string(6 - std::min<std::size_t>(saved.size(), 6), '0') + saved;
  EXPECT_EQ(ReadFile(path), ReadFile(dir + "/frames/frame-" + name + ".png")) << saved;

  // Space: picture and clock stand still, then go on from where they stood.
  PressKey(display.name(), *window, dir, "space");
  log = WaitForLog(dir, "trefoil: paused at ", 5);
  const std::string pausedAt = NumberAfter(log, "trefoil: paused at ");
  ASSERT_FALSE(pausedAt.empty()) << log;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Taken only after a short wait, so that a picture still on its way when the pause was logged
  // does not count as movement.
  const auto still = Screenshot(display.name(), *window, dir);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(still == Screenshot(display.name(), *window, dir)) << "the picture moved";
  const auto paused = frames.Find(still);
  ASSERT_TRUE(paused) << "not a frame of the show";
  PressKey(display.name(), *window, dir, "space");
  log = WaitForLog(dir, "trefoil: resumed at ", 5);
  // Compared as text: the two logged times must agree digit for digit.
  EXPECT_EQ(NumberAfter(log, "trefoil: resumed at "), pausedAt) << "the clock moved";
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const auto moving = Screenshot(display.name(), *window, dir);
  EXPECT_TRUE(frames.Find(moving)) << "not a frame of the show";
  EXPECT_FALSE(moving == still) << "the show did not go on";

  // Page Down: scene 4 from its first frame on.
  const std::size_t before = log.size();
  // "Next" is X11's name for the Page Down key.
  PressKey(display.name(), *window, dir, "Next");
  log = WaitForLog(dir, "at scene 4 (frame 1630,", 20, before);
  ASSERT_NE(log.find("at scene 4 (frame 1630,"), std::string::npos) << log;
  // "up first" is already in the log from the program's start, so both the wait and the number
  // taken afterwards must look only past `before`.
  log = WaitForLog(dir, "up first", 20, before).substr(before);
  EXPECT_GE(std::atol(NumberAfter(log, "trefoil: frame ").c_str()), kScene4) << log;
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const auto next = frames.Find(Screenshot(display.name(), *window, dir));
  EXPECT_TRUE(next && next->first >= kScene4 && next->second < kScene5) << Shown(next);
  live.Signal(SIGTERM);
  // 128 + 15, the number of SIGTERM.
  EXPECT_EQ(live.Wait(10), 143);
  // Read again after the exit, so the search below covers the whole run.
  log = ReadFile(dir + "/stderr");
  // The frontend's keys never reached the emulated keyboard: Space, F12, Page Down.
  for (const char* code : {"39", "B9", "58", "D8", "51", "D1"}) {
    // The codes come in pairs, press and release, the release being the press code with bit 7 set:
    // 39 and B9 for Space.
    EXPECT_EQ(log.find(std::string("trefoil: key ") + code + " at"), std::string::npos) << code;
  }
}

// --start-scene shows that scene first; with --loop the prologue follows the closing page.
TEST(LiveKeys, StartSceneShowsThatSceneFirstAndLoopPlaysAgainFromPowerOn) {
  if (!HaveWindowTools()) GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg";
  struct Case {
    int scene;
    std::int64_t firstFrame, nextScene;
    bool loop;
  };
  // Scene 21 has no scene after it, so the start of the fade bounds it instead.
  for (const Case& c : {Case{12, kScene12, kScene13, false}, Case{21, kScene21, kFade, true}}) {
    SCOPED_TRACE(c.scene);
    const ShowFrames frames(c.firstFrame, c.nextScene);
    VirtualDisplay display(800, 600);
    ASSERT_TRUE(display.ok());
    const TempDir temp("trefoil-scene");
    const std::string& dir = temp.path();
    std::vector<std::string> arguments = kExactWindow;
    arguments.insert(arguments.end(), {"--no-sound", "--start-scene", std::to_string(c.scene)});
    if (c.loop) arguments.push_back("--loop");
    Child live(LiveOptions(dir, {{"DISPLAY", display.name()}}, arguments));
    const auto window = FindWindow(display.name(), dir);
    ASSERT_TRUE(window) << ReadFile(dir + "/stderr");
    std::string log = WaitForLog(dir, "up first", 20);
    // The trailing comma makes the frame number match whole: "5397," is not found in "53970,".
    const std::string arrived = "at scene " + std::to_string(c.scene) + " (frame " +
                                std::to_string(c.firstFrame) + ",";
    ASSERT_NE(log.find(arrived), std::string::npos) << log;
    EXPECT_GE(std::atol(NumberAfter(log, "trefoil: frame ").c_str()), c.firstFrame) << log;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto shown = frames.Find(Screenshot(display.name(), *window, dir));
    EXPECT_TRUE(shown && shown->first >= c.firstFrame && shown->second < c.nextScene)
        << Shown(shown);
    if (c.loop) {
      // Scene 21, the fade and the closing page take about 11 s; then the prologue's page.
      log = WaitForLog(dir, "playing the show again from power-on", 30);
      ASSERT_NE(log.find("playing the show again from power-on"), std::string::npos) << log;
      std::this_thread::sleep_for(std::chrono::milliseconds(1'500));
      const auto page = Screenshot(display.name(), *window, dir);
      // `frames` holds only the scene started with, so a match here would mean that scene is still
      // on the screen.
      ASSERT_FALSE(frames.Find(page));
      int lit = 0;  // white text on black: a page, not a picture of the show
      // Three bytes a pixel; asking for both red and blue leaves out pixels bright in only one of
      // them, such as pure red.
      for (std::size_t i = 0; i < page.size(); i += 3) lit += page[i] > 160 && page[i + 2] > 160;
      EXPECT_GT(lit, 2'000);
      // First and last position are equal when the line occurs at most once; with none, both are
      // npos.
      EXPECT_EQ(log.find("trefoil: exit at"), log.rfind("trefoil: exit at"));  // one end so far
    }
    live.Signal(SIGTERM);
    EXPECT_EQ(live.Wait(10), 143);
  }
}

TEST(LiveKeys, FullscreenStartsFullscreenUnderAWindowManager) {
  if (!HaveWindowTools() || !OnPath("openbox")) {
    GTEST_SKIP() << "needs the trefoil program, Xvfb, xdotool, ffmpeg, openbox";
  }
  VirtualDisplay display(1024, 768);
  ASSERT_TRUE(display.ok());
  const TempDir temp("trefoil-fullscreen");
  const std::string& dir = temp.path();
  ChildOptions manager;
  // An empty configuration keeps the user's own openbox settings out of the test.
  manager.arguments = {"openbox", "--config-file", "/dev/null"};
  manager.setEnv = {{"DISPLAY", display.name()}};
  Child openbox(manager);
  // Gives openbox time to take charge of the display before the window opens.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Child live(LiveOptions(dir, {{"DISPLAY", display.name()}}, {"--fullscreen", "--no-sound"}));
  std::optional<Window> window;
  for (int attempt = 0; attempt < 50; ++attempt) {  // the manager places it, then enlarges it
    window = FindWindow(display.name(), dir);
    // 1024 is the display's full width. After 50 tries the loop ends with whatever was found last,
    // and the checks below report a missing or smaller window.
    if (window && window->width == 1024) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(window) << ReadFile(dir + "/stderr");
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->y, 0);
  EXPECT_EQ(window->width, 1024);
  EXPECT_EQ(window->height, 768);
  live.Signal(SIGTERM);
  EXPECT_EQ(live.Wait(10), 143);
  // Not waited for: a manager still running is killed when `openbox` goes out of scope, before the
  // display it uses.
  openbox.Signal(SIGTERM);
}

}  // namespace
}  // namespace frontends::testing

// --video when ffmpeg fails, stops reading one of its pipes or is stopped: the capture ends at
// once with ffmpeg's own last error line and status 1, and leaves no file behind. Each run is
// bounded by `timeout`, whose status 124 would mean the capture hung.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeout = "timeout 60 ";  // far beyond any of these runs

class VideoFaults : public test_support::ScratchFolderTest {
 protected:
  // An executable `ffmpeg` in bin/ that runs `script` (sh); returns the PATH that finds it.
  std::string FakeFfmpeg(const std::string& script) {
    fs::create_directories(Path("bin"));
    const std::string path = Path("bin/ffmpeg");
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    chmod(path.c_str(), 0755);
    return Path("bin") + ":" + std::getenv("PATH");
  }
  test_support::ShellResult Capture(const std::string& path, const std::string& arguments) {
    return test_support::Shell("PATH='" + path + "' " + kTimeout + TREFOIL_CAPTURE + " " +
                               arguments);
  }
  // The files the run left beside the fake ffmpeg's folder.
  std::vector<std::string> LeftBehind() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "bin") names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

bool HaveFfmpeg() {
  return test_support::Shell("command -v ffmpeg && command -v ffprobe").status == 0;
}

std::string RealFfmpeg() {
  std::string path = test_support::Shell("command -v ffmpeg").output;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

// Fakes that read one pipe and not the other, read nothing, hand their pipes on to a process
// that holds them open unread, die by a signal, or end well before their input does. The first
// two hang a writer that waits on one pipe while the other fills.
TEST_F(VideoFaults, AnFfmpegThatStopsEndsTheRunWithItsLastLine) {
  for (const auto& [name, script, message] :
       std::vector<std::tuple<const char*, const char*, const char*>>{
           {"reads only the sound",
            "cat <&3 >/dev/null\necho 'fake: Error muxing a packet' >&2\nexit 1",
            "trefoil-capture: ffmpeg: fake: Error muxing a packet"},
           {"reads only the pictures",
            "cat >/dev/null\necho 'fake: Error muxing a packet' >&2\nexit 1",
            "trefoil-capture: ffmpeg: fake: Error muxing a packet"},
           {"reads nothing",
            "echo 'fake: first' >&2\nsleep 1\necho 'fake: No space left on device' >&2\nexit 1",
            "trefoil-capture: ffmpeg: fake: No space left on device"},
           {"leaves its pipes open", "exec 4<&0\nsleep 5 <&4 &\necho 'fake: gave up' >&2\nexit 1",
            "trefoil-capture: ffmpeg: fake: gave up"},
           {"is killed", "head -c 300000 >/dev/null\nkill -KILL $$",
            "trefoil-capture: ffmpeg was ended by signal 9"},
           {"ends early", "head -c 300000 >/dev/null\nexit 0",
            "trefoil-capture: ffmpeg ended before the video was complete"}}) {
    SCOPED_TRACE(name);
    const test_support::ShellResult r =
        Capture(FakeFfmpeg(script), "--video '" + Path("x.mp4") + "' --until 30");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
  }
}

// ffmpeg names the file it was given when it cannot write it; that is the temporary file, which
// the user never asked for, so its messages name the video instead.
TEST_F(VideoFaults, FfmpegsMessagesNameTheVideoNotItsTemporaryFile) {
  const test_support::ShellResult r = Capture(
      FakeFfmpeg("for a; do last=$a; done\n"
                 "echo \"fake: no format for '$last'\" >&2\n"
                 "echo \"fake: $last: Invalid argument\" >&2\nexit 1"),
      "--video '" + Path("x.mp4") + "' --until 30");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("ffmpeg: fake: no format for '" + Path("x.mp4") + "'\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("ffmpeg: fake: " + Path("x.mp4") + ": Invalid argument"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("/.x."), std::string::npos) << r.output;
}

// ffmpeg ends itself on SIGTERM and SIGINT (status 255), as when someone stops it by hand.
TEST_F(VideoFaults, AnFfmpegStoppedByASignalEndsTheRun) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
  for (const char* signal : {"TERM", "INT"}) {
    SCOPED_TRACE(signal);
    const std::string path =
        FakeFfmpeg(std::string("( exec </dev/null 3<&- >/dev/null 2>&1; sleep 1; kill -") + signal +
                   " $$ ) &\nexec '" + RealFfmpeg() + "' \"$@\"");
    const test_support::ShellResult r = Capture(path, "--video '" + Path("x.mp4") + "' --until 60");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("trefoil-capture: ffmpeg failed (exit status 255"), std::string::npos)
        << r.output;
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
  }
}

// Containers whose muxers stop reading the pictures until they have sound from further ahead.
TEST_F(VideoFaults, InterleavingContainersAreWrittenWhole) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
  for (const char* extension : {".avi", ".nut", ".ogv", ".flv", ".mxf"}) {
    SCOPED_TRACE(extension);
    const std::string video = Path(std::string("x") + extension);
    const test_support::ShellResult r =
        Capture(std::getenv("PATH"), "--video '" + video + "' --scale 320x200 --until 9");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string duration =
        test_support::Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + video +
                            "'")
            .output;
    EXPECT_NEAR(std::atof(duration.c_str()), 630 * 1796.0 / 125875, 0.1) << duration;
  }
}

// A disk that fills under ffmpeg: a tmpfs of 16 KB in a mount namespace of the run's own.
TEST_F(VideoFaults, AFullDiskEndsTheRunWithFfmpegsReason) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
  if (test_support::Shell("unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs \"" + dir_.string() +
                          "\"'")
          .status != 0) {
    GTEST_SKIP() << "needs a mount namespace (unshare -m) to make a small disk";
  }
  const std::string disk = Path("disk");
  fs::create_directories(disk);
  const test_support::ShellResult r = test_support::Shell(
      std::string(kTimeout) + "unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs \"" + disk +
      "\" && " + TREFOIL_CAPTURE + " --video \"" + disk + "/x.mkv\" --until 40; status=$?; " +
      "echo \"left:[$(ls -A \"" + disk + "\")]\"; exit $status'");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("left:[]"), std::string::npos) << r.output;
}

}  // namespace

// --video: the scaler, the progress bar, and the files ffmpeg writes, checked with ffprobe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell.h"
#include "frontends/capture/video_progress.h"
#include "frontends/capture/video_scaler.h"
#include "frontends/capture/video_writer.h"
#include "tools/common/frame_image.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Runs a shell command line; its exit status, and what it printed in `output`.
int Shell(const std::string& command, std::string& output) {
  test_support::ShellResult result = test_support::Shell(command);
  output = std::move(result.output);
  return result.status;
}

bool HaveFfmpeg() {
  std::string ignored;
  return Shell("command -v ffmpeg && command -v ffprobe", ignored) == 0;
}

std::string Probe(const std::string& file, const std::string& what) {
  std::string out;
  Shell("ffprobe -v error -of default=noprint_wrappers=1 " + what + " '" + file + "'", out);
  return out;
}

class VideoFiles : public test_support::ScratchFolderTest {};

TEST(VideoScaler, SharpTapsBlendOnlyAcrossAPixelEdge) {
  for (const auto& [in, out] :
       {std::pair{720, 1600}, std::pair{400, 1200}, std::pair{720, 3200}, std::pair{200, 1200}}) {
    const auto taps = VideoScaler::AxisTaps(in, out);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(out));
    const int p = out / in;  // whole output pixels of every source pixel at least
    int previous = 0;
    for (int x = 0; x < out; ++x) {
      ASSERT_GE(taps[x].size(), 1u);
      ASSERT_LE(taps[x].size(), 2u);
      int sum = 0;
      for (const auto& tap : taps[x]) sum += tap.weight;
      EXPECT_EQ(sum, VideoScaler::kOne);
      if (taps[x].size() == 2) {
        EXPECT_EQ(taps[x][1].index, taps[x][0].index + 1);
      }
      EXPECT_GE(taps[x][0].index, previous);
      previous = taps[x][0].index;
    }
    // A source pixel that is not at an edge covers p outputs on its own.
    int pure = 0;
    for (int x = 0; x < out; ++x) pure += taps[x].size() == 1 && taps[x][0].index == in / 2;
    EXPECT_GE(pure, p - 1);
    if (out % in == 0) {  // whole multiples are plain nearest neighbour
      for (int x = 0; x < out; ++x) EXPECT_EQ(taps[x][0].index, x / p);
    }
  }
}

TEST(VideoScaler, AreaTapsAverageWhereTheVideoIsSmallerThanThePage) {
  const auto taps = VideoScaler::AxisTaps(720, 320);  // 2.25 page pixels per video pixel
  for (int x = 0; x < 320; ++x) {
    int sum = 0;
    for (const auto& tap : taps[x]) sum += tap.weight;
    EXPECT_EQ(sum, VideoScaler::kOne);
    EXPECT_EQ(taps[x].front().index, x * 9 / 4);
    EXPECT_LE(taps[x].size(), 4u);
  }
}

TEST(VideoScaler, GraphicsPixelsBecomeBlocksOfTheirDacColour) {
  std::vector<std::uint8_t> pixels(platform::kScreenBytes), dac(768);
  for (int i = 0; i < platform::kScreenBytes; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i % 64);
  platform::ScannedFrame frame;
  frame.mode = platform::kGraphicsMode;
  frame.pixels = pixels;
  frame.dac = dac;
  for (const auto& [w, h] : {std::pair{1600, 1200}, std::pair{320, 200}, std::pair{640, 1000}}) {
    VideoScaler scaler(w, h);
    const auto& rgb = scaler.Scale(frame);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(w * h * 3));
    const int a = w / 320, b = h / 200;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 199}, std::pair{123, 45}}) {
      const auto want = DacColour(dac, pixels[y * 320 + x]);
      for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{a - 1, b - 1}}) {
        const std::size_t at = (static_cast<std::size_t>(y * b + dy) * w + x * a + dx) * 3;
        EXPECT_EQ(rgb[at], want[0]) << w << " " << x << "," << y;
        EXPECT_EQ(rgb[at + 1], want[1]);
        EXPECT_EQ(rgb[at + 2], want[2]);
      }
    }
  }
  EXPECT_TRUE(IsVideoSize(320, 200));
  EXPECT_TRUE(IsVideoSize(3200, 2400));
  EXPECT_FALSE(IsVideoSize(1280, 960));  // 4 × 4.8: rows of uneven height
  EXPECT_FALSE(IsVideoSize(0, 0));
}

TEST(VideoProgress, TheLineShowsPercentSecondsAndSpeed) {
  const std::string line = ProgressLine(78.45, 156.9, 2.5);
  EXPECT_EQ(line.substr(0, 32), "[###############...............]");
  EXPECT_NE(line.find(" 50%"), std::string::npos) << line;
  EXPECT_NE(line.find("78.5 s of 156.9 s"), std::string::npos) << line;
  EXPECT_NE(line.find("2.5x"), std::string::npos) << line;
  EXPECT_NE(ProgressLine(200, 156.9, 1).find("100%"), std::string::npos);
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(std::nullopt, {}), 156.9);
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(12.5, {}), 12.5);
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(std::nullopt, {30.0}), 33.4);
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(std::nullopt, {2.0}), 11.3);  // ESC is seen from 7.9 s on
}

TEST_F(VideoFiles, Mp4HasTheExactFrameRateSizeAspectAndLength) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg and ffprobe";
  std::string out;
  ASSERT_EQ(Shell(std::string(TREFOIL_CAPTURE) + " --video '" + Path("a.mp4") + "' --until 1", out),
            0)
      << out;
  const std::string video = Probe(Path("a.mp4"),
                                  "-select_streams v -show_entries stream=codec_name,pix_fmt,"
                                  "width,height,r_frame_rate,nb_frames,display_aspect_ratio");
  for (const char* want : {"codec_name=h264", "pix_fmt=yuv420p", "width=1600", "height=1200",
                           "r_frame_rate=125875/1796", "display_aspect_ratio=4:3",
                           "nb_frames=70"}) {  // the refreshes that start before 1 s
    EXPECT_NE(video.find(want), std::string::npos) << want << "\n" << video;
  }
  const std::string duration =
      Probe(Path("a.mp4"), "-select_streams v -show_entries stream=duration");
  EXPECT_NEAR(std::atof(duration.substr(duration.find('=') + 1).c_str()), 70 * 1796.0 / 125875,
              1e-5);
  EXPECT_NE(Probe(Path("a.mp4"), "-select_streams a -show_entries stream=codec_name")
                .find("codec_name=aac"),
            std::string::npos);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename(), "a.mp4");  // no temporary file left
  }
}

TEST_F(VideoFiles, NativeSizeIsFlaggedFourByThreeAndCarriesExactlyTheFramesSound) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg and ffprobe";
  std::string out;
  ASSERT_EQ(Shell(std::string(TREFOIL_CAPTURE) + " --video '" + Path("a.mkv") +
                      "' --scale 320x200 --wav '" + Path("a.wav") + "' --until 9.5",
                  out),
            0)
      << out;
  const std::string video = Probe(Path("a.mkv"),
                                  "-count_frames -select_streams v -show_entries "
                                  "stream=width,height,sample_aspect_ratio,display_aspect_ratio,"
                                  "nb_read_frames");
  for (const char* want : {"width=320", "height=200", "sample_aspect_ratio=5:6",
                           "display_aspect_ratio=4:3", "nb_read_frames=665"}) {
    EXPECT_NE(video.find(want), std::string::npos) << want << "\n" << video;
  }
  // FLAC keeps the card's rate and every sample: the WAV's first samples, exactly as many as
  // the 665 frames last.
  ASSERT_EQ(
      Shell("ffmpeg -v error -i '" + Path("a.mkv") + "' -f s16le '" + Path("a.raw") + "'", out), 0)
      << out;
  std::ifstream rawFile(Path("a.raw"), std::ios::binary), wavFile(Path("a.wav"), std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(rawFile)), {});
  const std::string wav((std::istreambuf_iterator<char>(wavFile)), {});
  EXPECT_NE(Probe(Path("a.mkv"), "-select_streams a -show_entries stream=sample_rate")
                .find("sample_rate=30870"),
            std::string::npos);
  ASSERT_EQ(raw.size(), VideoWriter::SoundFramesFor(665, 30'870) * 4);
  ASSERT_GT(wav.size(), 44 + raw.size());
  EXPECT_EQ(wav.compare(44, raw.size(), raw), 0);
  EXPECT_NE(raw.find_first_not_of('\0'), std::string::npos);  // the music has begun
}

TEST_F(VideoFiles, WithoutFfmpegItSaysSoAndWritesNothing) {
  std::string out;
  EXPECT_EQ(Shell("PATH='" + Path("empty") + "' " + TREFOIL_CAPTURE + " --video '" + Path("a.mp4") +
                      "' --until 1",
                  out),
            1);
  EXPECT_NE(out.find("ffmpeg"), std::string::npos) << out;
  EXPECT_NE(out.find("not installed"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(VideoFiles, ScaleMustBeAWholeMultipleOfTheScreenAndComeWithVideo) {
  std::string out;
  for (const std::string arguments :
       {"--video x.mp4 --scale 1280x960", "--video x.mp4 --scale 0x0", "--video x.mp4 --scale 1600",
        "--scale 1600x1200", "--video noextension"}) {
    const int status = Shell(std::string(TREFOIL_CAPTURE) + " " + arguments + " --until 0.1", out);
    EXPECT_NE(status, 0) << arguments;
    EXPECT_NE(out.find("trefoil-capture: "), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace tools

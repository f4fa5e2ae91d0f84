// --video: the pictures for the pipe, the progress bar, and the files ffmpeg writes, checked
// with ffprobe and by decoding them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "frontends/capture/video_progress.h"
#include "frontends/capture/video_scaler.h"
#include "frontends/capture/video_writer.h"
#include "tests/support/shell.h"
#include "tools/common/frame_image.h"
#include "tools/common/png.h"

namespace frontends {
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class VideoFiles : public test_support::ScratchFolderTest {
 protected:
  // trefoil-capture with `arguments`; fails the test unless it succeeds.
  void Capture(const std::string& arguments) {
    std::string out;
    ASSERT_EQ(Shell(std::string(TREFOIL_CAPTURE) + " " + arguments, out), 0) << arguments << "\n"
                                                                             << out;
  }
};

platform::ScannedFrame GraphicsFrame(const std::vector<std::uint8_t>& pixels,
                                     const std::vector<std::uint8_t>& dac) {
  platform::ScannedFrame frame;
  frame.mode = platform::kGraphicsMode;
  frame.pixels = pixels;
  frame.dac = dac;
  return frame;
}

// A picture's size from its BMP header (24 bits, rows top down), and where its rows begin.
std::tuple<int, int, std::size_t> BmpLayout(const std::vector<std::uint8_t>& bmp) {
  const auto word = [&bmp](std::size_t at) {
    return static_cast<std::int32_t>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bmp[at + 3]) << 24);
  };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(static_cast<std::size_t>(word(2)), bmp.size());
  EXPECT_EQ(bmp[28], 24);
  const int width = word(18), height = -word(22);
  const auto rows = static_cast<std::size_t>(word(10));
  EXPECT_EQ(bmp.size(), rows + std::size_t{3} * width * height);
  return {width, height, rows};
}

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

// A mode's pictures go down the pipe at the least size that whole-number enlargement of at
// most kMaxPipeFactor turns into the video size; an axis the source does not divide goes at
// the video's own size.
TEST(VideoScaler, PicturesArePipedAtTheLeastSizeThatEnlargesExactly) {
  for (const auto& [source, output, piped] :
       {std::tuple{320, 1600, 320}, std::tuple{200, 1200, 200}, std::tuple{320, 320, 320},
        std::tuple{320, 7680, 640}, std::tuple{200, 4600, 4600}, std::tuple{720, 1600, 1600},
        std::tuple{400, 1200, 400}, std::tuple{720, 2880, 720}, std::tuple{400, 200, 200}}) {
    EXPECT_EQ(VideoScaler::PipeAxis(source, output), piped) << source << " -> " << output;
  }
  const VideoScaler scaler(1600, 1200);
  EXPECT_EQ(scaler.PipeSize(platform::kGraphicsMode).width, 320);
  EXPECT_EQ(scaler.PipeSize(platform::kTextMode).width, 1600);
  EXPECT_EQ(scaler.PipeSize(platform::kTextMode).height, 400);
}

TEST(VideoScaler, GraphicsPixelsBecomeBlocksOfTheirDacColour) {
  std::vector<std::uint8_t> pixels(platform::kScreenBytes), dac(768);
  for (int i = 0; i < platform::kScreenBytes; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i % 64);
  const platform::ScannedFrame frame = GraphicsFrame(pixels, dac);
  for (const auto& [w, h] : {std::pair{1600, 1200}, std::pair{7680, 4800}}) {
    VideoScaler scaler(w, h);
    const PipePicture picture = scaler.Picture(frame);
    const auto [width, height, rows] = BmpLayout(*picture);
    ASSERT_EQ(width, scaler.PipeSize(platform::kGraphicsMode).width);
    ASSERT_EQ(height, scaler.PipeSize(platform::kGraphicsMode).height);
    const int a = width / 320, b = height / 200;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 199}, std::pair{123, 45}}) {
      const auto want = tools::DacColour(dac, pixels[y * 320 + x]);
      for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{a - 1, b - 1}}) {
        const std::size_t at =
            rows + (static_cast<std::size_t>(y * b + dy) * width + x * a + dx) * 3;
        EXPECT_EQ((*picture)[at], want[2]) << w << " " << x << "," << y;  // blue first
        EXPECT_EQ((*picture)[at + 1], want[1]);
        EXPECT_EQ((*picture)[at + 2], want[0]);
      }
    }
  }
  EXPECT_TRUE(IsVideoSize(320, 200));
  EXPECT_TRUE(IsVideoSize(3200, 2400));
  EXPECT_FALSE(IsVideoSize(1280, 960));  // 4 × 4.8: rows of uneven height
  EXPECT_FALSE(IsVideoSize(0, 0));
}

// An unchanged frame is the same picture again (nothing is scaled twice); a change to the DAC
// alone is a new picture.
TEST(VideoScaler, AnUnchangedFrameGivesTheSamePicture) {
  std::vector<std::uint8_t> pixels(platform::kScreenBytes, 9), dac(768, 0);
  VideoScaler scaler(640, 400);
  const PipePicture first = scaler.Picture(GraphicsFrame(pixels, dac));
  EXPECT_EQ(scaler.Picture(GraphicsFrame(pixels, dac)), first);
  dac[9 * 3] = 63;
  const PipePicture red = scaler.Picture(GraphicsFrame(pixels, dac));
  EXPECT_NE(red, first);
  EXPECT_EQ((*red)[std::get<2>(BmpLayout(*red)) + 2], 255);
}

// Where the video is a whole multiple of the page, the page goes down the pipe as it is drawn.
TEST(VideoScaler, ATextPageAtAWholeMultipleIsPipedAsDrawn) {
  std::vector<std::uint8_t> text(platform::kTextBytes), dac(768);
  for (int i = 0; i < platform::kTextBytes; ++i) text[i] = static_cast<std::uint8_t>(i * 13 + 1);
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i * 5 % 64);
  platform::ScannedFrame frame;
  frame.mode = platform::kTextMode;
  frame.text = text;
  frame.dac = dac;
  VideoScaler scaler(2880, 400);
  const PipePicture picture = scaler.Picture(frame);
  const auto [width, height, rows] = BmpLayout(*picture);
  ASSERT_EQ(width, tools::kTextPixelWidth);
  ASSERT_EQ(height, tools::kTextPixelHeight);
  const tools::IndexedImage page = tools::TextFrameImage(frame);
  int differing = 0;
  for (std::size_t i = 0; i < page.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      differing += (*picture)[rows + i * 3 + 2 - c] != page.palette[page.pixels[i]][c];
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(VideoProgress, TheLineShowsPercentSecondsAndSpeed) {
  const std::string line = ProgressLine(78.45, 156.9, 2.5);
  EXPECT_EQ(line.substr(0, 32), "[###############...............]");
  EXPECT_NE(line.find(" 50%"), std::string::npos) << line;
  EXPECT_NE(line.find("78.5 s of 156.9 s"), std::string::npos) << line;
  EXPECT_NE(line.find("2.5x"), std::string::npos) << line;
  EXPECT_NE(ProgressLine(200, 156.9, 1).find("100%"), std::string::npos);
  const show::RunLength length{7.9, 156.9, 3.4};
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(length, std::nullopt, {}), 156.9);
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(length, 12.5, {}), 12.5);
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(length, std::nullopt, {30.0}), 33.4);
  EXPECT_DOUBLE_EQ(ExpectedRunSeconds(length, std::nullopt, {2.0}), 11.3);  // ESC from 7.9 s on
}

// Elsewhere than on a terminal (a log of ./run, a pipe) the progress is a line of its own at
// each interval, and a run shorter than one interval writes nothing at all.
TEST(VideoProgress, ElsewhereThanOnATerminalALineAtEachIntervalAndNothingForAShortRun) {
  for (const auto& [interval, lines] : {std::pair{0.0, 3}, std::pair{3600.0, 0}}) {
    testing::internal::CaptureStderr();
    {
      ProgressBar bar(100, false, interval);
      bar.Update(10);
      bar.Update(20);
      bar.Done(100);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), lines) << log;
    EXPECT_EQ(log.find('\r'), std::string::npos) << log;
    if (lines > 0) {
      EXPECT_NE(log.find("trefoil-capture: [#"), std::string::npos) << log;
    }
  }
}

TEST_F(VideoFiles, Mp4HasTheExactFrameRateSizeAspectTagsAndLength) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg and ffprobe";
  Capture("--video '" + Path("a.mp4") + "' --until 1");
  const std::string video =
      Probe(Path("a.mp4"),
            "-select_streams v -show_entries stream=codec_name,pix_fmt,width,height,"
            "r_frame_rate,nb_frames,display_aspect_ratio,color_space,color_primaries,"
            "color_transfer,color_range");
  for (const char* want : {"codec_name=h264", "pix_fmt=yuv420p", "width=1600", "height=1200",
                           "r_frame_rate=125875/1796", "display_aspect_ratio=4:3",
                           "nb_frames=70",  // the refreshes that start before 1 s
                           "color_space=smpte170m", "color_primaries=bt709",
                           "color_transfer=iec61966-2-1", "color_range=tv"}) {
    EXPECT_NE(video.find(want), std::string::npos) << want << "\n" << video;
  }
  const std::string duration =
      Probe(Path("a.mp4"), "-select_streams v -show_entries stream=duration");
  EXPECT_NEAR(std::atof(duration.substr(duration.find('=') + 1).c_str()), 70 * 1796.0 / 125875,
              1e-5);
  const std::string sound =
      Probe(Path("a.mp4"), "-select_streams a -show_entries stream=codec_name,sample_rate");
  EXPECT_NE(sound.find("codec_name=aac"), std::string::npos) << sound;
  EXPECT_NE(sound.find("sample_rate=48000"), std::string::npos) << sound;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename(), "a.mp4");  // no temporary file left
  }
}

TEST_F(VideoFiles, NativeSizeIsFlaggedFourByThreeAndCarriesExactlyTheFramesSound) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg and ffprobe";
  Capture("--video '" + Path("a.mkv") + "' --scale 320x200 --wav '" + Path("a.wav") +
          "' --until 9.5");
  const std::string video = Probe(Path("a.mkv"),
                                  "-count_frames -select_streams v -show_entries "
                                  "stream=width,height,sample_aspect_ratio,display_aspect_ratio,"
                                  "nb_read_frames,color_space,color_range");
  for (const char* want :
       {"width=320", "height=200", "sample_aspect_ratio=5:6", "display_aspect_ratio=4:3",
        "nb_read_frames=665", "color_space=smpte170m", "color_range=tv"}) {
    EXPECT_NE(video.find(want), std::string::npos) << want << "\n" << video;
  }
  // FLAC keeps the card's rate and every sample: the WAV's first samples, exactly as many as
  // the 665 frames last.
  std::string out;
  ASSERT_EQ(
      Shell("ffmpeg -v error -i '" + Path("a.mkv") + "' -f s16le '" + Path("a.raw") + "'", out), 0)
      << out;
  const std::string raw = ReadFile(Path("a.raw")), wav = ReadFile(Path("a.wav"));
  EXPECT_NE(Probe(Path("a.mkv"), "-select_streams a -show_entries stream=sample_rate")
                .find("sample_rate=30870"),
            std::string::npos);
  ASSERT_EQ(raw.size(), VideoWriter::SoundFramesFor(665, 30'870) * 4);
  ASSERT_GT(wav.size(), 44 + raw.size());
  EXPECT_EQ(wav.compare(44, raw.size(), raw), 0);
  EXPECT_NE(raw.find_first_not_of('\0'), std::string::npos);  // the music has begun
}

// A PNG of a frame, enlarged by whole numbers to width × height: RGB, and the luma that BT.601
// in the limited range gives it.
struct Expected {
  std::vector<std::uint8_t> rgb, luma;
  std::vector<bool> grey;
};

Expected EnlargedPng(const std::string& path, int width, int height) {
  const std::string bytes = ReadFile(path);
  tools::IndexedImage image;
  std::string error;
  EXPECT_TRUE(tools::DecodeIndexedPng({bytes.begin(), bytes.end()}, image, error)) << path << error;
  Expected expected;
  if (image.width == 0) return expected;
  const int a = width / image.width, b = height / image.height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto& c = image.palette[image.pixels[(y / b) * image.width + x / a]];
      expected.rgb.insert(expected.rgb.end(), c.begin(), c.end());
      const double luma = 16 + (65.481 * c[0] + 128.553 * c[1] + 24.966 * c[2]) / 255;
      expected.luma.push_back(static_cast<std::uint8_t>(std::lround(luma)));
      expected.grey.push_back(c[0] == c[1] && c[1] == c[2]);
    }
  }
  return expected;
}

// Frame `index` of a video as ffmpeg decodes it: RGB as the tags say, and the luma as coded.
std::pair<std::string, std::string> DecodedFrame(const std::string& video, int index,
                                                 const std::string& scratch) {
  std::pair<std::string, std::string> decoded;
  for (auto [format, into] :
       {std::pair{"rgb24", &decoded.first}, std::pair{"yuv420p", &decoded.second}}) {
    const std::string raw = scratch + "/decoded." + format;
    std::string out;
    EXPECT_EQ(
        Shell("ffmpeg -v error -i '" + video + "' -vf \"select='eq(n," + std::to_string(index) +
                  ")'\" -vsync 0 -pix_fmt " + format + " -f rawvideo -y '" + raw + "'",
              out),
        0)
        << out;
    *into = ReadFile(raw);
  }
  decoded.second.resize(decoded.first.size() / 3);  // the luma plane comes first
  return decoded;
}

// A frame decoded from the video, converted back to RGB as its tags say, against its PNG
// enlarged the way the video enlarges it: equal within the codec's error. Its luma, as coded,
// is the BT.601 limited-range luma of the PNG's colours. Each size makes its mode a whole
// multiple: a text pixel 4×1 at 2880×400, a graphics pixel 2×2 at 640×400.
TEST_F(VideoFiles, DecodedFramesMatchTheirPngs) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg and ffprobe";
  for (const auto& [name, width, height, index, until] :
       {std::tuple{"text.mp4", 2880, 400, 300, "4.4"},         // the prologue's page
        std::tuple{"presents.mkv", 640, 400, 900, "12.9"}}) {  // red lettering
    SCOPED_TRACE(name);
    const std::string video = Path(name);
    Capture("--video '" + video + "' --scale " + std::to_string(width) + "x" +
            std::to_string(height) + " --frames '" + Path("png") + "' --frame-range " +
            std::to_string(index) + ":" + std::to_string(index) + " --until " + until);
    char png[32];
    std::snprintf(png, sizeof png, "png/frame-%06d.png", index);
    const Expected expected = EnlargedPng(Path(png), width, height);
    const auto [rgb, luma] = DecodedFrame(video, index, dir_.string());
    ASSERT_EQ(rgb.size(), expected.rgb.size());
    ASSERT_EQ(luma.size(), expected.luma.size());
    double squares = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      const double d = static_cast<std::uint8_t>(rgb[i]) - expected.rgb[i];
      squares += d * d;
    }
    const double psnr = 10 * std::log10(255.0 * 255.0 * rgb.size() / squares);
    EXPECT_GT(psnr, 35);
    // Luma errors summed over the grey pixels and over the coloured ones: with another matrix
    // the red lettering's are 8 on average, with the full range every pixel's are 16 or more.
    const double limit[2] = {1.0, 5.0};
    double lumaError[2] = {0, 0};
    std::size_t count[2] = {0, 0};
    for (std::size_t i = 0; i < luma.size(); ++i) {
      const int kind = expected.grey[i] ? 0 : 1;
      lumaError[kind] += std::abs(static_cast<std::uint8_t>(luma[i]) - expected.luma[i]);
      ++count[kind];
    }
    for (int kind : {0, 1}) {
      if (count[kind] > 0) {
        EXPECT_LT(lumaError[kind] / count[kind], limit[kind]) << (kind ? "coloured" : "grey");
      }
    }
    fs::remove_all(Path("png"));
  }
}

TEST_F(VideoFiles, TwoRunsWriteTheSameBytes) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg and ffprobe";
  for (const char* extension : {".mkv", ".mp4", ".webm"}) {
    for (const char* run : {"a", "b"}) {
      Capture("--video '" + Path(run + std::string(extension)) + "' --scale 320x200 --until 8.5");
    }
    const std::string a = ReadFile(Path("a" + std::string(extension)));
    EXPECT_GT(a.size(), 10000u) << extension;
    EXPECT_TRUE(a == ReadFile(Path("b" + std::string(extension)))) << extension;
  }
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
}  // namespace frontends

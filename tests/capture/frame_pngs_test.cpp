// --frames: the pool writes what one thread would, frame by frame in order, replacing what was
// there whole, and each PNG says its pixels' shape in a pHYs chunk that libpng reads as the PNG
// standard has it.
#include "frontends/capture/frame_pngs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell.h"
#include "tools/common/frame_png.h"
#include "tools/common/signal_cleanup.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Frames with contents of their own: graphics frames whose pixels and DAC follow the index,
// and every third frame a text page; frames 12 to 16 the same text page as frame 11.
struct Frames {
  std::vector<std::vector<std::uint8_t>> contents, dacs;
  std::vector<platform::ScannedFrame> frames;
  explicit Frames(int count) {
    contents.resize(count);
    dacs.resize(count);
    for (int i = 0; i < count; ++i) {
      const bool text = i % 3 == 2;
      contents[i].resize(text ? platform::kTextBytes : platform::kScreenBytes);
      for (std::size_t k = 0; k < contents[i].size(); ++k) {
        contents[i][k] = static_cast<std::uint8_t>(k * (i + 3) + (k >> 8));
      }
      dacs[i].resize(768);
      for (int k = 0; k < 768; ++k) dacs[i][k] = static_cast<std::uint8_t>((k + i * 7) % 64);
    }
    for (int i = 0; i < count; ++i) {
      const int from = i >= 12 && i <= 16 ? 11 : i;
      platform::ScannedFrame frame;
      frame.index = i;
      frame.mode = from % 3 == 2 ? platform::kTextMode : platform::kGraphicsMode;
      (from % 3 == 2 ? frame.text : frame.pixels) = contents[from];
      frame.dac = dacs[from];
      frames.push_back(frame);
    }
  }
};

class FramePngsTest : public test_support::ScratchFolderTest {};

// The pool's tests run on every kind of temporary file: unnamed ones linked into place by their
// descriptor or through /proc (where the scratch folder's file system has them, and the kernel
// allows the link), and named ones renamed.
class FramePngsPaths : public test_support::ScratchFolderTest,
                       public ::testing::WithParamInterface<tools::OutputFile::Temporary> {};

INSTANTIATE_TEST_SUITE_P(Temporaries, FramePngsPaths,
                         ::testing::Values(tools::OutputFile::Temporary::kUnnamed,
                                           tools::OutputFile::Temporary::kUnnamedThroughProc,
                                           tools::OutputFile::Temporary::kNamed),
                         [](const auto& testCase) {
                           switch (testCase.param) {
                             case tools::OutputFile::Temporary::kUnnamed: return "Unnamed";
                             case tools::OutputFile::Temporary::kUnnamedThroughProc:
                               return "UnnamedThroughProc";
                             case tools::OutputFile::Temporary::kNamed: break;
                           }
                           return "Named";
                         });

TEST_P(FramePngsPaths, ThePoolWritesWhatOneThreadWouldForTheRange) {
  const Frames input(40);
  FramePngs pngs(dir_.string(), 5, 30, 3, GetParam());
  for (const auto& frame : input.frames) ASSERT_TRUE(pngs.Frame(frame));
  ASSERT_TRUE(pngs.Finish()) << pngs.error();
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".png");
  }
  EXPECT_EQ(files, 26u);
  for (int i = 5; i <= 30; ++i) {
    EXPECT_EQ(ReadBytes(FrameFileName(dir_.string(), i, "png")), tools::FramePng(input.frames[i]))
        << i;
  }
}

// A frame is written as soon as it comes, not when later frames push it or the run ends: each
// is waited for before the next is queued, whether the threads are asleep or just done.
TEST_F(FramePngsTest, EachFrameIsWrittenWithoutWaitingForTheNext) {
  const Frames input(12);
  FramePngs pngs(dir_.string(), 0, -1, 3);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(pngs.Frame(input.frames[i]));
    const std::string name = FrameFileName(dir_.string(), i, "png");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(name) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(i % 2 == 0 ? 1 : 0));
    }
    ASSERT_TRUE(fs::exists(name)) << i;
  }
  ASSERT_TRUE(pngs.Finish()) << pngs.error();
}

// Files go in frame order: when one cannot be written, every frame before it is there and
// none after it, however far the encoders had got.
TEST_P(FramePngsPaths, AFrameThatCannotBeWrittenEndsTheFolderThere) {
  const Frames input(60);
  fs::create_directories(FrameFileName(dir_.string(), 20, "png"));  // in the way of frame 20
  FramePngs pngs(dir_.string(), 0, -1, 4, GetParam());
  bool accepted = true;
  for (const auto& frame : input.frames) accepted = accepted && pngs.Frame(frame);
  EXPECT_FALSE(pngs.Finish() && accepted);
  EXPECT_NE(pngs.error().find("frame-000020.png"), std::string::npos) << pngs.error();
  for (int i = 0; i < 60; ++i) {
    const std::string name = FrameFileName(dir_.string(), i, "png");
    if (i < 20) {
      EXPECT_TRUE(fs::is_regular_file(name)) << i;
    } else if (i > 20) {
      EXPECT_FALSE(fs::exists(name)) << i;
    }
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 21u);  // no temporary left
}

// A folder written before: each frame's file is replaced whole by a new one, never written
// over in place (another name of the old file keeps the old bytes), and no temporary stays.
// A device under a frame's name is written to, as it is, and stays.
TEST_P(FramePngsPaths, FilesOfAnEarlierRunAreReplacedWhole) {
  const Frames input(24);
  for (int i = 0; i < 24; i += 2) {
    std::ofstream(FrameFileName(dir_.string(), i, "png")) << "from an earlier run " << i;
  }
  const fs::path other = dir_ / "other-name";
  fs::create_hard_link(FrameFileName(dir_.string(), 6, "png"), other);
  const std::string device = FrameFileName(dir_.string(), 9, "png");
  fs::create_symlink("/dev/null", device);
  FramePngs pngs(dir_.string(), 0, -1, 4, GetParam());
  for (const auto& frame : input.frames) ASSERT_TRUE(pngs.Frame(frame));
  ASSERT_TRUE(pngs.Finish()) << pngs.error();
  for (int i = 0; i < 24; ++i) {
    if (i == 9) continue;
    EXPECT_EQ(ReadBytes(FrameFileName(dir_.string(), i, "png")), tools::FramePng(input.frames[i]))
        << i;
  }
  EXPECT_TRUE(fs::is_symlink(device));
  EXPECT_TRUE(fs::is_character_file(device));
  const std::string old = "from an earlier run 6";
  EXPECT_EQ(ReadBytes(other.string()), std::vector<std::uint8_t>(old.begin(), old.end()));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 25u);
}

std::size_t HiddenFiles(const fs::path& folder) {
  std::size_t hidden = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    hidden += entry.path().filename().string().front() == '.';
  }
  return hidden;
}

// With named temporaries and the first frame's name a FIFO no one reads, the pool fills up
// behind that frame with as many hidden temporaries as it may hold (more threads than a run
// is given, and so more files than its cap). A signal then removes every one of them.
TEST_F(FramePngsTest, ASignalRemovesEveryTemporaryOfAFullPool) {
  const Frames input(400);
  ASSERT_EQ(mkfifo(FrameFileName(dir_.string(), 0, "png").c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tools::InstallSignalCleanup();
    FramePngs pngs(dir_.string(), 0, -1, 24, tools::OutputFile::Temporary::kNamed);
    for (const auto& frame : input.frames) pngs.Frame(frame);  // waits for room from here on
    _exit(0);
  }
  // The temporaries come until the pool is full; then none for a while.
  std::size_t hidden = 0;
  auto still = std::chrono::steady_clock::now();
  const auto deadline = still + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline &&
         (hidden == 0 || std::chrono::steady_clock::now() - still < std::chrono::seconds(1))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::size_t now = HiddenFiles(dir_);
    if (now != hidden) still = std::chrono::steady_clock::now();
    hidden = now;
  }
  EXPECT_GT(hidden, 200u);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_EQ(HiddenFiles(dir_), 0u);
}

// Whether this kernel lets this process link an unnamed file in `folder` by its descriptor
// (older kernels want CAP_DAC_READ_SEARCH for it).
bool DescriptorLinks(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const fs::path name = folder / "descriptor-link";
  const bool linked = linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  close(fd);
  if (linked) fs::remove(name);
  return linked;
}

// The kind of temporary asked for is kept where it works in the folder, else the next one that
// does; trying it leaves nothing behind.
TEST_F(FramePngsTest, EachKindOfTemporaryIsKeptWhereItWorks) {
  using Temporary = tools::OutputFile::Temporary;
  const std::string here = dir_.string(), missing = Path("missing");
  const Temporary unnamed =
      DescriptorLinks(dir_) ? Temporary::kUnnamed : Temporary::kUnnamedThroughProc;
  for (const auto& [folder, wanted, kept] :
       {std::tuple{here, Temporary::kUnnamed, unnamed},
        std::tuple{here, Temporary::kUnnamedThroughProc, Temporary::kUnnamedThroughProc},
        std::tuple{here, Temporary::kNamed, Temporary::kNamed},
        std::tuple{missing, Temporary::kUnnamed, Temporary::kNamed},
        std::tuple{missing, Temporary::kUnnamedThroughProc, Temporary::kNamed}}) {
    EXPECT_EQ(tools::OutputFile::TemporaryFor(folder, wanted), kept)
        << folder << " " << static_cast<int>(wanted);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

struct Aspect {
  float ratio = 0;  // png_get_pixel_aspect_ratio: a pixel's width over its height
  png_uint_32 x = 0, y = 0;
  int unit = -1;
};

Aspect ReadAspect(const std::string& path) {
  Aspect aspect;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return aspect;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    aspect.ratio = png_get_pixel_aspect_ratio(png, info);
    png_get_pHYs(png, info, &aspect.x, &aspect.y, &aspect.unit);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return aspect;
}

std::uint32_t Crc(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// On the 4:3 monitor a 320×200 pixel is 5 wide to 6 tall, and a 720×400 pixel 20 to 27: so a
// unit holds 6 of them across for 5 down (and 27 for 20), with no unit of length given. And
// the files are the very bytes the capture has always written for these frames (a text page,
// a dark picture, the first picture, one in the middle of the show): the encoder's speed-ups
// change nothing in them.
TEST_F(FramePngsTest, PixelsAreAsWideAsTheMonitorShowedThem) {
  const std::string capture = std::string(TREFOIL_CAPTURE) + " --frames '" + dir_.string() + "'";
  const test_support::ShellResult r =
      test_support::Shell(capture + " --frame-range 549:553 --until 8 && " + capture +
                          " --frame-range 5000:5000 --until 72");
  ASSERT_EQ(r.status, 0) << r.output;
  for (const auto& [frame, size, crc] :
       {std::tuple{549, 9534u, 0x8d2a5317u}, std::tuple{551, 1161u, 0x0d175471u},
        std::tuple{553, 7215u, 0x82af8a1cu}, std::tuple{5000, 29566u, 0x85659477u}}) {
    const std::vector<std::uint8_t> png = ReadBytes(FrameFileName(dir_.string(), frame, "png"));
    EXPECT_EQ(png.size(), size) << frame;
    EXPECT_EQ(Crc(png), crc) << frame;
  }
  for (const auto& [frame, x, y] : {std::tuple{549, 27u, 20u}, std::tuple{553, 6u, 5u}}) {
    const Aspect aspect = ReadAspect(FrameFileName(dir_.string(), frame, "png"));
    EXPECT_EQ(aspect.x, x) << frame;
    EXPECT_EQ(aspect.y, y) << frame;
    EXPECT_EQ(aspect.unit, PNG_RESOLUTION_UNKNOWN) << frame;
    EXPECT_FLOAT_EQ(aspect.ratio, static_cast<float>(y) / static_cast<float>(x)) << frame;
  }
}

// Some sandboxes show an unnamed file in /proc/self/fd yet refuse to link it by that name. Here
// the capture's /proc/self/fd is an empty folder (in a mount namespace of its own, where one can
// be had): the frames are linked by their descriptors where the kernel allows it, else take
// named temporaries, the same bytes either way, nothing left beside them.
TEST_F(FramePngsTest, WhereUnnamedFilesCannotBeLinkedNamedOnesServe) {
  const std::string empty = Path("empty"), plain = Path("plain"), boxed = Path("boxed");
  fs::create_directories(empty);
  const std::string box =
      "unshare -m sh -c 'mount --bind \"$0\" /proc/$$/fd && exec \"$@\"' '" + empty + "' ";
  if (test_support::Shell(box + "true").status != 0) {
    GTEST_SKIP() << "no mount namespace can be made here";
  }
  const std::string capture = std::string(TREFOIL_CAPTURE) + " --frame-range 549:553 --until 8";
  const test_support::ShellResult r = test_support::Shell(
      capture + " --frames '" + plain + "' && " + box + capture + " --frames '" + boxed + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  for (int i = 549; i <= 553; ++i) {
    const std::vector<std::uint8_t> png = ReadBytes(FrameFileName(plain, i, "png"));
    EXPECT_FALSE(png.empty()) << i;
    EXPECT_EQ(ReadBytes(FrameFileName(boxed, i, "png")), png) << i;
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(boxed)) ++entries;
  EXPECT_EQ(entries, 5u);
}

}  // namespace
}  // namespace frontends

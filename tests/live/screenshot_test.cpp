// F12's file: the capture's bytes for the frame, a name from the local time that never
// replaces a file, and the folder it goes to.
#include "frontends/live/screenshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/shell.h"
#include "tools/common/frame_png.h"

namespace frontends {
namespace {

class Screenshot : public test_support::ScratchFolderTest {};

std::vector<std::uint8_t> Read(const std::string& path) {
  // Binary mode keeps the bytes exact for the comparison with the PNG; a file that can't be opened
  // reads as empty, so the comparison fails.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Screenshot, IsTheCapturesPngUnderANameThatReplacesNothing) {
  std::vector<std::uint8_t> pixels(platform::kScreenBytes), dac(768);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  // DAC components have six bits, so the ramp stays within 0 to 63.
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<std::uint8_t>(i % 64);
  platform::ScannedFrame frame;
  frame.index = 1234;
  frame.mode = platform::kGraphicsMode;
  frame.pixels = pixels;
  frame.dac = dac;
  // The file name comes from local time, so the zone is fixed here and tzset makes the C library
  // take it up; otherwise the expected names would depend on the machine's zone.
  setenv("TZ", "UTC", 1);
  tzset();
  // The first term is midnight and 3,723 s is 3,600 + 2 × 60 + 3, which gives 010203 in the name.
  constexpr std::time_t kWhen = 1'798'761'600 + 3'723;  // 2027-01-01 01:02:03 UTC
  std::string first, second, error;
  ASSERT_TRUE(SaveScreenshot(frame, dir_.string(), kWhen, first, error)) << error;
  // The same folder and second make the plain name taken, so this save must move on to the suffix
  // -2.
  ASSERT_TRUE(SaveScreenshot(frame, dir_.string(), kWhen, second, error)) << error;
  EXPECT_EQ(first, Path("trefoil-20270101-010203.png"));
  EXPECT_EQ(second, Path("trefoil-20270101-010203-2.png"));
  EXPECT_EQ(Read(first), tools::FramePng(frame));
  EXPECT_EQ(Read(second), tools::FramePng(frame));
  // A missing folder is not created: the save fails and the error names the folder.
  EXPECT_FALSE(SaveScreenshot(frame, Path("no-such-folder"), kWhen, first, error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST_F(Screenshot, GoesToThePicturesFolderWhereOneIsNamedElseTheCurrentOne) {
  setenv("XDG_PICTURES_DIR", dir_.c_str(), 1);
  EXPECT_EQ(PictureFolder(), dir_.string());
  // Nothing creates this folder, so a set variable alone is not enough.
  setenv("XDG_PICTURES_DIR", Path("missing").c_str(), 1);
  EXPECT_EQ(PictureFolder(), ".");
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(PictureFolder(), ".");
}

}  // namespace
}  // namespace frontends

// The stored module in other players: openmpt123 and xmp load it without complaint and give
// it the song's length, 41 orders of 3.84 s, 157.44 s.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/shell.h"

namespace {

const std::string kModule = TREFOIL_SOURCE_DIR "/assets/music.mod";

// The search is case-sensitive and also matches inside longer words, which the checks for
// complaints below rely on.
bool Mentions(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// A row lasts 3 ticks of 20 ms at the default tempo, so an order takes 64 × 3 × 0.02 = 3.84 s and
// 41 orders take 157.44 s, which is 2 minutes 37.440.
TEST(OtherTrackers, Openmpt123ReadsTheSongAs157_44Seconds) {
  const test_support::ShellResult out = test_support::Shell("openmpt123 --info '" + kModule + "'");
  ASSERT_EQ(out.status, 0) << out.output;
  EXPECT_TRUE(Mentions(out.output, "Duration...: 02:37.440")) << out.output;
  EXPECT_TRUE(Mentions(out.output, "Orders.....: 41")) << out.output;
  EXPECT_TRUE(Mentions(out.output, "Channels...: 8")) << out.output;
  EXPECT_FALSE(Mentions(out.output, "warning") || Mentions(out.output, "error")) << out.output;
}

TEST(OtherTrackers, XmpLoadsItWithoutComplaint) {
  const test_support::ShellResult out = test_support::Shell("xmp --load-only '" + kModule + "'");
  ASSERT_EQ(out.status, 0) << out.output;
  // This report drops the fraction: 157.44 s reads as 2min37s.
  EXPECT_TRUE(Mentions(out.output, "Duration     : 2min37s")) << out.output;
  EXPECT_TRUE(Mentions(out.output, "Module length: 41 patterns")) << out.output;
  // Without its first letter the word matches both "Error" and "error".
  EXPECT_FALSE(Mentions(out.output, "warning") || Mentions(out.output, "rror")) << out.output;
}

}  // namespace

// The stored module in other players: openmpt123 and xmp load it without complaint and give
// it the song's length, 41 orders of 3.84 s, 157.44 s.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

const std::string kModule = TREFOIL_SOURCE_DIR "/assets/music.mod";

struct Output {
  int status = -1;
  std::string text;  // standard output and standard error together
};

Output RunCommand(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.text.append(buffer, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

bool Mentions(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

TEST(OtherTrackers, Openmpt123ReadsTheSongAs157_44Seconds) {
  const Output out = RunCommand("openmpt123 --info '" + kModule + "'");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_TRUE(Mentions(out.text, "Duration...: 02:37.440")) << out.text;
  EXPECT_TRUE(Mentions(out.text, "Orders.....: 41")) << out.text;
  EXPECT_TRUE(Mentions(out.text, "Channels...: 8")) << out.text;
  EXPECT_FALSE(Mentions(out.text, "warning") || Mentions(out.text, "error")) << out.text;
}

TEST(OtherTrackers, XmpLoadsItWithoutComplaint) {
  const Output out = RunCommand("xmp --load-only '" + kModule + "'");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_TRUE(Mentions(out.text, "Duration     : 2min37s")) << out.text;
  EXPECT_TRUE(Mentions(out.text, "Module length: 41 patterns")) << out.text;
  EXPECT_FALSE(Mentions(out.text, "warning") || Mentions(out.text, "rror")) << out.text;
}

}  // namespace

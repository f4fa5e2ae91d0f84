// `cmake --install` of this build: the files it puts where, under a prefix and under DESTDIR;
// the manual pages render without a warning and name every option; the desktop entry and the
// AppStream file pass their validators; the installed window names the installed capture tool.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using test_support::Shell;

#ifdef TREFOIL_LIVE_PROGRAM
// Set by the same macro that guards the window's manual page below, so that tests can skip at run
// time and still compile without the window.
constexpr bool kHaveWindow = true;
#else
constexpr bool kHaveWindow = false;
#endif

// Single-quoted for the shell.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // The shell has no escape inside single quotes, so each one closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'. Spaces and $ need nothing more.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Looks the name up with the shell's own search; tests use the answer to skip where an outside
// tool is absent.
bool HaveCommand(const std::string& name) {
  return Shell("command -v " + Quote(name) + " >/dev/null").status == 0;
}

// The files the installation holds, relative to the prefix.
std::set<std::string> Installed(const fs::path& root) {
  std::set<std::string> files;
  // Directories are passed over, so an empty one goes unnoticed. The iterator throws when root
  // does not exist, which is why the tests assert the install's status first.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// The complete list, compared for equality: a surplus file fails the test just as a missing one
// does, so a new install rule needs its entry here.
std::set<std::string> Expected() {
  std::set<std::string> files = {"bin/trefoil-capture", "share/man/man1/trefoil-capture.1",
                                 "share/doc/trefoil/LICENSE"};
  if (kHaveWindow) {
    files.insert({"bin/trefoil", "share/man/man6/trefoil.6", "share/applications/trefoil.desktop",
                  "share/metainfo/org.trefoil.trefoil.metainfo.xml",
                  "share/icons/hicolor/48x48/apps/trefoil.png",
                  "share/icons/hicolor/128x128/apps/trefoil.png",
                  "share/icons/hicolor/256x256/apps/trefoil.png",
                  "share/icons/hicolor/scalable/apps/trefoil.svg"});
  }
  return files;
}

// Every long option a program's --help names.
std::set<std::string> OptionsOf(const std::string& program) {
  const std::string usage = Shell(Quote(program) + " --help").output;
  std::set<std::string> options;
  for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    // Counts a "--" only at the very start or after a space, comma or parenthesis, so dashes
    // inside a word or a ruled line are not taken for options.
    if (at > 0 && std::string(" ,(").find(usage[at - 1]) == std::string::npos) continue;
    std::size_t end = at + 2;
    // A name is lower-case letters, with hyphens allowed after the first: " --out-dir=DIR" stops
    // at the equals sign and gives "out-dir". A bare "--" gives an empty name, dropped below.
    while (end < usage.size() && (std::islower(static_cast<unsigned char>(usage[end])) ||
                                  (end > at + 2 && usage[end] == '-'))) {
      ++end;
    }
    if (end > at + 2) options.insert(usage.substr(at + 2, end - at - 2));
  }
  return options;
}

class Install : public test_support::ScratchFolderTest {
 protected:
  // Installs the build under `prefix`, with DESTDIR when given; the command's output.
  test_support::ShellResult Run(const std::string& prefix, const std::string& destdir = "") {
    // The assignment in front of the command puts DESTDIR in that one command's environment. cmake
    // --install copies what is already built, so the build has to be complete beforehand.
    return Shell((destdir.empty() ? "" : "DESTDIR=" + Quote(destdir) + " ") +
                 Quote(TREFOIL_CMAKE) + " --install " + Quote(TREFOIL_BUILD_DIR) + " --prefix " +
                 Quote(prefix));
  }
};

TEST_F(Install, UnderAPrefixAndUnderDestdirEveryFileGoesToItsPlace) {
  const auto prefix = Run(Path("p"));
  ASSERT_EQ(prefix.status, 0) << prefix.output;
  EXPECT_EQ(Installed(Path("p")), Expected());
  // DESTDIR is put in front of the prefix, so the files land in stage/usr/local and the system's
  // own /usr/local stays untouched.
  const auto staged = Run("/usr/local", Path("stage"));
  ASSERT_EQ(staged.status, 0) << staged.output;
  EXPECT_EQ(Installed(Path("stage") + "/usr/local"), Expected());
  const auto version = Shell(Quote(Path("p") + "/bin/trefoil-capture") + " --version");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // and leaves the version number open.
  EXPECT_EQ(version.output.rfind("trefoil-capture (trefoil) ", 0), 0u) << version.output;
}

TEST_F(Install, TheManualPagesRenderWithoutAWarningAndNameEveryOption) {
  if (!HaveCommand("groff") || !HaveCommand("man")) GTEST_SKIP() << "needs groff and man";
  ASSERT_EQ(Run(Path("p")).status, 0);
  struct Page {
    const char* file;
    const char* program;
  };
  std::vector<Page> pages = {{"share/man/man1/trefoil-capture.1", TREFOIL_CAPTURE_PROGRAM}};
#ifdef TREFOIL_LIVE_PROGRAM
  // Needs the preprocessor rather than kHaveWindow: the macro is also the program's path and does
  // not exist in a build without the window.
  pages.push_back({"share/man/man6/trefoil.6", TREFOIL_LIVE_PROGRAM});
#endif
  for (const Page& page : pages) {
    const std::string path = Path("p") + "/" + page.file;
    // -ww turns on all warnings and -z suppresses the formatted page, which leaves nothing to
    // print for a good page.
    const auto groff = Shell("groff -ww -z -man " + Quote(path));
    EXPECT_EQ(groff.status, 0) << page.file;
    EXPECT_EQ(groff.output, "") << page.file;
    // The order of the redirections matters: stderr first takes over the captured stdout, then
    // stdout alone is discarded. The other way round, the warnings would be discarded too.
    const auto man = Shell("MANWIDTH=80 man -l " + Quote(path) + " 2>&1 >/dev/null");
    EXPECT_EQ(man.status, 0) << page.file;
    EXPECT_EQ(man.output, "") << page.file;
    // Wide lines make it less likely that a break splits an option's name, which the search below
    // would then miss.
    const std::string text = Shell("MANWIDTH=200 man -l " + Quote(path)).output;
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                "FILES", "EXAMPLES"}) {
      // The newlines on both sides demand a heading alone on its line and starting in the first
      // column, not the word somewhere in the text.
      EXPECT_NE(text.find(std::string("\n") + heading + "\n"), std::string::npos)
          << page.file << " has no " << heading;
    }
    const std::set<std::string> options = OptionsOf(page.program);
    // Guards the loop below, which would pass without checking anything if the usage text yielded
    // no options.
    EXPECT_GT(options.size(), 8u) << page.program;
    for (const std::string& option : options) {
      EXPECT_NE(text.find("--" + option), std::string::npos)
          << page.file << " does not describe --" << option;
    }
  }
}

TEST_F(Install, TheDesktopEntryAndTheAppStreamFilePassTheirValidators) {
  if (!kHaveWindow) GTEST_SKIP() << "the window is not built";
  if (!HaveCommand("desktop-file-validate") || !HaveCommand("appstreamcli")) {
    GTEST_SKIP() << "needs desktop-file-validate and appstreamcli";
  }
  ASSERT_EQ(Run(Path("p")).status, 0);
  const auto desktop = Shell("desktop-file-validate " +
                             Quote(Path("p") + "/share/applications/trefoil.desktop"));
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  // The validator can print warnings and still return 0, so the output has to be empty as well.
  EXPECT_EQ(desktop.output, "");
  const auto appstream =
      Shell("appstreamcli validate --no-net " +
            Quote(Path("p") + "/share/metainfo/org.trefoil.trefoil.metainfo.xml"));
  EXPECT_EQ(appstream.status, 0) << appstream.output;
}

// The window's hint without a display names the capture tool as the user can run it: by its
// name when the installed one is on PATH, else by its installed path.
TEST_F(Install, TheInstalledWindowNamesTheInstalledCaptureTool) {
  if (!kHaveWindow) GTEST_SKIP() << "the window is not built";
  ASSERT_EQ(Run(Path("p")).status, 0);
  // Resolves symbolic links in the scratch path, so that the text compared below is the real
  // location. The folder must exist, hence after the install.
  const std::string bin = fs::canonical(Path("p") + "/bin").string();
  const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  const auto offPath = Shell(run + Quote(bin + "/trefoil"));
  EXPECT_EQ(offPath.status, 1);
  EXPECT_NE(offPath.output.find(": " + bin + "/trefoil-capture --video"), std::string::npos)
      << offPath.output;
  // env searches the PATH it has just set, so the bare name starts the installed window, and the
  // capture tool beside it is on PATH too.
  const auto onPath = Shell(run + "PATH=" + Quote(bin) + ":\"$PATH\" trefoil");
  EXPECT_EQ(onPath.status, 1);
  // The colon and space directly before the name rule out the full path, where a slash would
  // precede it.
  EXPECT_NE(onPath.output.find(": trefoil-capture --video"), std::string::npos) << onPath.output;
}

}  // namespace

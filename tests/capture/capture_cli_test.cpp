// trefoil-capture as a user runs it: its options, its files, its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/shell.h"
#include "tools/common/png.h"

namespace {

namespace fs = std::filesystem;

// The arguments go to the shell unquoted, so a case can hold quotes of its own: `--wav ''` passes
// an empty value and `--until ' 5'` one with a leading space. A path with spaces would need
// quoting by the caller.
test_support::ShellResult Capture(const std::string& arguments) {
  return test_support::Shell(std::string(TREFOIL_CAPTURE) + " " + arguments);
}

class CaptureCli : public test_support::ScratchFolderTest {};

// A file that cannot be opened reads as an empty string, with no error, so callers check the size
// or content before they index into the result.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A bad command line: the fault in one line, then where to look, nothing more, and status 2.
TEST_F(CaptureCli, BadOptionsNameThemselvesThenPointToHelpWithStatus2) {
  struct Case {
    const char* arguments;
    std::string message;  // the line after "trefoil-capture: "
  };
  const std::string kFrameRange =
      "--frame-range: expected A:B, two frame numbers with B not before A (such as 0:99), got ";
  // Values come in both spellings, `--name value` and `--name=value`, and the duplicate case mixes
  // the two. In `--wav --until 5` the next option must not be swallowed as the file name.
  const Case cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--until 1 --bogus", "unknown option '--bogus'"},
      {"--until", "option '--until' needs a value"},
      {"--wav --until 5", "option '--wav' needs a value"},
      {"--wav ''", "option '--wav' needs a value, not an empty one"},
      {"--events=", "option '--events' needs a value, not an empty one"},
      {"--wav a.wav --wav=b.wav", "option '--wav' given more than once"},
      {"--until soon", "--until: expected a time in seconds (such as 12 or 7.25), got 'soon'"},
      {"--until 0x10", "--until: expected a time in seconds (such as 12 or 7.25), got '0x10'"},
      {"--until ' 5'", "--until: expected a time in seconds (such as 12 or 7.25), got ' 5'"},
      {"--esc-at -1", "--esc-at: expected a time in seconds (such as 12 or 7.25), got '-1'"},
      {"--memory 1e2", "--memory: expected a whole number of KB from 0 to 640, got '1e2'"},
      {"--memory 641", "--memory: expected a whole number of KB from 0 to 640, got '641'"},
      {"--frames f --frame-range 9:3", kFrameRange + "'9:3'"},
      {"--frames f --frame-range 3", kFrameRange + "'3'"},
      {"--frames f --frame-range 3:x", kFrameRange + "'3:x'"},
      {"--frames f --frame-range=:3", kFrameRange + "':3'"},
      {"--frame-range 1:2", "--frame-range needs --frames"},
      {"--scale 320x200", "--scale needs --video"},
      {"--video noext", "--video: the file name needs an extension naming the container"},
      {"--video a.mp4 --scale 6400x4000", "--scale: expected WIDTHxHEIGHT"},
      {"stray", "unexpected argument 'stray'"},
  };
  const std::string hint =
      std::string("Try '") + TREFOIL_CAPTURE + " --help' for more information.\n";
  for (const Case& c : cases) {
    const test_support::ShellResult r = Capture(c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    const std::size_t lineEnd = r.output.find('\n');
    // rfind from position 0 is a prefix test, so a message here may be just the start of the line,
    // as with `--scale: expected WIDTHxHEIGHT`.
    EXPECT_EQ(r.output.rfind(std::string("trefoil-capture: ") + c.message, 0), 0u) << r.output;
    // All that follows the first newline must equal the hint, so a second fault or a usage text
    // fails here.
    EXPECT_EQ(r.output.substr(lineEnd + 1), hint) << r.output;  // and no usage
  }
  // The hint names the program as it was invoked; without a name, by its own.
  struct Invoked {
    const char* argv0;
    const char* hint;
  };
  for (const Invoked& c : {Invoked{"tc", "Try 'tc --help' for more information.\n"},
                           Invoked{"", "Try 'trefoil-capture --help' for more information.\n"}}) {
    // `exec -a` runs the same binary under another argv[0]. The single quotes keep the empty name
    // as an argument; without them bash would take the program's path for the name.
    const test_support::ShellResult r = test_support::Shell(
        std::string("bash -c \"exec -a '") + c.argv0 + "' " + TREFOIL_CAPTURE + " --bogus\"");
    EXPECT_EQ(r.status, 2) << c.argv0;
    EXPECT_EQ(r.output, std::string("trefoil-capture: unknown option '--bogus'\n") + c.hint);
  }
  const test_support::ShellResult help = Capture("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--wav FILE"), std::string::npos);
  const test_support::ShellResult version = Capture("--version");
  EXPECT_EQ(version.status, 0);
  // Only the start is compared, so the test holds whatever version follows.
  EXPECT_EQ(version.output.rfind("trefoil-capture (trefoil) ", 0), 0u) << version.output;
}

TEST_F(CaptureCli, AFileThatCannotBeWrittenGivesItsPathAndStatus1) {
  // The parent folder does not exist, and the capture must report that instead of creating it.
  // Status 1 sets this apart from the 2 of a bad command line.
  const std::string wav = Path("missing-folder/show.wav");
  const test_support::ShellResult r = Capture("--until 1 --wav " + wav);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(wav), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("No such file or directory"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(wav));
}

TEST_F(CaptureCli, FramesTextWavAndEventsOfTheOpening) {
  // The range 540:560 straddles the mode switch at frame 551, so one run yields PNGs of both
  // sizes. The end time of 8.2 s lies past the switch at 7.864320 s and leaves room for the frames
  // after it.
  const test_support::ShellResult r =
      Capture("--until=8.2 --frames " + Path("frames") + " --frame-range 540:560 --text " +
              Path("text") + " --wav=" + Path("show.wav") + " --events " + Path("events.jsonl"));
  ASSERT_EQ(r.status, 0) << r.output;
  // Only the frames asked for, named by their index; text mode 720×400, graphics 320×200.
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(Path("frames"))) {
    ++count;
    EXPECT_EQ(entry.path().extension(), ".png");
  }
  // Both ends of the range count: 560 - 540 + 1 = 21.
  EXPECT_EQ(count, 21u);
  for (const auto& [name, width, height] :
       {std::tuple{"frame-000540.png", 720, 400}, std::tuple{"frame-000555.png", 320, 200}}) {
    const std::string bytes = ReadFile(Path("frames/") + name);
    tools::IndexedImage image;
    std::string error;
    ASSERT_TRUE(tools::DecodeIndexedPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                        image, error))
        << name << ": " << error;
    EXPECT_EQ(image.width, width) << name;
    EXPECT_EQ(image.height, height) << name;
  }
  // The prologue's text dump: one file, 25 lines of 80 characters.
  std::vector<fs::path> texts;
  for (const auto& entry : fs::directory_iterator(Path("text"))) texts.push_back(entry.path());
  ASSERT_EQ(texts.size(), 1u);
  // Frame 0 lies outside 540:560, so this also shows that --frame-range does not limit the text
  // dumps.
  EXPECT_EQ(texts[0].filename(), "frame-000000.txt");
  std::istringstream lines(ReadFile(texts[0].string()));
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[2].substr(0, 12), std::string(12, ' '));
  EXPECT_EQ(rows[2].substr(12, 49), "Corwin Lisand Vessmarlowe, an American scientist,");
  // The mode switch in the log, and a WAV at the card's rate for 20 voices.
  const std::string events = ReadFile(Path("events.jsonl"));
  // The record is matched as literal text, so the order of its keys and the six decimals of the
  // time are part of what is tested. Mode 19 is 13h, the 320×200 graphics mode.
  EXPECT_NE(events.find("{\"t\":7.864320,\"frame\":551,\"event\":\"mode\",\"mode\":19}"),
            std::string::npos)
      << events;
  const std::string wav = ReadFile(Path("show.wav"));
  ASSERT_GT(wav.size(), 44u);
  // The rate is little-endian at byte 24 of the header; three bytes are enough below 2^24. 30,870
  // is 0x7896, so the first byte is 0x96, which a signed char would extend to a negative number
  // and spoil the OR; hence the casts.
  const auto rate = static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[24]) |
                                               static_cast<std::uint8_t>(wav[25]) << 8 |
                                               static_cast<std::uint8_t>(wav[26]) << 16);
  EXPECT_EQ(rate, 30870u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
}

// The sheet has one labelled cell of 320×(24 + 240) per scene begun, four to a row: a run
// through the start of scene 5 fills one row and begins a second.
TEST_F(CaptureCli, ContactSheetHoldsACellForEveryScene) {
  // The two end times fall either side of the start of scene 5: four cells make one row of 264
  // lines, a fifth makes 2 × 264 = 528. The width stays 4 × 320 = 1280 even with a single cell in
  // the last row.
  for (const auto& [until, height] : {std::pair{"38", 264u}, std::pair{"40", 528u}}) {
    const std::string sheet = Path(std::string("sheet-") + until + ".png");
    const test_support::ShellResult r =
        Capture(std::string("--until ") + until + " --contact-sheet " + sheet);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string png = ReadFile(sheet);
    // 33 bytes are the 8 of the PNG signature and the 25 of the IHDR chunk, so the reads at 16 and
    // 20 stay inside the string.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG numbers are big-endian, unlike those of a WAV: the bytes 00 00 05 00 give 5 << 8 = 1280.
    const auto word = [&png](std::size_t at) {
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(png[at + i]);
      return value;
    };
    EXPECT_EQ(word(16), 1280u) << until;  // IHDR width and height
    EXPECT_EQ(word(20), height) << until;
  }
}

// Every kind of output, byte for byte: the sound, the events, the frames (both modes), the
// text pages and the contact sheet.
TEST_F(CaptureCli, TwoRunsWriteIdenticalFiles) {
  for (const std::string run : {"a", "b"}) {
    const test_support::ShellResult r =
        Capture("--until 12 --wav " + Path(run + ".wav") + " --events " + Path(run + ".jsonl") +
                " --frames " + Path(run + "-frames") + " --frame-range 545:560 --text " +
                Path(run + "-text") + " --contact-sheet " + Path(run + "-sheet.png"));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  // The two frames compared are the ends of the range, one before the mode switch and one after
  // it.
  for (const char* name : {".wav", ".jsonl", "-sheet.png", "-frames/frame-000545.png",
                           "-frames/frame-000560.png", "-text/frame-000000.txt"}) {
    const std::string a = ReadFile(Path(std::string("a") + name));
    // Without this check, a file missing from both runs would compare equal, as two empty strings.
    EXPECT_FALSE(a.empty()) << name;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files into the log.
    EXPECT_TRUE(a == ReadFile(Path(std::string("b") + name))) << name << " differs";
  }
}

}  // namespace

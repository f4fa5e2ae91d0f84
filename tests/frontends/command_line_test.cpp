// The frontends' command-line reader: every way of writing an option, and every fault named.
#include "frontends/common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/common/version.h"

namespace {

using frontends::CommandLine;
using frontends::OptionRule;

// In order: the long name, whether it takes a value, whether it may be repeated, and the
// one-letter form. The set holds a switch and a valued option both with and without a letter, and
// only esc-at may repeat, so a change here can take the ground from a case below.
constexpr OptionRule kOptions[] = {
    {"wav", true},
    {"until", true},
    {"esc-at", true, true},
    {"quiet"},
    {"help", false, false, 'h'},
    {"output", true, false, 'o'},
};

// The words are the arguments alone, without a program name. The vector ends with this call while
// the result lives on, so the result must not point into it.
CommandLine Parse(std::vector<const char*> words) {
  return frontends::ParseCommandLine(kOptions, words);
}

// name=value pairs in order, then the operands after a '|'.
std::string Shape(const CommandLine& line) {
  // An option shows under its long name even when given by its letter, and a switch shows an empty
  // value: -h becomes "help= |". The '|' is there even without operands, so an option can't be
  // mistaken for an operand.
  std::string shape;
  for (const auto& option : line.options) {
    shape += std::string(option.name) + "=" + option.value + " ";
  }
  shape += "|";
  for (const auto& operand : line.operands) shape += " " + operand;
  return shape;
}

// One command line that must parse, with the exact text Shape gives for it.
struct GoodCase {
  std::vector<const char*> words;
  const char* shape;
};

TEST(CommandLine, ReadsEveryFormOfAnOption) {
  const GoodCase cases[] = {
      {{"--wav", "a.wav"}, "wav=a.wav |"},
      {{"--wav=a.wav"}, "wav=a.wav |"},
      {{"--wav=a=b"}, "wav=a=b |"},                       // only the first '=' splits
      {{"--wav", "-"}, "wav=- |"},                        // standard output
      {{"--until", "-5"}, "until=-5 |"},                  // the number's reader refuses it
      {{"--quiet", "--until", "5"}, "quiet= until=5 |"},  // a switch takes no word
      {{"-h"}, "help= |"},
      {{"-o", "x"}, "output=x |"},
      {{"-ox"}, "output=x |"},
      {{"--esc-at", "1", "--esc-at=2"}, "esc-at=1 esc-at=2 |"},  // repeatable, in order
      {{"a", "--quiet", "b"}, "quiet= | a b"},                   // operands anywhere
      {{"--quiet", "--", "--wav", "-h"}, "quiet= | --wav -h"},   // -- ends the options
      {{"-"}, "| -"},
  };
  for (const GoodCase& c : cases) {
    const CommandLine line = Parse(c.words);
    // An empty error means success. It is checked apart from the shape, which doesn't include it.
    EXPECT_EQ(line.error, "") << c.shape;
    EXPECT_EQ(Shape(line), c.shape);
  }
}

// One command line that must be refused, with the whole message, so rewording a message in the
// parser means changing it here too.
struct BadCase {
  std::vector<const char*> words;
  const char* error;
};

TEST(CommandLine, NamesTheFirstFault) {
  // Messages quote the option as typed, with its dashes but without an attached value: --bogus=1
  // is reported as '--bogus', and -o as '-o' rather than its long name. A word that looks like an
  // option is not taken as a value, yet "-" and "-5" are, as the good cases show.
  const BadCase cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--wav", "a", "--bogus"}, "unknown option '--bogus'"},  // last, where a value would be
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"--wa", "a"}, "unknown option '--wa'"},  // no abbreviations
      {{"-q"}, "unknown option '-q'"},
      {{"--wav"}, "option '--wav' needs a value"},
      {{"--wav", "--until", "5"}, "option '--wav' needs a value"},  // not a file "--until"
      {{"--wav", "--"}, "option '--wav' needs a value"},
      {{"-o"}, "option '-o' needs a value"},
      {{"--wav", ""}, "option '--wav' needs a value, not an empty one"},
      {{"--wav="}, "option '--wav' needs a value, not an empty one"},
      {{"--quiet=yes"}, "option '--quiet' takes no value"},
      {{"-hx"}, "option '-h' takes no value"},
      {{"--wav", "a", "--wav=b"}, "option '--wav' given more than once"},
      {{"--quiet", "--quiet"}, "option '--quiet' given more than once"},
  };
  for (const BadCase& c : cases) {
    // Printing words[0] on failure needs at least one word in each case.
    EXPECT_EQ(Parse(c.words).error, c.error) << c.words[0];
  }
}

TEST(CommandLine, LooksUpValuesByName) {
  const CommandLine line = Parse({"--esc-at", "3", "--wav", "w", "--esc-at", "1"});
  EXPECT_TRUE(line.Has("wav"));
  EXPECT_FALSE(line.Has("until"));
  EXPECT_EQ(line.Value("wav"), "w");
  // An option that was not given yields nullopt, which differs from the empty value a switch has.
  EXPECT_EQ(line.Value("until"), std::nullopt);
  // Values come in the order they were given, 3 before 1, not sorted.
  EXPECT_EQ(line.Values("esc-at"), (std::vector<std::string>{"3", "1"}));
}

// Both readers take the whole text or refuse it with nullopt, so a valid 0 stays distinct from a
// fault. Seconds may have a fraction, but need digits on both sides of the point.
TEST(CommandLine, NumbersArePlainDecimals) {
  struct Case {
    const char* text;
    std::optional<long long> whole;
    std::optional<double> seconds;
  };
  // Signs, blanks, exponents, hexadecimal, inf and nan are forms that strtod accepts, so a reader
  // built on it would have to refuse them itself. The twenty-digit number is beyond long long and
  // must be refused, not wrapped into range.
  const Case cases[] = {
      {"0", 0, 0.0},
      {"620", 620, 620.0},
      {"007", 7, 7.0},
      {"12.25", std::nullopt, 12.25},
      {"641", std::nullopt, std::nullopt},  // over the largest allowed
      {"", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"+5", std::nullopt, std::nullopt},
      {"-5", std::nullopt, std::nullopt},
      {"1e2", std::nullopt, std::nullopt},
      {"5.", std::nullopt, std::nullopt},
      {".5", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"99999999999999999999", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frontends::ParseWholeNumber(c.text, 640), c.whole) << "'" << c.text << "'";
    // Comparing doubles exactly works here because 12.25 and the whole numbers have exact binary
    // values.
    EXPECT_EQ(frontends::ParseSeconds(c.text, 640), c.seconds) << "'" << c.text << "'";
  }
}

// The project's release, then the checkout's description when built from one.
TEST(Version, NamesTheProgramAndTheRelease) {
  const std::string line = frontends::VersionLine("trefoil-capture");
  // Built from the same macro as the project's version, so a new release needs no change here.
  const std::string head = std::string("trefoil-capture (trefoil) ") + TREFOIL_PROJECT_VERSION;
  EXPECT_EQ(line.substr(0, head.size()), head);
  const std::string rest = line.substr(head.size());
  // The description depends on where the build was made, so only its frame is checked: nothing at
  // all, or " (git " up to a closing bracket.
  EXPECT_TRUE(rest.empty() || (rest.starts_with(" (git ") && rest.ends_with(")"))) << line;
}

}  // namespace

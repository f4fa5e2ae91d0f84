// The command line of a frontend program, read the GNU way: long options `--name`, with a
// value as `--name VALUE` or `--name=VALUE`; short letters `-h` (and `-x VALUE`, `-xVALUE`);
// `--` ends the options; a lone `-` is an operand (standard input or output).
//
// Stricter than getopt_long where a slip would be silent: names are matched whole (no
// abbreviations, so a new option can never change what an old command line means), a value
// that looks like a long option (`--wav --until 5`) is a missing value rather than a file
// named "--until", an empty value is refused, and an option given twice is refused unless it
// is declared repeatable. Every message names the option as the user wrote it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

struct OptionRule {
  std::string_view name;    // the long name without its dashes ("wav")
  bool takesValue = false;  // --name VALUE / --name=VALUE; otherwise a switch
  bool repeatable = false;  // may be given more than once (each value kept, in order)
  char letter = '\0';       // a short form (-h), or none
};

struct ParsedOption {
  std::string_view name;  // the rule's long name
  std::string value;      // the value; empty for a switch
};

struct CommandLine {
  std::vector<ParsedOption> options;  // in the order given
  std::vector<std::string> operands;  // the words that are not options, in order
  std::string error;                  // empty for a good command line, else one message

  bool Has(std::string_view name) const;
  // The value of an option given once, or nothing.
  std::optional<std::string> Value(std::string_view name) const;
  // Every value of a repeatable option, in order.
  std::vector<std::string> Values(std::string_view name) const;
};

// `words` are the arguments after the program's name (argv + 1).
CommandLine ParseCommandLine(std::span<const OptionRule> rules, std::span<const char* const> words);

// Plain decimal numbers, as an option's value must be written: digits only (no sign, blank,
// base prefix or exponent), and for Seconds an optional fraction ("12", "7.25", "0.5").
// Nothing when the text is not such a number or lies outside [0, max].
std::optional<long long> ParseWholeNumber(std::string_view text, long long max);
std::optional<double> ParseSeconds(std::string_view text, double max);

// The answers every program gives: for `--help` the usage on standard output, for
// `--version` its version line; either ends the program with status 0. Does nothing when the
// line has neither.
void ExitOnHelpOrVersion(const CommandLine& line, std::string_view program, std::string_view usage);

// The program as it was invoked (argv[0]), for the messages that tell the user what to run;
// `program` when the caller was started without one.
std::string_view InvokedAs(int argc, char** argv, std::string_view program);

// Writes "PROGRAM: MESSAGE" and then "Try 'INVOKED --help' for more information." to standard
// error and ends the program with status 2, the status of a bad command line.
[[noreturn]] void ExitBadCommandLine(std::string_view program, std::string_view invoked,
                                     std::string_view message);

}  // namespace frontends

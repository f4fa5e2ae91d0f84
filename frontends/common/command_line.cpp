/*
 * Turns argument words into options and operands checked against a table of rules, and option
 * values into bounded numbers. A Reader walks the words once; the long and short forms each look
 * up a rule, settle its value and end in Take, which stores the option. The first fault is kept as
 * text in the result and ends the walk, leaving it to the caller to report it and exit through the
 * functions at the end.
 */
#include "frontends/common/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontends/common/version.h"

namespace frontends {

namespace {

const OptionRule* FindLong(std::span<const OptionRule> rules, std::string_view name) {
  const auto it = std::find_if(rules.begin(), rules.end(),
                               [name](const OptionRule& rule) { return rule.name == name; });
  return it == rules.end() ? nullptr : &*it;
}

const OptionRule* FindLetter(std::span<const OptionRule> rules, char letter) {
  const auto it = std::find_if(rules.begin(), rules.end(), [letter](const OptionRule& rule) {
    // Rules without a short form all hold '\0', so that letter must not match.
    return rule.letter != '\0' && rule.letter == letter;
  });
  return it == rules.end() ? nullptr : &*it;
}

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string.
std::string Quoted(std::string_view word) {
  std::string quoted(1, '\'');
  quoted.append(word);
  quoted += '\'';
  return quoted;
}

// Reads the command line word by word, stopping at the first fault.
class Reader {
 public:
  Reader(std::span<const OptionRule> rules, std::span<const char* const> words)
      : rules_(rules), words_(words) {}

  CommandLine Read() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < words_.size() && line_.error.empty();) {
      // The word is consumed before it is looked at, so next_ already points at a possible value
      // when NextValue runs.
      const std::string_view word = words_[next_++];
      // The empty test must come before word[0]. Past this branch the word has a dash and at least
      // one more character, so ReadShort can read word[1].
      if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
        line_.operands.emplace_back(word);
      } else if (word == "--") {
        optionsEnded = true;
      } else if (word.starts_with("--")) {
        ReadLong(word);
      } else {
        ReadShort(word);
      }
    }
    return line_;
  }

 private:
  // --name, --name=VALUE, --name VALUE
  void ReadLong(std::string_view word) {
    // Splits at the first '=': --wav=a=b gives the name wav and the value a=b. Without one, npos
    // makes substr return the whole word.
    const std::size_t equals = word.find('=');
    const std::string_view written = word.substr(0, equals);
    const OptionRule* rule = FindLong(rules_, written.substr(2));
    if (rule == nullptr) return Fail("unknown option " + Quoted(written));
    if (equals == std::string_view::npos) return Take(*rule, written, NextValue(*rule, written));
    if (!rule->takesValue) return Fail("option " + Quoted(written) + " takes no value");
    Take(*rule, written, std::string(word.substr(equals + 1)));
  }

  // -x, -xVALUE, -x VALUE
  void ReadShort(std::string_view word) {
    const std::string written(word.substr(0, 2));
    const OptionRule* rule = FindLetter(rules_, word[1]);
    if (rule == nullptr) return Fail("unknown option " + Quoted(written));
    if (word.size() == 2) return Take(*rule, written, NextValue(*rule, written));
    if (!rule->takesValue) return Fail("option " + Quoted(written) + " takes no value");
    // The rest is the value as it stands, so -x=5 gives "=5". Switches cannot be bundled: in -ab,
    // a switch a is refused above.
    Take(*rule, written, std::string(word.substr(2)));
  }

  // The word after an option that takes a value. A word that is itself a long option (or the
  // `--` that ends them) is not taken: the value was forgotten.
  std::optional<std::string> NextValue(const OptionRule& rule, std::string_view written) {
    if (!rule.takesValue) return std::nullopt;
    // Only a leading "--" counts as forgotten; "-5" and a lone "-" are taken as values.
    if (next_ < words_.size() && !std::string_view(words_[next_]).starts_with("--")) {
      return std::string(words_[next_++]);
    }
    Fail("option " + Quoted(written) + " needs a value");
    return std::nullopt;
  }

  void Take(const OptionRule& rule, std::string_view written, std::optional<std::string> value) {
    // NextValue may already have failed while the arguments were evaluated. The value is then
    // absent although the rule takes one, and value->empty() below must not be reached.
    if (!line_.error.empty()) return;
    if (rule.takesValue && value->empty()) {
      return Fail("option " + Quoted(written) + " needs a value, not an empty one");
    }
    if (!rule.repeatable && line_.Has(rule.name)) {
      return Fail("option " + Quoted(written) + " given more than once");
    }
    // Stores the rule's name, not the written one, so -x and its long form count as the same
    // option above. The name is a view into the table, which must outlive the result.
    line_.options.push_back({rule.name, value.value_or(std::string())});
  }

  void Fail(std::string message) {
    if (line_.error.empty()) line_.error = std::move(message);
  }

  std::span<const OptionRule> rules_;
  std::span<const char* const> words_;
  std::size_t next_ = 0;  // the next word to read
  CommandLine line_;
};

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [name](const ParsedOption& option) { return option.name == name; });
}

std::optional<std::string> CommandLine::Value(std::string_view name) const {
  for (const ParsedOption& option : options) {
    if (option.name == name) return option.value;
  }
  return std::nullopt;
}

std::vector<std::string> CommandLine::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const ParsedOption& option : options) {
    if (option.name == name) values.push_back(option.value);
  }
  return values;
}

CommandLine ParseCommandLine(std::span<const OptionRule> rules,
                             std::span<const char* const> words) {
  return Reader(rules, words).Read();
}

std::optional<long long> ParseWholeNumber(std::string_view text, long long max) {
  // Eighteen digits always fit in a long long; longer texts are out of any range we take.
  if (!AllDigits(text) || text.size() > 18) return std::nullopt;
  // Leading zeros count toward the length but not the value: with max 100, "007" gives 7 and "101"
  // gives nothing.
  long long value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value > max) return std::nullopt;
  return value;
}

std::optional<double> ParseSeconds(std::string_view text, double max) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // "12" gets the fraction "0" so that the digit test holds; "5." and ".5" have an empty part and
  // are refused.
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  if (!AllDigits(whole) || !AllDigits(fraction) || whole.size() > 18) return std::nullopt;
  // Digits and one point only, so the conversion reads exactly these characters.
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  if (!(value <= max)) return std::nullopt;
  return value;
}

void ExitOnHelpOrVersion(const CommandLine& line, std::string_view program,
                         std::string_view usage) {
  // Tested first, so a line with both options prints only the usage. The error text is not
  // consulted: options stored before a fault still count.
  if (line.Has("help")) {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::exit(0);
  }
  if (line.Has("version")) {
    std::printf("%s\n", VersionLine(program).c_str());
    std::exit(0);
  }
}

std::string_view InvokedAs(int argc, char** argv, std::string_view program) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return program;
  return argv[0];
}

void ExitBadCommandLine(std::string_view program, std::string_view invoked,
                        std::string_view message) {
  // A string_view need not end in a zero byte, so each text is printed with its length as the
  // precision.
  std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help' for more information.\n",
               static_cast<int>(program.size()), program.data(), static_cast<int>(message.size()),
               message.data(), static_cast<int>(invoked.size()), invoked.data());
  std::exit(2);
}

}  // namespace frontends

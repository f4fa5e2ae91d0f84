/*
 * Compiles the text source of the record store into bytes, one line at a time. Each record line is
 * split into numbers and quoted text, the text is turned into code page 437, the layout is
 * checked, and only then are its bytes appended. A small state machine tracks the open group and
 * its record count, so groups must come complete and in order. Its Finish() has to run after the
 * last line, since a short or absent final group shows up only there.
 */
#include "tools/embed/record_source.h"

#include <array>
#include <map>

#include "memory/arena.h"
#include "memory/record_store.h"
#include "tools/common/frame_image.h"

namespace tools {
namespace {

enum class RecordKind { Text, Caption, CreditLine };

struct Group {
  const char* name;
  RecordKind kind;
  int count;
};

// The order here is both the order required of the source and the order of the bytes in the store.
// The bytes carry no mark between groups, so where a group ends follows from its count.
constexpr std::array<Group, 5> kGroups{
    {{"ProloguePage", RecordKind::Text, memory::kProloguePageRecords},
     {"OpeningCaptions", RecordKind::Caption, memory::kOpeningCaptions},
     {"CreditLines", RecordKind::CreditLine, memory::kCreditLines},
     {"ClosingCaptions", RecordKind::Caption, memory::kClosingCaptions},
     {"ClosingPage", RecordKind::Text, memory::kClosingPageRecords}}};

constexpr int kPageCells = 80 * 25;
constexpr int kCellPixelsWide = 16, kCellPixelsHigh = 32;
using memory::kPictureHeight;
using memory::kPictureWidth;

struct Record {
  RecordKind kind = RecordKind::Text;
  std::vector<int> numbers;              // position (when positioned) and length
  std::vector<std::uint8_t> characters;  // code page 437
};

// Every code page 437 character by its UTF-8 form; ASCII wins where two share one.
const std::map<std::string, std::uint8_t>& Cp437ByUtf8() {
  static const std::map<std::string, std::uint8_t> table = [] {
    std::map<std::string, std::uint8_t> t;
    for (int c = 32; c < 127; ++c) t.emplace(Cp437ToUtf8(static_cast<std::uint8_t>(c)), c);
    // emplace keeps an existing entry, so running the ASCII loop first settles the shared forms.
    // Code 0 has no entry and is written as {00}.
    for (int c = 1; c < 256; ++c) t.emplace(Cp437ToUtf8(static_cast<std::uint8_t>(c)), c);
    return t;
  }();
  return table;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// {HH} or {HH*N} at the front of `s` (after the brace), appended to `out`.
std::optional<std::string> TakeEscape(std::string_view& s, std::vector<std::uint8_t>& out) {
  const std::size_t close = s.find('}');
  const std::string_view body = s.substr(0, close);
  if (close == std::string_view::npos || body.size() < 2 || HexDigit(body[0]) < 0 ||
      HexDigit(body[1]) < 0 || (body.size() > 2 && body[2] != '*')) {
    return "a brace must open {HH} or {HH*N}";
  }
  // With a star the count starts at 0 and is built from its digits, so {C4*} stays at 0 and is
  // refused; without a star it is 1.
  int count = body.size() > 2 ? 0 : 1;
  // min() is needed because substr throws when its start is past the end, and a plain {HH} body
  // has just two characters.
  for (char c : body.substr(std::min<std::size_t>(3, body.size()))) {
    if (c < '0' || c > '9' || count > 255) return "bad repeat count in {HH*N}";
    count = count * 10 + (c - '0');
  }
  if (count < 1 || count > 255) return "a repeat count must be 1 to 255";
  out.insert(out.end(), count,
             static_cast<std::uint8_t>(HexDigit(body[0]) * 16 + HexDigit(body[1])));
  s.remove_prefix(close + 1);
  return std::nullopt;
}

// A result of 0 marks a byte that cannot start a character. Later bytes are not judged here: a
// wrong one makes a sequence that the character table does not hold, and the lookup refuses it.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return (lead & 0xF8) == 0xF0 ? 4 : 0;
}

// █ is the bytes E2 96 88: the lead byte gives length 3, and the lookup gives the single code DB.
// The stated LENGTH is later compared with the number of these codes, not of UTF-8 bytes.
std::optional<std::string> DecodeCharacters(std::string_view s, std::vector<std::uint8_t>& out) {
  while (!s.empty()) {
    if (s.front() == '{') {
      s.remove_prefix(1);
      if (auto problem = TakeEscape(s, out)) return problem;
      continue;
    }
    if (s.front() == '}') return "a lone closing brace (write {7D})";
    const std::size_t length = Utf8Length(static_cast<std::uint8_t>(s.front()));
    if (length == 0 || length > s.size()) return "the text is not valid UTF-8";
    const auto found = Cp437ByUtf8().find(std::string(s.substr(0, length)));
    if (found == Cp437ByUtf8().end()) {
      std::string problem = "\"";
      problem += s.substr(0, length);
      problem += "\" is not a code page 437 character";
      return problem;
    }
    out.push_back(found->second);
    s.remove_prefix(length);
  }
  return std::nullopt;
}

std::optional<std::string> ParseNumbers(std::string_view s, std::vector<int>& numbers) {
  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at] == ' ' || s[at] == '\t') {
      ++at;
      continue;
    }
    int value = 0, digits = 0;
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++digits) {
      // Tested before the next digit is added, so `value` stays below 655,360 and cannot overflow;
      // CheckLayout sets the narrower limits for each kind.
      if (value > 65535) return "a number above 65,535";
      value = value * 10 + (s[at] - '0');
    }
    if (digits == 0) return "expected numbers before the quoted text";
    numbers.push_back(value);
  }
  return std::nullopt;
}

std::optional<std::string> ParseRecord(std::string_view line, const Group& group, Record& record) {
  // Taking the first and the last quote lets the text hold quotes itself: 0 0 3 "a"b" has the
  // three characters a"b.
  const std::size_t open = line.find('"');
  const std::size_t close = line.rfind('"');
  if (open == std::string_view::npos || close == open) return "the text must stand in quotes";
  if (line.substr(close + 1).find_first_not_of(" \t\r") != std::string_view::npos) {
    return "nothing may follow the closing quote";
  }
  record.kind = group.kind;
  if (auto problem = ParseNumbers(line.substr(0, open), record.numbers)) return problem;
  const std::size_t wanted = group.kind == RecordKind::CreditLine ? 1 : 3;
  if (record.numbers.size() != wanted) {
    return std::string(group.kind == RecordKind::CreditLine ? "a credit line takes LENGTH"
                                                            : "a record takes X Y LENGTH") +
           " before its text";
  }
  return DecodeCharacters(line.substr(open + 1, close - open - 1), record.characters);
}

std::optional<std::string> CheckPrintable(const Record& r) {
  for (std::uint8_t c : r.characters) {
    if (c < 32 || c > 126) return "captions and credit lines use characters 32 to 126 only";
  }
  return std::nullopt;
}

// Relies on ParseRecord having checked how many numbers there are. For a credit line numbers[0] is
// the length, so `x` and `y` are no position there and its case leaves them alone.
std::optional<std::string> CheckLayout(const Record& r) {
  const int length = r.numbers.back();
  if (length < 1 || length > 255) return "length " + std::to_string(length) + ", not 1 to 255";
  if (static_cast<std::size_t>(length) != r.characters.size()) {
    return "length " + std::to_string(length) + " stated, but the text has " +
           std::to_string(r.characters.size()) + " characters";
  }
  const int x = r.numbers[0], y = r.numbers.size() > 1 ? r.numbers[1] : 0;
  switch (r.kind) {
    case RecordKind::Text:
      // A page record may run on from column 79 into the next row; what counts is its last cell.
      // Column 79 of row 24 with length 1 gives 1,920 + 79 + 1 = 2,000 and fits, length 2 does
      // not.
      if (x > 79 || y > 24 || y * 80 + x + length > kPageCells) {
        return "the record runs past the end of the 80×25 page";
      }
      return std::nullopt;
    case RecordKind::Caption:
      if (x + kCellPixelsWide * length > kPictureWidth || y + kCellPixelsHigh > kPictureHeight) {
        return "the caption does not fit in the 320×200 picture (16×32 pixels a character)";
      }
      return CheckPrintable(r);
    case RecordKind::CreditLine:
      if (kCellPixelsWide * length > kPictureWidth)
        return "a credit line holds at most 20 characters";
      return CheckPrintable(r);
  }
  return std::nullopt;
}

// Positions are stored low byte first, then one length byte and the characters. A caption "A" at
// 300, 40 becomes 2C 01 28 00 01 41. CheckLayout must have passed, since a length above 255 would
// be cut to its low byte.
void AppendRecord(const Record& r, std::vector<std::uint8_t>& store) {
  if (r.kind != RecordKind::CreditLine) {
    for (int i = 0; i < 2; ++i) {
      store.push_back(static_cast<std::uint8_t>(r.numbers[i] & 0xFF));
      store.push_back(static_cast<std::uint8_t>(r.numbers[i] >> 8));
    }
  }
  store.push_back(static_cast<std::uint8_t>(r.characters.size()));
  store.insert(store.end(), r.characters.begin(), r.characters.end());
}

std::string_view TrimLine(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Walks the groups in order; `group` is the open one (-1 before the first), `inGroup` the
// records read in it so far.
class Compiler {
 public:
  explicit Compiler(std::vector<std::uint8_t>& store) : store_(store) {}

  std::optional<std::string> Line(std::string_view line) {
    if (line.empty() || line.front() == '#') return std::nullopt;
    if (line.front() == '[') return OpenGroup(line);
    if (group_ < 0) return "a record before the first group ([ProloguePage])";
    if (inGroup_ == kGroups[group_].count) {
      return std::string("more than ") + std::to_string(kGroups[group_].count) + " records in [" +
             kGroups[group_].name + "]";
    }
    Record record;
    if (auto problem = ParseRecord(line, kGroups[group_], record)) return problem;
    if (auto problem = CheckLayout(record)) return problem;
    AppendRecord(record, store_);
    ++inGroup_;
    return std::nullopt;
  }

  std::optional<std::string> Finish() {
    if (auto problem = CloseGroup()) return problem;
    // Runs after CloseGroup, so a short last group is reported before a missing one. A source
    // without any group gets here with group_ at -1 and is told that [ProloguePage] is missing.
    if (group_ + 1 != static_cast<int>(kGroups.size())) {
      return std::string("the group [") + kGroups[group_ + 1].name + "] is missing";
    }
    if (store_.size() > memory::kRecordStoreLimit) return "the store is larger than 65,535 bytes";
    return std::nullopt;
  }

 private:
  std::optional<std::string> CloseGroup() {
    if (group_ >= 0 && inGroup_ != kGroups[group_].count) {
      return std::string("[") + kGroups[group_].name + "] has " + std::to_string(inGroup_) +
             " records, it needs " + std::to_string(kGroups[group_].count);
    }
    return std::nullopt;
  }

  // A group opens only when the one before it is full and its name is next in kGroups. The whole
  // line is compared: with group 1 open, "[CreditLines]" is the one header accepted.
  std::optional<std::string> OpenGroup(std::string_view line) {
    if (auto problem = CloseGroup()) return problem;
    const std::size_t next = static_cast<std::size_t>(group_ + 1);
    std::string expected = "[";
    if (next < kGroups.size()) expected += kGroups[next].name;
    expected += "]";
    if (next == kGroups.size() || line != expected) {
      return next == kGroups.size()
                 ? "a group after [ClosingPage]"
                 : std::string("expected the group [") + kGroups[next].name + "] here";
    }
    group_ = static_cast<int>(next);
    inGroup_ = 0;
    return std::nullopt;
  }

  std::vector<std::uint8_t>& store_;
  int group_ = -1;
  int inGroup_ = 0;
};

}  // namespace

// Line numbers start at 1 and count blank and comment lines too. On a fault `store` keeps the
// records compiled so far, so its contents are complete only when nothing is returned.
std::optional<std::string> CompileRecordStore(std::string_view source,
                                              std::vector<std::uint8_t>& store) {
  store.clear();
  Compiler compiler(store);
  int number = 0;
  while (!source.empty()) {
    ++number;
    const std::size_t end = source.find('\n');
    const std::string_view line = TrimLine(source.substr(0, end));
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    if (auto problem = compiler.Line(line))
      return "line " + std::to_string(number) + ": " + *problem;
  }
  if (auto problem = compiler.Finish()) return *problem;
  return std::nullopt;
}

}  // namespace tools

/*
 * Walks a text once from its front and describes the first fault, or returns nothing.
 * CheckTextBytes keeps the line and column and steps by whatever CharacterLength returns, which is
 * 0 for a malformed character; Hex then prints the bytes at fault. The byte-order mark is tested
 * before the walk, which would accept it as a well-formed character.
 */
#include "tools/embed/text_check.h"

#include <cstdint>
#include <cstdio>

namespace tools {
namespace {

std::string Hex(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char digits[4];
    // Four chars hold a space, two digits and the terminator. The cast through uint8_t keeps bytes
    // from 0x80 up from being sign-extended into eight digits.
    std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ",
                  static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    text += digits;
  }
  return text;
}

bool Continuation(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

struct Lead {
  std::uint8_t first, last;  // the lead bytes of this length
  std::size_t length;
  std::uint32_t least;  // the smallest code point it may carry (no overlong forms)
};
// Bytes 80 to C1 and F5 to FF are in no range, so they cannot begin a character.
constexpr Lead kLeads[] = {{0xC2, 0xDF, 2, 0x80}, {0xE0, 0xEF, 3, 0x800}, {0xF0, 0xF4, 4, 0x10000}};

// The length of the well-formed UTF-8 character at the front of `s`, 0 when there is none.
std::size_t CharacterLength(std::string_view s) {
  // `s` must not be empty.
  const auto lead = static_cast<std::uint8_t>(s[0]);
  if (lead < 0x80) return 1;
  for (const Lead& form : kLeads) {
    if (lead < form.first || lead > form.last) continue;
    if (s.size() < form.length) return 0;
    // The mask keeps the lead's payload bits: 0x0F for length 3. E2 82 AC gives 2, then 0x82, then
    // 0x20AC.
    std::uint32_t code = lead & (0x7F >> form.length);
    for (std::size_t i = 1; i < form.length; ++i) {
      if (!Continuation(s[i])) return 0;
      code = code << 6 | (static_cast<std::uint8_t>(s[i]) & 0x3F);
    }
    // The lead ranges alone let some bad forms through: E0 80 80 decodes to 0, below 0x800, and ED
    // A0 80 to the surrogate 0xD800.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < form.least || code > 0x10FFFF || surrogate ? 0 : form.length;
  }
  return 0;
}

}  // namespace

std::optional<std::string> CheckTextBytes(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    return "line 1: the file begins with a UTF-8 byte-order mark (EF BB BF); save it as UTF-8 "
           "without one";
  }
  int line = 1;
  std::size_t lineStart = 0;
  // Captures by reference, so it reports the current line. Columns count bytes from 1, file
  // offsets from 0.
  const auto where = [&](std::size_t at) {
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
           " (byte " + std::to_string(at) + " of the file): ";
  };
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\0') return where(at) + "a NUL byte (00); the file must be text";
    if (text[at] == '\n') {
      ++line;
      lineStart = ++at;
      continue;
    }
    const std::size_t length = CharacterLength(text.substr(at));
    if (length == 0) {
      std::size_t end = at + 1;  // the lead byte and the continuation bytes after it
      while (end < text.size() && end < at + 4 && Continuation(text[end])) ++end;
      return where(at) + "the bytes " + Hex(text.substr(at, end - at)) +
             " are not a UTF-8 character (cut short, or not UTF-8 at all)";
    }
    at += length;
  }
  return std::nullopt;
}

}  // namespace tools

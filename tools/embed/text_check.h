// The bytes of a text asset (the record store, a GIMP palette): UTF-8 text, which editors
// sometimes spoil in ways that would otherwise surface as a puzzling fault further on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The first fault, naming its line, its column and the bytes: a UTF-8 byte-order mark at the
// start, a NUL byte, a byte that cannot begin a UTF-8 character, or a sequence cut short (or
// overlong, or a surrogate, or past U+10FFFF). Nothing when the text is clean UTF-8.
std::optional<std::string> CheckTextBytes(std::string_view text);

}  // namespace tools

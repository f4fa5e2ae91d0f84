// The source of the text record store (assets/texts/record_store.txt) and its compilation
// into the store's bytes.
//
// The source is UTF-8 text. Blank lines and lines starting with '#' are comments. A line
// "[Name]" opens a group; the five groups come in store order with their record counts:
//   [ProloguePage] 14   [OpeningCaptions] 2   [CreditLines] 6   [ClosingCaptions] 7
//   [ClosingPage] 15
// Every other line is one record: its numbers, then its characters between the first and
// the last double quote on the line:
//   page groups:     COLUMN ROW LENGTH "…"   (a TextRecord, in text cells)
//   caption groups:  X Y LENGTH "…"          (a CaptionRecord, in pixels)
//   [CreditLines]:   LENGTH "…"              (a CreditLineRecord)
// LENGTH must equal the number of characters, so trailing spaces are visible and counted.
// Characters are code page 437: ASCII as itself, the other characters of the code page as
// their Unicode form (█ ▄ ▀ ─ ░ …), and any byte as {HH} in hexadecimal, or {HH*N} for N of
// them ({C4*33} is 33 horizontal lines); a brace itself is {7B} or {7D}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Compiles the source into the store's bytes, checking the layout the program relies on:
// the groups and their counts, lengths 1 to 255, text records inside the 80×25 page,
// captions inside the 320×200 picture (16×32 pixels a character), credit lines at most 20
// characters, captions and credit lines of characters 32 to 126 only, and the whole store
// within 65,535 bytes. On a fault returns the property broken ("line 12: …").
std::optional<std::string> CompileRecordStore(std::string_view source,
                                              std::vector<std::uint8_t>& store);

}  // namespace tools

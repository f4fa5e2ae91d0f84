/*
 * Converts a VGA palette between 6-bit DAC components in memory and a text file with one colour
 * per line. Writing widens each component to eight bits; reading cuts the text into lines, skips
 * comments and header lines, takes three numbers from each remaining line and narrows them again.
 * The line and number helpers work on views of the caller's text, so the text must stay alive
 * during the parse.
 */
#include "tools/embed/palette_file.h"

#include <cstdio>
#include <vector>

#include "tools/common/frame_image.h"

namespace tools {
namespace {

constexpr int kEntries = 256;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// A last line without a newline is kept, and a closing newline adds no empty line. Empty text
// gives no lines at all, which is why the caller tests for that before it looks at the first one.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads one decimal number at the front of `s`; nothing when there is none.
std::optional<int> TakeNumber(std::string_view& s) {
  s = Trim(s);
  int value = 0, digits = 0;
  // Stopping at six digits keeps `value` within an int; a seventh is refused below rather than
  // taken as the start of another number.
  while (!s.empty() && s.front() >= '0' && s.front() <= '9' && digits < 6) {
    value = value * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++digits;
  }
  if (digits == 0 || (!s.empty() && s.front() >= '0' && s.front() <= '9')) return std::nullopt;
  if (!s.empty() && s.front() != ' ' && s.front() != '\t') return std::nullopt;
  return value;
}

// Whatever follows the third number is ignored, so a colour name may contain anything. The line
// "255 0 130 sky" stores 63, 0, 32.
std::optional<std::string> ParseEntry(std::string_view line, int lineNumber, int entry,
                                      DacPalette& dac) {
  const std::string where =
      "line " + std::to_string(lineNumber) + " (entry " + std::to_string(entry) + "): ";
  for (int c = 0; c < 3; ++c) {
    const std::optional<int> value = TakeNumber(line);
    if (!value) return where + "expected three numbers for red, green and blue";
    if (*value > 255) {
      return where + "component " + std::to_string(*value) + " is above 255";
    }
    dac[entry * 3 + c] = NarrowComponent(*value);
  }
  return std::nullopt;
}

bool IsHeaderLine(std::string_view line) {
  return line.starts_with("Name:") || line.starts_with("Columns:");
}

}  // namespace

// Adding 127, about half the divisor, turns the truncating division into rounding: 130 gives
// (8,190 + 127) / 255 = 32, and 255 gives 63.
std::uint8_t NarrowComponent(int eightBit) {
  return static_cast<std::uint8_t>((eightBit * 63 + 127) / 255);
}

std::string FormatGimpPalette(const std::string& name, std::span<const std::uint8_t, 768> dac) {
  std::string out = "GIMP Palette\nName: " + name + "\nColumns: 16\n";
  out += "# trefoil: " + name + ", the 256 entries of the VGA DAC in index order.\n";
  out += "# The DAC takes six bits per component (0..63). Each is written here as the 8-bit\n";
  out += "# value round(v * 255 / 63); the build reads back round(c * 63 / 255), which gives\n";
  out += "# every 6-bit value exactly (and any other 8-bit value its nearest 6-bit one).\n";
  out += "# Made by tools/gen_palettes. Each name reads: index: the 6-bit red,green,blue.\n";
  char line[64];
  for (int n = 0; n < kEntries; ++n) {
    const std::uint8_t r = dac[n * 3], g = dac[n * 3 + 1], b = dac[n * 3 + 2];
    std::snprintf(line, sizeof line, "%3d %3d %3d\t%d: %d,%d,%d\n", WidenComponent(r),
                  WidenComponent(g), WidenComponent(b), n, r, g, b);
    out += line;
  }
  return out;
}

std::optional<std::string> ParseGimpPalette(std::string_view text, DacPalette& dac) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || Trim(lines[0]) != "GIMP Palette") {
    return "not a GIMP palette (the first line must read \"GIMP Palette\")";
  }
  int entries = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == '#' || IsHeaderLine(line)) continue;
    // Tested before the entry is parsed, because an entry 256 would be written past the end of
    // `dac`.
    if (entries == kEntries) {
      return "more than 256 colour entries (line " + std::to_string(i + 1) + ")";
    }
    if (auto problem = ParseEntry(line, static_cast<int>(i) + 1, entries, dac)) return problem;
    ++entries;
  }
  if (entries != kEntries) {
    return std::to_string(entries) + " colour entries, a palette needs exactly 256";
  }
  return std::nullopt;
}

}  // namespace tools

/*
 * Turns the loaded assets into the text of a C++ source file. EmbeddedSource writes the byte
 * arrays as string literals inside an unnamed namespace, then the accessor functions that return
 * spans over them, so the generated file exposes the functions alone. It builds the text in one
 * string and touches no file itself.
 */
#include "tools/embed/embedded_source.h"

#include <cstdio>
#include <span>

namespace tools {
namespace {

constexpr std::size_t kBytesPerLine = 24;

// One byte inside a string literal: printable ASCII as itself, everything else as a
// three-digit octal escape (three digits, so a following digit never joins it).
void AppendByte(std::string& out, std::uint8_t b) {
  // The question mark is escaped too, since two in a row could begin a trigraph in older C++
  // standards.
  if (b >= 32 && b < 127 && b != '"' && b != '\\' && b != '?') {
    out += static_cast<char>(b);
    return;
  }
  // Two, three and three bits, from the top: 200 gives 3, 1, 0 and is written \310; a newline, 10,
  // becomes \012.
  out += '\\';
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

// `const std::uint8_t name[size + 1] = "…";` the extra byte is the literal's terminator.
void AppendArray(std::string& out, const std::string& name, std::span<const std::uint8_t> bytes) {
  out += "const std::uint8_t " + name + "[" + std::to_string(bytes.size() + 1) + "] =";
  // With no bytes the loop writes nothing, and the declaration would lack its initializer.
  if (bytes.empty()) out += " \"\"";
  // The compiler joins adjacent literals: 50 bytes give lines of 24, 24 and 2 in an array of 51.
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    out += "\n    \"";
    for (std::size_t i = at; i < bytes.size() && i < at + kBytesPerLine; ++i) {
      AppendByte(out, bytes[i]);
    }
    out += '"';
  }
  out += ";\n";
}

// `size` is the asset's own length, without the terminator, so the span never shows that extra
// zero.
void AppendAccessor(std::string& out, const std::string& function, const std::string& array,
                    std::size_t size) {
  out += "std::span<const std::uint8_t> " + function + "() { return {" + array + ", " +
         std::to_string(size) + "}; }\n";
}

}  // namespace

std::string EmbeddedSource(const EmbeddedAssets& a) {
  std::vector<std::uint8_t> palettes;
  // The palettes are laid end to end in index order, as the generated Palette expects: it takes
  // 768 bytes from index * 768, so palette 2 starts at byte 1536.
  for (const DacPalette& p : a.palettes) palettes.insert(palettes.end(), p.begin(), p.end());
  std::string out =
      "// Made by trefoil-embed from the asset files at build time; edit the assets instead.\n"
      "#include \"assets/assets.h\"\n\nnamespace assets {\nnamespace {\n\n";
  AppendArray(out, "kModule", a.module);
  AppendArray(out, "kPortrait", a.portrait);
  AppendArray(out, "kTrefoil", a.trefoil);
  AppendArray(out, "kLogo", a.logo);
  AppendArray(out, "kPalettes", palettes);
  AppendArray(out, "kRecordStore", a.recordStore);
  out += "\n}  // namespace\n\n";
  AppendAccessor(out, "Module", "kModule", a.module.size());
  AppendAccessor(out, "Portrait", "kPortrait", a.portrait.size());
  AppendAccessor(out, "Trefoil", "kTrefoil", a.trefoil.size());
  AppendAccessor(out, "Logo", "kLogo", a.logo.size());
  AppendAccessor(out, "RecordStore", "kRecordStore", a.recordStore.size());
  out +=
      "std::span<const std::uint8_t> Palette(int index) {\n"
      "  if (index < 0 || index >= 7) return {};\n"
      "  return {kPalettes + index * 768, 768};\n}\n";
  char seconds[96];
  // Fixed notation with six decimals: 12.5 is written 12.500000, a double literal.
  std::snprintf(seconds, sizeof seconds, "double ShowMusicSeconds() { return %.6f; }\n",
                a.showMusicSeconds);
  out += seconds;
  out += "\n}  // namespace assets\n";
  return out;
}

}  // namespace tools

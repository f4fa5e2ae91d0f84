/*
 * Turns a scanned frame into an indexed picture or into UTF-8 text, holding no state between
 * calls. FrameImage picks the graphics or the text path by the frame's mode. Both paths get their
 * palette from the frame's DAC bytes through DacColour and WidenComponent, so the pixels stay
 * palette indices throughout. The text path draws each cell from the font, while TextFrameUtf8
 * skips pixels and looks the character bytes up in a table.
 */
#include "tools/common/frame_image.h"

#include "platform/text_font.h"
#include "platform/vga.h"

namespace tools {
namespace {

// Indexed by the character byte, so all 256 entries must stay in code order. 00h and 20h are both
// plain spaces, and FFh is a no-break space.
constexpr const char* kCp437[256] = {
    " ", "☺", "☻",  "♥",      "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼", "►",  "◄",
    "↕", "‼", "¶",  "§",      "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",
    "$", "%", "&",  "'",      "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4",  "5",
    "6", "7", "8",  "9",      ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E", "F",  "G",
    "H", "I", "J",  "K",      "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",  "Y",
    "Z", "[", "\\", "]",      "^", "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",  "k",
    "l", "m", "n",  "o",      "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}",
    "~", "⌂", "Ç",  "ü",      "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä",  "Å",
    "É", "æ", "Æ",  "ô",      "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á",  "í",
    "ó", "ú", "ñ",  "Ñ",      "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓",  "│",
    "┤", "╡", "╢",  "╖",      "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─",  "┼",
    "╞", "╟", "╚",  "╔",      "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓",  "╫",
    "╪", "┘", "┌",  "█",      "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ",
    "Ω", "δ", "∞",  "φ",      "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·",  "√",
    "ⁿ", "²", "■",  "\u00A0",
};

}  // namespace

// The mask keeps the result within 255 whatever the top two bits hold. Adding 31, half of 63
// rounded down, makes the division round to nearest: 32 gives 8191 / 63 = 130, and 63 gives 255.
std::uint8_t WidenComponent(std::uint8_t sixBit) {
  return static_cast<std::uint8_t>(((sixBit & 0x3F) * 255 + 31) / 63);
}

// Entries are three consecutive bytes. The span is read unchecked, so it must hold at least index
// * 3 + 3 bytes.
std::array<std::uint8_t, 3> DacColour(std::span<const std::uint8_t> dac, int index) {
  return {WidenComponent(dac[index * 3]), WidenComponent(dac[index * 3 + 1]),
          WidenComponent(dac[index * 3 + 2])};
}

// Needs 768 bytes of DAC. FramePng also calls this directly, to encode a graphics frame without
// building an IndexedImage.
std::array<std::array<std::uint8_t, 3>, 256> GraphicsPalette(std::span<const std::uint8_t> dac) {
  std::array<std::array<std::uint8_t, 3>, 256> palette;
  for (int i = 0; i < 256; ++i) palette[i] = DacColour(dac, i);
  return palette;
}

IndexedImage GraphicsFrameImage(const platform::ScannedFrame& frame) {
  IndexedImage image;
  image.width = platform::kScreenWidth;
  image.height = platform::kScreenHeight;
  image.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  const auto palette = GraphicsPalette(frame.dac);
  image.palette.assign(palette.begin(), palette.end());
  image.aspectX = kGraphicsAspectX;
  image.aspectY = kGraphicsAspectY;
  return image;
}

IndexedImage TextFrameImage(const platform::ScannedFrame& frame) {
  IndexedImage image;
  image.width = kTextPixelWidth;
  image.height = kTextPixelHeight;
  image.pixels.assign(static_cast<std::size_t>(kTextPixelWidth) * kTextPixelHeight, 0);
  image.palette.resize(16);
  for (int c = 0; c < 16; ++c) {
    // Pixels hold the attribute's colour number 0..15, so the mapping to DAC entries is done once
    // here and not per pixel.
    image.palette[c] = DacColour(frame.dac, platform::kTextColourDacIndex[c]);
  }
  image.aspectX = 20;  // a 720×400 pixel is 20:27 on the 4:3 monitor
  image.aspectY = 27;
  for (int cell = 0; cell < platform::kTextColumns * platform::kTextRows; ++cell) {
    const std::uint8_t c = frame.text[cell * 2];
    const std::uint8_t attribute = frame.text[cell * 2 + 1];
    const std::uint8_t foreground = attribute & 0x0F;
    // Attribute 9Eh gives foreground 14 and background 1, its bit 7 dropped.
    const std::uint8_t background = (attribute >> 4) & 0x07;
    const bool lineDrawing = c >= 0xC0 && c <= 0xDF;
    // Cell 81 is column 1 of row 1, so it starts at x 9, y 16.
    const int x0 = (cell % platform::kTextColumns) * kTextCellWidth;
    const int y0 = (cell / platform::kTextColumns) * kTextCellHeight;
    for (int r = 0; r < kTextCellHeight; ++r) {
      const std::uint8_t bits = platform::kTextFont8x16[c * 16 + r];
      for (int k = 0; k < kTextCellWidth; ++k) {
        // Bit 7 is the leftmost pixel. At k = 8 the font byte has no bits left, so bit 0, already
        // drawn at k = 7, is used again: a row of FFh in C4h sets all nine pixels and meets the
        // next cell.
        const bool set = k < 8 ? (bits >> (7 - k)) & 1 : lineDrawing && (bits & 1);
        image.pixels[static_cast<std::size_t>(y0 + r) * kTextPixelWidth + x0 + k] =
            set ? foreground : background;
      }
    }
  }
  return image;
}

// Every mode other than the graphics one is drawn as text.
IndexedImage FrameImage(const platform::ScannedFrame& frame) {
  return frame.mode == platform::kGraphicsMode ? GraphicsFrameImage(frame) : TextFrameImage(frame);
}

// The string is a static literal of one or more bytes, not to be freed.
const char* Cp437ToUtf8(std::uint8_t c) { return kCp437[c]; }

std::string TextFrameUtf8(const platform::ScannedFrame& frame) {
  std::string out;
  for (int row = 0; row < platform::kTextRows; ++row) {
    for (int column = 0; column < platform::kTextColumns; ++column) {
      // Text is character and attribute pairs; the factor 2 skips the attributes.
      out += kCp437[frame.text[(row * platform::kTextColumns + column) * 2]];
    }
    // The last row ends with a newline too, and trailing spaces are kept.
    out += '\n';
  }
  return out;
}

}  // namespace tools

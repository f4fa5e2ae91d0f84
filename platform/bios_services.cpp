/*
 * Carries out the program's BIOS calls on the emulated machine: video mode, cursor, timed waits,
 * teletype output and the daily tick count. The cursor is kept in the VGA object, so each teletype
 * call reads it, draws or moves, scrolls if needed, then writes it back. Graphics glyphs come from
 * the font that the constructor copies into machine memory.
 */
#include "platform/bios_services.h"

#include <cstring>

#include "platform/bios_font.h"
#include "platform/pic.h"
#include "platform/vga.h"

namespace platform {

BiosServices::BiosServices(Machine& machine) : machine_(machine) {
  std::memcpy(machine_.Memory(kFont8x8.Linear()), kBiosFont8x8.data(), kBiosFont8x8.size());
}

void BiosServices::SetVideoMode(std::uint8_t mode) {
  machine_.vga().SetMode(mode);
  machine_.Note(EventKind::Mode, {{EventField::Mode, mode}});
}

void BiosServices::SetCursor(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  if (page == 0) machine_.vga().SetCursor(row, column);
}

bool BiosServices::Wait(std::uint32_t microseconds) {
  machine_.AdvanceTo(machine_.Now() + static_cast<Time>(microseconds) * kMicrosecond);
  return true;
}

void BiosServices::TimerTick() {
  std::uint32_t ticks = machine_.PeekWord(kTickCount) |
                        (static_cast<std::uint32_t>(machine_.PeekWord(kTickCount + 2)) << 16);
  // The count is stepped before the test: from 1800AFh it becomes 1800B0h, so 0 is stored and the
  // flag is set.
  if (++ticks >= 0x1800B0) {
    ticks = 0;
    *machine_.Memory(kMidnightFlag) = 1;
  }
  machine_.PokeWord(kTickCount, static_cast<std::uint16_t>(ticks));
  machine_.PokeWord(kTickCount + 2, static_cast<std::uint16_t>(ticks >> 16));
  machine_.Out8(Pic::kCommandPort, Pic::kEndOfInterrupt);
}

void BiosServices::DrawGraphicsGlyph(std::uint8_t c, int row, int column) {
  const std::uint8_t* glyph = machine_.Memory(kFont8x8.Linear() + 8u * c);
  std::uint8_t* frame = machine_.VideoMemory();
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k) {
      const bool set = (glyph[r] >> (7 - k)) & 1;
      // A cursor set below the screen lands where the BIOS's 16-bit offset does: within A000h.
      const auto offset = static_cast<std::uint16_t>((row * 8 + r) * kScreenWidth + column * 8 + k);
      frame[offset] = set ? kTeletypeColour : 0;
    }
  }
}

void BiosServices::ScrollUp() {
  Vga& vga = machine_.vga();
  if (vga.Mode() == kGraphicsMode) {
    std::uint8_t* frame = machine_.VideoMemory();
    // Source and destination overlap, hence memmove; the bottom eight pixel rows keep their old
    // contents until the memset clears them.
    std::memmove(frame, frame + 8 * kScreenWidth, kScreenBytes - 8 * kScreenWidth);
    std::memset(frame + kScreenBytes - 8 * kScreenWidth, 0, 8 * kScreenWidth);
    return;
  }
  std::uint8_t* text = machine_.TextMemory();
  std::memmove(text, text + kTextColumns * 2, kTextBytes - kTextColumns * 2);
  for (int x = 0; x < kTextColumns; ++x) {
    text[kTextBytes - kTextColumns * 2 + 2 * x] = 0x20;
    text[kTextBytes - kTextColumns * 2 + 2 * x + 1] = 0x07;
  }
}

void BiosServices::Teletype(char ch) {
  Vga& vga = machine_.vga();
  const bool graphics = vga.Mode() == kGraphicsMode;
  const int columns = graphics ? 40 : kTextColumns;
  int row = vga.CursorRow(), column = vga.CursorColumn();
  const auto c = static_cast<std::uint8_t>(ch);
  if (c == '\r') {
    column = 0;
  } else if (c == '\n') {
    ++row;
  } else if (c == '\b') {
    if (column > 0) --column;
  } else if (c != 7) {  // BEL: no sound is emulated
    if (graphics) {
      DrawGraphicsGlyph(c, row, column);
    } else {
      // Only the character byte of the two-byte cell changes; the attribute byte after it stays,
      // so the new character takes the colour already there.
      machine_.TextMemory()[(row * kTextColumns + column) * 2] = c;
    }
    if (++column == columns) {
      column = 0;
      ++row;
    }
  }
  // Tested after drawing, so a character put in the last cell of the bottom row scrolls the screen
  // at once, as a line feed on that row does; the cursor then stays on the bottom row.
  if (row == kTextRows) {
    ScrollUp();
    row = kTextRows - 1;
  }
  vga.SetCursor(row, column);
}

}  // namespace platform

// Bitmap text in the graphics mode: the platform's 8×8 font expanded into GlyphBitmaps, and
// text drawn from it with every font pixel enlarged to a block 2 pixels wide and 4 tall, so a
// character takes a cell of 16 × 32 pixels.
//
// GlyphBitmaps: 256 glyphs × 8 rows × 8 columns, one byte per pixel; glyph c, row r, column k
// is byte 64c + 8r + k, column 0 taken from bit 7 of the font's row byte. A set pixel holds
// GlyphColour (128), a clear pixel 0.
#pragma once

#include <cstdint>
#include <span>

#include "memory/arena.h"
#include "platform/pc.h"

namespace gfx {

inline constexpr int kFontBytes = 2048;  // 256 glyphs of 8 row bytes
inline constexpr int kCharacterAdvance = 16;

// Fills GlyphBitmaps from the BIOS 8×8 font (int 10h, AX = 1130h, BH = 03h: characters 0..127,
// then 128..255 in the 1,024 bytes that follow).
void ExpandFont(memory::Arena& arena, platform::Pc& pc);
void ExpandFontBytes(memory::DataArea& data, std::span<const std::uint8_t, kFontBytes> font);

// Draws `text` into `area` with its top-left pixel at offset `origin`; offsets wrap at 65,536.
// A glyph pixel of 0 leaves the area as it is, so the picture shows between the strokes; a
// space draws nothing and still advances the next character by 16 pixels.
void DrawText(const memory::DataArea& data, memory::AreaView area, std::uint16_t origin,
              std::span<const std::uint8_t> text);

}  // namespace gfx

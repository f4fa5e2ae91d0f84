/*
 * Expands a font of one bit per pixel into one byte per pixel, then draws text by enlarging those
 * bytes into a picture area. Expansion has to precede drawing, which reads only the expanded
 * glyphs. The colour is fixed at expansion, so a later change of GlyphColour shows only after
 * expanding again.
 */
#include "gfx/glyphs.h"

#include <array>

namespace gfx {
namespace {

constexpr int kGlyphBytes = 64;
constexpr int kFontRowPitch = 4 * memory::kPictureWidth;  // a font row is 4 picture rows: 1,280

// The eight picture offsets of one enlarged font pixel, relative to its top-left corner.
constexpr std::array<std::uint16_t, 8> kBlock{0, 1, 320, 321, 640, 641, 960, 961};

void DrawGlyph(std::span<const std::uint8_t, kGlyphBytes> glyph, memory::AreaView area,
               std::uint16_t origin) {
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k) {
      const std::uint8_t pixel = glyph[8 * r + k];
      if (pixel == 0) continue;
      // For r = 2, k = 3 the block's corner is origin + 2,560 + 6.
      const auto corner = static_cast<std::uint16_t>(origin + kFontRowPitch * r + 2 * k);
      for (const std::uint16_t d : kBlock) area[static_cast<std::uint16_t>(corner + d)] = pixel;
    }
  }
}

}  // namespace

void ExpandFont(memory::Arena& arena, platform::Pc& pc) {
  const platform::FarPtr font = pc.bios().Font8x8();
  ExpandFontBytes(arena.data,
                  std::span<const std::uint8_t, kFontBytes>(pc.Memory(font.Linear()), kFontBytes));
}

void ExpandFontBytes(memory::DataArea& data, std::span<const std::uint8_t, kFontBytes> font) {
  for (int row = 0; row < kFontBytes; ++row) {  // row = 8c + r: glyph c, row r
    for (int k = 0; k < 8; ++k) {
      const bool set = ((font[row] >> (7 - k)) & 1) != 0;
      // As row is 8c + r, this index equals 64c + 8r + k: glyph 65, row 2 has row = 522 and starts
      // at byte 4,176.
      data.GlyphBitmaps[8 * row + k] = set ? data.GlyphColour : 0;
    }
  }
}

void DrawText(const memory::DataArea& data, memory::AreaView area, std::uint16_t origin,
              std::span<const std::uint8_t> text) {
  for (const std::uint8_t c : text) {
    DrawGlyph(std::span<const std::uint8_t, kGlyphBytes>(&data.GlyphBitmaps[kGlyphBytes * c],
                                                         kGlyphBytes),
              area, origin);
    origin = static_cast<std::uint16_t>(origin + kCharacterAdvance);
  }
}

}  // namespace gfx

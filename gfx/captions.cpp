/*
 * Takes the next text record, draws its characters into a picture area, then runs the glow over
 * that area. Drawing has to come first, since the glow works on the pixels it finds there.
 * Captions go to the back buffer, credit lines to the symbol image.
 */
#include "gfx/captions.h"

#include <cstdint>
#include <span>

#include "gfx/glow.h"
#include "gfx/glyphs.h"
#include "memory/record_store.h"

namespace gfx {
namespace {

constexpr int kCellRows = 32;

// Wraps at 65,536: row 205, column 0 gives 65,600, returned as 64.
std::uint16_t PictureOffset(int row, int column) {
  return static_cast<std::uint16_t>(memory::kPictureWidth * row + column);
}

}  // namespace

void DrawCaption(memory::Arena& arena) {
  const memory::TextRecordView caption = NextRecord(arena.data, memory::RecordLayout::Positioned);
  DrawText(arena.data, arena.BackBuffer(), PictureOffset(caption.y, caption.x), caption.text);
  const std::uint16_t bandEnd = PictureOffset(
      caption.y + kCellRows, caption.x + kCharacterAdvance * static_cast<int>(caption.text.size()));
  GlowPass(arena.BackBuffer(), bandEnd, kCaptionGlowCount, GlowDirection::Backward,
           arena.data.glowBias);
}

void DrawCreditLine(memory::Arena& arena) {
  const std::uint16_t origin = PictureOffset(arena.state().creditOffset, 0);
  const memory::TextRecordView line = NextRecord(arena.data, memory::RecordLayout::CreditLine);
  DrawText(arena.data, arena.SymbolImage(), origin, line.text);
  GlowRows(arena, arena.SymbolImage(), origin);
}

}  // namespace gfx

#include "gfx/captions.h"

#include <cstdint>
#include <span>

#include "gfx/glow.h"
#include "gfx/glyphs.h"

namespace gfx {
namespace {

constexpr int kCellRows = 32;

// Reads records at textRecordCursor and moves the cursor past what it read.
class RecordReader {
 public:
  explicit RecordReader(show::DataArea& data) : data_(data) {}
  std::uint8_t Byte() { return data_.recordStore[data_.textRecordCursor++]; }
  std::uint16_t Word() {
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  std::span<const std::uint8_t> Text(std::uint8_t length) {
    const auto text = data_.recordStore.subspan(data_.textRecordCursor, length);
    data_.textRecordCursor = static_cast<std::uint16_t>(data_.textRecordCursor + length);
    return text;
  }

 private:
  show::DataArea& data_;
};

std::uint16_t PictureOffset(int row, int column) {
  return static_cast<std::uint16_t>(show::kPictureWidth * row + column);
}

}  // namespace

void DrawCaption(show::Arena& arena) {
  RecordReader reader(arena.data);
  const std::uint16_t x = reader.Word();
  const std::uint16_t y = reader.Word();
  const std::uint8_t length = reader.Byte();
  const std::span<const std::uint8_t> text = reader.Text(length);
  DrawText(arena.data, arena.BackBuffer(), PictureOffset(y, x), text);
  const std::uint16_t bandEnd = PictureOffset(y + kCellRows, x + kCharacterAdvance * length);
  GlowPass(arena.BackBuffer(), bandEnd, kCaptionGlowCount, GlowDirection::Backward,
           arena.data.glowBias);
}

void DrawCreditLine(show::Arena& arena) {
  const std::uint16_t origin = PictureOffset(arena.state().creditOffset, 0);
  RecordReader reader(arena.data);
  const std::uint8_t length = reader.Byte();
  DrawText(arena.data, arena.SymbolImage(), origin, reader.Text(length));
  GlowRows(arena, arena.SymbolImage(), origin);
}

}  // namespace gfx

/*
 * Filters or fills runs of picture bytes in place, walking 16-bit offsets that wrap. The filtering
 * entry points share one pass, which stores each pixel before computing the next, and differ in
 * area, start and length.
 */
#include "gfx/glow.h"

namespace gfx {
namespace {

constexpr std::uint16_t kRow = memory::kPictureWidth;

std::uint8_t GlowPixel(memory::AreaView area, std::uint16_t p, int glowBias) {
  const int sum =
      area[static_cast<std::uint16_t>(p + kRow)] + area[static_cast<std::uint16_t>(p - 1)] +
      area[static_cast<std::uint16_t>(p + 1)] + area[static_cast<std::uint16_t>(p - kRow)];
  // Neighbours summing to 600 with a bias of 8 give 592, stored as 148. Without the zero test, a t
  // of −1 would be stored as 255.
  const int t = sum - glowBias;
  return t < 0 ? 0 : static_cast<std::uint8_t>(t >> 2);  // at most 252
}

}  // namespace

void GlowPass(memory::AreaView area, std::uint16_t firstOffset, std::int32_t count,
              GlowDirection direction, std::uint16_t glowBias) {
  // Backward's −1 becomes 65,535, and adding that modulo 65,536 moves p down by one.
  const auto step = static_cast<std::uint16_t>(static_cast<int>(direction));
  std::uint16_t p = firstOffset;
  for (std::int32_t i = 0; i < count; ++i) {
    area[p] = GlowPixel(area, p, glowBias);
    p = static_cast<std::uint16_t>(p + step);
  }
}

void GlowRows(memory::Arena& arena, memory::AreaView area, std::uint16_t firstOffset) {
  GlowPass(area, firstOffset, kGlowRowsCount, GlowDirection::Forward, arena.data.glowBias);
}

void SoftenBackBuffer(memory::Arena& arena) {
  GlowPass(arena.BackBuffer(), 0, kSoftenCount, GlowDirection::Forward, arena.data.glowBias);
}

void FillSymbolBand(memory::Arena& arena) {
  memory::AreaView symbol = arena.SymbolImage();
  std::uint16_t p = kSymbolBandFirst;
  for (std::int32_t i = 0; i < kSymbolBandCount; ++i) {
    symbol[p] = kSymbolBandValue;
    p = static_cast<std::uint16_t>(p + 1);
  }
}

}  // namespace gfx

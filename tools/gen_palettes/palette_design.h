// The seven stored palettes as designed: gradients made of linear runs between knots, with
// 6-bit components (0..63). tools/gen_palettes writes them to assets/palettes/ and the build
// embeds those files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tools {

inline constexpr int kStoredPaletteCount = 7;
// 256 entries of red, green, blue in index order, each 0..63.
using PaletteValues = std::array<std::uint8_t, 768>;

// Index 0 is PicturePalette, 1 to 6 StoredPalette1 to StoredPalette6.
PaletteValues DesignedPalette(int index);
std::string StoredPaletteName(int index);      // "PicturePalette", "StoredPalette1", …
std::string StoredPaletteFileName(int index);  // "picture_palette.gpl", "stored_palette_1.gpl", …

}  // namespace tools

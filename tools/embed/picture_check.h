// The limits the three stored pictures keep: 320×200, one palette index per pixel, and the
// values each picture's scenes are made for.
#pragma once

#include <optional>
#include <string>

#include "tools/common/png.h"

namespace tools {

enum class PictureKind {
  Portrait,  // values 0..91 (PicturePalette; the ripple adds up to 64)
  Trefoil,   // 0 for the symbol, 63 for the background
  Logo,      // 91 on 0; rows 0–26 and 170–199 all 0; logo pixels in columns 73–243
};

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

// The first limit the picture breaks, as a sentence naming the pixel; nothing when it keeps
// them all.
std::optional<std::string> CheckPicture(const IndexedImage& image, PictureKind kind);

}  // namespace tools

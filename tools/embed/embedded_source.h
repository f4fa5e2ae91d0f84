// The C++ source that carries the checked assets into the program image: it defines the
// functions of assets/assets.h over constant arrays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/embed/palette_file.h"

namespace tools {

struct EmbeddedAssets {
  std::vector<std::uint8_t> module;    // the tracker module, as stored
  std::vector<std::uint8_t> portrait;  // 64,000 palette indices each
  std::vector<std::uint8_t> trefoil;
  std::vector<std::uint8_t> logo;
  std::array<DacPalette, 7> palettes{};   // PicturePalette, StoredPalette1..6
  std::vector<std::uint8_t> recordStore;  // the compiled text records
  double showMusicSeconds = 0;  // the music's start to the show's end, as the build played it
};

std::string EmbeddedSource(const EmbeddedAssets& assets);

}  // namespace tools

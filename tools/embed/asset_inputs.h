// Reading and checking every asset file the program image carries. A fault is reported as
// "FILE: property", naming the file and the limit it breaks.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "tools/embed/embedded_source.h"

namespace tools {

struct AssetPaths {
  std::string module;                   // assets/music.mod
  std::string portrait;                 // assets/portrait.png
  std::string trefoil;                  // assets/trefoil.png
  std::string logo;                     // assets/logo.png
  std::array<std::string, 7> palettes;  // assets/palettes/*.gpl, PicturePalette first
  std::string texts;                    // assets/texts/record_store.txt
};

// Every file read and checked, all faults collected, one line each; nothing when all pass.
std::optional<std::string> LoadAssets(const AssetPaths& paths, EmbeddedAssets& assets);

}  // namespace tools

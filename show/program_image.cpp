/*
 * Fills the arena from the embedded assets. Picture, module and palette copies are capped at the
 * size of their area, and a shorter asset leaves the remaining bytes untouched.
 */
#include <algorithm>
#include <cstring>

#include "assets/assets.h"
#include "show/intro.h"

namespace show {
namespace {

void CopyPicture(std::span<const std::uint8_t> picture, memory::AreaView area) {
  std::memcpy(area.data(), picture.data(), std::min(picture.size(), memory::kPictureBytes));
}

}  // namespace

void LoadProgramImage(memory::Arena& arena) {
  CopyPicture(assets::Portrait(), arena.PortraitImage());
  CopyPicture(assets::Trefoil(), arena.SymbolImage());
  // The trefoil's area goes on past the picture with 1,535 bytes of 64 and a last 0.
  std::memset(arena.SymbolImage().data() + memory::kPictureBytes, 64,
              memory::kSymbolImageBytes - memory::kPictureBytes - 1);
  // The fill above stops at index 65534, leaving this last byte to be set separately.
  arena.SymbolImage()[65535] = 0;
  const auto module = assets::Module();
  std::memcpy(arena.ModuleImage().data(), module.data(),
              std::min(module.size(), memory::kModuleImageBytes));
  // The logo starts in the back buffer because StartUp softens it there before the first scene,
  // which has no start actions of its own.
  CopyPicture(assets::Logo(), arena.BackBuffer());
  for (int i = 0; i < memory::kStoredPaletteCount; ++i) {
    const auto palette = assets::Palette(i);
    std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), memory::kPaletteBytes),
                arena.data.storedPalettes[i].begin());
  }
  arena.data.recordStore = assets::RecordStore();
}

}  // namespace show

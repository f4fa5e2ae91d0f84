/*
 * Sets up the arena's zeroed storage, turns a picture reference into a view, and clears or copies
 * areas by fixed byte counts.
 */
#include "memory/arena.h"

#include <cstring>

namespace memory {

// ownVideo_ is declared before video_, so its buffer exists when its address is taken here;
// swapping the two members would break this.
Arena::Arena() : bytes_(kAreaBytes, 0), ownVideo_(kWindowBytes, 0), video_(ownVideo_.data()) {}

AreaView Arena::PictureArea(Picture picture) {
  switch (picture) {
    case Picture::PortraitImage: return PortraitImage();
    case Picture::SymbolImage: return SymbolImage();
    case Picture::BackBuffer: return BackBuffer();
    case Picture::None: break;
  }
  return AreaView();
}

// memset and memcpy are the 32-bit block moves of the original (REP STOSD / MOVSD).
void ClearScreen(Arena& arena) { std::memset(arena.VideoMemory().data(), 0, kPictureBytes); }

void ClearBackBuffer(Arena& arena) { std::memset(arena.BackBuffer().data(), 0, kBackBufferBytes); }

void ClearSymbolImage(Arena& arena) {
  std::memset(arena.SymbolImage().data(), 0, kSymbolImageBytes);
}

void CopyBackBufferToScreen(Arena& arena) {
  std::memcpy(arena.VideoMemory().data(), arena.BackBuffer().data(), kPictureBytes);
}

}  // namespace memory

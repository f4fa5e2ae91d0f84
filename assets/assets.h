// The stored assets, embedded in the program image at build time: the music module, the three
// pictures, the seven stored palettes and the text record store.
#pragma once

#include <cstdint>
#include <span>

namespace assets {

std::span<const std::uint8_t> Module();    // the tracker module, at most 64,384 bytes
std::span<const std::uint8_t> Portrait();  // 64,000 palette indices, 320×200
std::span<const std::uint8_t> Trefoil();   // 64,000 palette indices, 320×200
std::span<const std::uint8_t> Logo();      // 64,000 palette indices, 320×200
// 768 bytes: index 0 is PicturePalette, 1 to 6 StoredPalette1 to StoredPalette6.
std::span<const std::uint8_t> Palette(int index);
// The text records in store order: ProloguePage, opening captions, credit lines, closing
// captions, ClosingPage.
std::span<const std::uint8_t> RecordStore();
// Emulated seconds from the music's start to the end of the show's last scene, as the build
// found them when it played the module against the show's music waits (an upper bound, within
// a frame).
double ShowMusicSeconds();

}  // namespace assets

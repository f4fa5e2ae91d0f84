// The program's memory areas. They lie contiguously in one arena, in this order:
//
//   DataArea       26,160  tables, constants, ShowState, stored palettes (typed, show_state.h)
//   WaveBuffer     65,536  sine tables, word form or byte form
//   PortraitImage  64,000  the portrait
//   SymbolImage    65,536  the trefoil, then 1,535 bytes of 64 and one 0
//   ModuleImage    64,384  the music module; later RippleTable
//   BackBuffer     65,536  the logo; later the off-screen work frame
//
// Window rule: every area is addressed by a 16-bit offset from its first byte, wrapping at
// 65,536. An area shorter than 65,536 bytes sees the following area's first bytes through the
// rest of its window (PortraitImage offsets 64,000.. are SymbolImage 0..; ModuleImage offsets
// 64,384.. are BackBuffer 0..). Effects rely on this; AreaView gives it by construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "memory/show_state.h"

namespace memory {

inline constexpr std::size_t kWindowBytes = 65536;
inline constexpr std::size_t kDataAreaBytes = 26160;
inline constexpr std::size_t kWaveBufferBytes = 65536;
inline constexpr std::size_t kPortraitImageBytes = 64000;
inline constexpr std::size_t kSymbolImageBytes = 65536;
inline constexpr std::size_t kModuleImageBytes = 64384;
inline constexpr std::size_t kBackBufferBytes = 65536;
inline constexpr std::size_t kPictureBytes = 64000;  // 320 × 200
inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

// A 64 KB window that begins at an area's first byte. The offset is 16-bit, so any offset
// arithmetic the caller does wraps at 65,536 on the way in.
class AreaView {
 public:
  AreaView() = default;
  explicit AreaView(std::uint8_t* base) : base_(base) {}

  std::uint8_t& operator[](std::uint16_t offset) const { return base_[offset]; }
  std::uint8_t* data() const { return base_; }
  bool valid() const { return base_ != nullptr; }

 private:
  std::uint8_t* base_ = nullptr;
};

class Arena {
 public:
  // All areas zero, DataArea at its initial values; VideoMemory is the arena's own 64 KB
  // stand-in until BindVideoMemory points it at the display's frame memory.
  Arena();

  DataArea data;
  ShowState& state() { return data.state; }

  AreaView WaveBuffer() { return AreaView(&bytes_[kWaveBufferAt]); }
  AreaView PortraitImage() { return AreaView(&bytes_[kPortraitImageAt]); }
  AreaView SymbolImage() { return AreaView(&bytes_[kSymbolImageAt]); }
  AreaView ModuleImage() { return AreaView(&bytes_[kModuleImageAt]); }
  AreaView BackBuffer() { return AreaView(&bytes_[kBackBufferAt]); }
  AreaView VideoMemory() { return AreaView(video_); }

  // The area a picture reference names; an invalid view for Picture::None.
  AreaView PictureArea(Picture picture);

  // Point VideoMemory at the display's 64 KB frame window (A000:0000).
  void BindVideoMemory(std::uint8_t* frame) { video_ = frame; }

 private:
  static constexpr std::size_t kWaveBufferAt = 0;
  static constexpr std::size_t kPortraitImageAt = kWaveBufferAt + kWaveBufferBytes;
  static constexpr std::size_t kSymbolImageAt = kPortraitImageAt + kPortraitImageBytes;
  static constexpr std::size_t kModuleImageAt = kSymbolImageAt + kSymbolImageBytes;
  static constexpr std::size_t kBackBufferAt = kModuleImageAt + kModuleImageBytes;
  static constexpr std::size_t kAreaBytes = kBackBufferAt + kBackBufferBytes;

  std::vector<std::uint8_t> bytes_;     // the five byte areas, contiguous, in order
  std::vector<std::uint8_t> ownVideo_;  // stand-in frame memory for tests
  std::uint8_t* video_ = nullptr;
};

// The four bulk operations. They move the data in 32-bit units.
void ClearScreen(Arena& arena);             // VideoMemory bytes 0..63,999 to 0
void ClearBackBuffer(Arena& arena);         // all 65,536 bytes of BackBuffer to 0
void ClearSymbolImage(Arena& arena);        // all 65,536 bytes of SymbolImage to 0
void CopyBackBufferToScreen(Arena& arena);  // BackBuffer 0..63,999 to VideoMemory 0..63,999

}  // namespace memory

// The show's shared state: ShowState, the record of variables the timeline shares with the
// effect routines, and DataArea, the program's data area that holds it with the tables,
// constants and stored palettes. The music player never touches either.
//
// All words are 16-bit two's complement: additions wrap modulo 65,536 (C++20 conversion to a
// signed type is modular), and a reader that needs a number takes the word as signed.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace memory {

// A 16-bit word promotes to a 32-bit int, in which sums, products and shifts of two words are
// exact before they are narrowed back.
static_assert(sizeof(int) == 4, "the 16-bit arithmetic is done in a 32-bit int");

struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A picture reference: one of the areas that hold a 320×200 picture, or none.
enum class Picture : std::uint8_t { None, PortraitImage, SymbolImage, BackBuffer };

struct ShowState {
  std::int16_t scratchInt = 0;  // one float-to-integer conversion at a time
  std::int16_t phaseA = 0;      // main animation phase
  std::int16_t phaseB = 0;      // second animation phase (ripple, credit scene)
  std::int16_t curveAmpX = 0;   // working values of the dot effects
  std::int16_t curveAmpY = 0;
  std::int16_t curveCentreX = 0;
  std::int16_t curveCentreY = 0;
  std::array<Point, 4> anchors{{{400, 99}, {159, 600}, {-670, 99}, {159, -940}}};  // curve anchors
  std::array<Point, 2> centreAnchors{{{159, 99}, {159, 99}}};                      // fixed centres
  std::array<std::int16_t, 6> orbitPhases{100,  400,  900,
                                          1300, 1700, 2000};  // 0..1,999 once stepped
  std::int16_t viewLeft = 0;                                  // blit rectangle, left and top edge
  std::int16_t viewTop = 0;
  std::array<std::uint8_t, 3> fadeColour{};  // red, green, blue of the entry being darkened
  std::int32_t fadeSteps = 0;                // steps of the fade still to run
  Picture sourcePicture = Picture::None;
  std::int16_t zoomInset = 0;  // inset of the zoom rectangle, 0..60
  std::int16_t viewRight = 0;  // blit rectangle, right and bottom edge
  std::int16_t viewBottom = 0;
  std::int16_t viewWidth = 0;  // source size of the scaled blits
  std::int16_t viewHeight = 0;
  std::int16_t creditOffset = 0;  // SymbolImage row of the next credit line / first strip row
  std::int16_t creditLatch = 0;   // 1 while the roll has stepped for this multiple of 32

  // Working values of the scaled blits.
  std::int16_t destWidth = 0;  // destination size of the current call
  std::int16_t destHeight = 0;
  std::int32_t stepScratch = 0;   // each step as it is rounded; the call's stepY afterwards
  std::int32_t fixedOne = 65536;  // 1.0 in 16.16; never written

  // Working values of the sine warps (byte offsets into WaveBuffer).
  std::int16_t warpRowPos = 0;
  std::int16_t warpColumnPos = 0;
};

inline constexpr int kPaletteBytes = 768;  // 256 entries of red, green, blue, 0..63 each
using PaletteTable = std::array<std::uint8_t, kPaletteBytes>;

// The stored palettes, back to back, in this order.
enum class StoredPalette : int {
  PicturePalette = 0,
  StoredPalette1,
  StoredPalette2,
  StoredPalette3,
  StoredPalette4,
  StoredPalette5,
  StoredPalette6,
};
inline constexpr int kStoredPaletteCount = 7;

inline constexpr int kRowOffsetCount = 301;      // rows 0..300
inline constexpr int kGlyphBitmapBytes = 16384;  // 256 glyphs × 8 × 8

// The program's data area (26,160 bytes in the program image). Its items are kept here as
// typed members in their order; nothing addresses the data area through the window rule.
struct DataArea {
  std::array<std::uint16_t, kRowOffsetCount> RowOffsets{};     // zero until built at start-up
  std::uint8_t GlyphColour = 128;                              // never changed
  std::uint16_t glowBias = 10;                                 // never changed
  std::array<std::uint8_t, kGlyphBitmapBytes> GlyphBitmaps{};  // built by ExpandFont
  ShowState state;
  std::array<PaletteTable, kStoredPaletteCount> storedPalettes{};  // constant once loaded

  // The read-only record store of texts (pages, captions, credit lines) and the position of
  // the next record in it.
  std::span<const std::uint8_t> recordStore;
  std::uint16_t textRecordCursor = 0;  // byte offset into recordStore
};

}  // namespace memory

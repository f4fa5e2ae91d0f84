// Scanned frames as pictures and text, the way the monitor showed them.
//
// Graphics mode: the 320×200 palette indices with the DAC as the palette, each 6-bit
// component widened to 8 bits as v × 255 / 63, rounded. Text mode: 80×25 cells of 9×16
// pixels (720×400) drawn with the text font; the ninth column is blank except for the
// line-drawing characters C0h–DFh, which repeat their eighth. The 16 text colours go through
// the DAC as the attribute controller maps them; attribute bit 7 selects blinking, which is
// shown as steady text (background colours 0–7). The cursor is not drawn.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/frontend.h"
#include "tools/common/png.h"

namespace tools {

inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTextPixelWidth = 720;
inline constexpr int kTextPixelHeight = 400;

std::uint8_t WidenComponent(std::uint8_t sixBit);
std::array<std::uint8_t, 3> DacColour(std::span<const std::uint8_t> dac, int index);

// A 320×200 pixel is 5 wide to 6 tall on the 4:3 monitor.
inline constexpr int kGraphicsAspectX = 5;
inline constexpr int kGraphicsAspectY = 6;

// The graphics mode's 256 colours: the DAC widened.
std::array<std::array<std::uint8_t, 3>, 256> GraphicsPalette(std::span<const std::uint8_t> dac);

IndexedImage GraphicsFrameImage(const platform::ScannedFrame& frame);
// 720×400, palette entries 0..15 are the text colours.
IndexedImage TextFrameImage(const platform::ScannedFrame& frame);
// The frame as an indexed picture of its own mode.
IndexedImage FrameImage(const platform::ScannedFrame& frame);

// 25 lines of 80 characters, code page 437 as UTF-8, character 00h as a space.
std::string TextFrameUtf8(const platform::ScannedFrame& frame);
// One code page 437 character as UTF-8.
const char* Cp437ToUtf8(std::uint8_t c);

}  // namespace tools

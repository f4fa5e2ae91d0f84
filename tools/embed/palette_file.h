// Palette files: the GIMP palette format (.gpl), which palette editors and image programs
// open. A file holds the 256 entries of the VGA DAC in index order. The DAC takes six bits
// per component (0..63); the file holds each as the 8-bit value round(v × 255 / 63), and
// reading takes round(c × 63 / 255), which gives every 6-bit value back exactly and maps any
// other 8-bit value to the nearest 6-bit one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tools {

// 256 entries of red, green, blue, each 0..63.
using DacPalette = std::array<std::uint8_t, 768>;

std::uint8_t NarrowComponent(int eightBit);  // 0..255 to the nearest 0..63

// The file text for a palette of 6-bit components, with `name` in its header.
std::string FormatGimpPalette(const std::string& name, std::span<const std::uint8_t, 768> dac);

// Reads a palette file. On a fault returns the property it breaks ("line 7: …").
std::optional<std::string> ParseGimpPalette(std::string_view text, DacPalette& dac);

}  // namespace tools

// The VGA text-mode font: 256 glyphs of 16 row bytes (code page 437), top row first, bit 7 the
// leftmost pixel. The frontends draw text mode with it in 9×16 cells.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<std::uint8_t, 4096> kTextFont8x16;

}  // namespace platform

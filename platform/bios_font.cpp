// Stand-in until the font drawing lands: blank glyphs.
#include "platform/bios_font.h"

namespace platform {
const std::array<std::uint8_t, 2048> kBiosFont8x8{};
}  // namespace platform

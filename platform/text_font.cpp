// Stand-in until the font drawing lands: blank glyphs.
#include "platform/text_font.h"

namespace platform {
const std::array<std::uint8_t, 4096> kTextFont8x16{};
}  // namespace platform

// Stand-in assets until the generated ones land: blank pictures, black palettes, no texts and
// an empty module. Replaced by the embedded files.
#include <array>

#include "assets/assets.h"

namespace assets {
namespace {
const std::array<std::uint8_t, 64000> kBlank{};
const std::array<std::uint8_t, 768> kBlack{};
}  // namespace

std::span<const std::uint8_t> Module() { return {}; }
std::span<const std::uint8_t> Portrait() { return kBlank; }
std::span<const std::uint8_t> Trefoil() { return kBlank; }
std::span<const std::uint8_t> Logo() { return kBlank; }
std::span<const std::uint8_t> Palette(int) { return kBlack; }
std::span<const std::uint8_t> RecordStore() { return {}; }

}  // namespace assets

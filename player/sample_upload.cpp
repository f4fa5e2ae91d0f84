#include "player/sample_upload.h"

namespace player {
namespace {

constexpr std::uint32_t kAddressMask = 0xFFFFFF;  // synthesizer addresses are 24-bit

std::int32_t SourceByte(const PlayerState& state, std::uint16_t offset) {
  return static_cast<std::int8_t>(state.moduleImage[offset]);
}

}  // namespace

// y = (29 x(p) + 17 x(p - 11) + 11 x(p - 18) + 7 x(p - 23)) >> 6 over raw module bytes. The
// taps of a sample's first 23 bytes reach into whatever precedes it in the module (the
// previous sample, the pattern data), and near offset 0 wrap to the top of the 64 KB window,
// as every offset into the module does. The shift rounds toward minus infinity (-1 stays -1).
void ReadFilteredSample(PlayerState& state, std::uint8_t* destination, std::uint16_t n) {
  for (std::uint16_t i = 0; i < n; ++i) {
    const auto p = static_cast<std::uint16_t>(state.moduleReadPos + i);
    const std::int32_t sum = 29 * SourceByte(state, p) +
                             17 * SourceByte(state, static_cast<std::uint16_t>(p - 11)) +
                             11 * SourceByte(state, static_cast<std::uint16_t>(p - 18)) +
                             7 * SourceByte(state, static_cast<std::uint16_t>(p - 23));
    const std::int32_t y = sum >> 6;
    destination[2 * i] = static_cast<std::uint8_t>(y & 0xFF);
    destination[2 * i + 1] = y < 0 ? 0xFF : 0x00;
  }
  state.moduleReadPos = static_cast<std::uint16_t>(state.moduleReadPos + n);
}

// The converted bytes go to S, S + 1, ... with S one past a multiple of 4, and the last byte
// once more after them. The next sample starts on that extra copy and replaces it; only the
// last sample keeps its copy.
void UploadSample(PlayerState& state, const Gf1& card, int i, std::uint16_t words) {
  const auto sourceBytes = static_cast<std::uint16_t>(2 * words);
  ReadFilteredSample(state, state.StagingBuffer, sourceBytes);
  const std::uint32_t start = ((state.dramWriteAddress & ~3u) + 1) & kAddressMask;
  state.SampleTable[i].sampleStartLow = static_cast<std::uint16_t>(start & 0xFFFF);
  state.SampleTable[i].sampleStartHigh = static_cast<std::uint8_t>(start >> 16);
  const std::uint32_t bytes = 2u * sourceBytes;
  std::uint32_t address = start;
  for (std::uint32_t b = 0; b < bytes; ++b) {
    Gf1PokeByte(card, address, state.StagingBuffer[b]);
    address = (address + 1) & kAddressMask;
  }
  Gf1PokeByte(card, address, state.StagingBuffer[bytes - 1]);
  state.dramWriteAddress = (address + 1) & kAddressMask;
}

}  // namespace player

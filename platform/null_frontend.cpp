/*
 * Stands in for a display and speaker by reducing frames and sound to hashes, which can be
 * compared without storing the pictures.
 */
#include "platform/null_frontend.h"

namespace platform {

// Passing an earlier result as the starting hash continues it, as if both byte runs were one.
std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

void NullFrontend::Frame(const ScannedFrame& frame) {
  const auto& content = frame.mode == kGraphicsMode ? frame.pixels : frame.text;
  std::uint64_t hash = Fnv1a(content.data(), content.size());
  // Chaining the palette makes equal pixels shown in different colours hash differently.
  hash = Fnv1a(frame.dac.data(), frame.dac.size(), hash);
  frames.push_back({frame.index, frame.time, frame.mode, hash});
  if (onFrame) onFrame(frame);
}

void NullFrontend::Audio(const AudioBlock& block) {
  audioRate = block.frameRate;
  audioFrames += block.frames;
  // The running hash does not depend on how the sound is cut into blocks. Each frame holds two
  // samples.
  audioHash = Fnv1a(reinterpret_cast<const std::uint8_t*>(block.samples),
                    block.frames * 2 * sizeof(std::int16_t), audioHash);
  if (keepAudio) audio.insert(audio.end(), block.samples, block.samples + block.frames * 2);
}

std::vector<MachineEvent> NullFrontend::EventsNamed(std::string_view name) const {
  std::vector<MachineEvent> named;
  for (const MachineEvent& event : events) {
    if (event.name == name) named.push_back(event);
  }
  return named;
}

}  // namespace platform

/*
 * Reduces each frame to a hash of its own and chains all audio blocks into one running hash, so
 * that two runs can be compared without storing pixels.
 */
#include "tests/support/null_frontend.h"

namespace test_support {

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

void NullFrontend::Frame(const platform::ScannedFrame& frame) {
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  std::uint64_t hash = Fnv1a(content.data(), content.size());
  hash = Fnv1a(frame.dac.data(), frame.dac.size(), hash);
  // Recorded before the callback runs, so onFrame finds this frame as the last entry of frames.
  frames.push_back({frame.index, frame.time, frame.mode, hash});
  if (onFrame) onFrame(frame);
}

void NullFrontend::Audio(const platform::AudioBlock& block) {
  audioRate = block.frameRate;
  audioFrames += block.frames;
  // Two samples per frame, left and right. Hashing continues from the previous block, so how the
  // audio is cut into blocks does not change the result.
  audioHash = Fnv1a(reinterpret_cast<const std::uint8_t*>(block.samples),
                    block.frames * 2 * sizeof(std::int16_t), audioHash);
  if (keepAudio) audio.insert(audio.end(), block.samples, block.samples + block.frames * 2);
}

std::vector<platform::MachineEvent> NullFrontend::Events(platform::EventKind kind) const {
  std::vector<platform::MachineEvent> named;
  for (const platform::MachineEvent& event : events) {
    if (event.kind == kind) named.push_back(event);
  }
  return named;
}

}  // namespace test_support

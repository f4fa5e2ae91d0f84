// A frontend for tests: keeps what the machine hands out in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace test_support {

class NullFrontend : public platform::Frontend {
 public:
  struct FrameRecord {
    std::int64_t index = 0;
    platform::Time time = 0;
    std::uint8_t mode = 0;
    std::uint64_t hash = 0;  // of the pixels or cells and the DAC
  };

  void Frame(const platform::ScannedFrame& frame) override;
  void Event(const platform::MachineEvent& event) override { events.push_back(event); }
  void Console(std::string_view text) override { console += text; }
  void Audio(const platform::AudioBlock& block) override;

  // The events of this kind, in order.
  std::vector<platform::MachineEvent> Events(platform::EventKind kind) const;

  std::vector<FrameRecord> frames;
  std::vector<platform::MachineEvent> events;
  std::string console;
  bool keepAudio = true;
  std::vector<std::int16_t> audio;  // interleaved left, right
  double audioRate = 0;             // of the last block
  std::size_t audioFrames = 0;
  std::uint64_t audioHash = 0xcbf29ce484222325ull;
  // Called for every frame, for tests that look at pixels.
  std::function<void(const platform::ScannedFrame&)> onFrame;
};

// FNV-1a, for comparing runs.
std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size,
                    std::uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace test_support

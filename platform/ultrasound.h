// The wavetable sound card at base port 220h: a software model of its GF1 synthesizer.
//
// Ports (base = 220h):
//   base + 0     mix control (write); reads return the last value written (settling delay)
//   base + 6     interrupt status (read)
//   base + 102h  voice select (write/read)
//   base + 103h  register select (write/read)
//   base + 104h  register data: word, or low byte
//   base + 105h  register data: high byte; 8-bit registers
//   base + 107h  synthesizer memory data byte
//
// The card renders its output up to the machine's current time before any register write
// takes effect, so every write lands on its exact output frame. Rendered frames are handed to
// the AudioSink on Flush() and before the output rate changes.
//
// (The register table and the list of what is not emulated are in ultrasound.cpp, the voice
// and ramp rules in ultrasound_voice.h.)
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/port_bus.h"

namespace platform {

class UltraSound final : public PortDevice {
 public:
  static constexpr std::uint16_t kDefaultBase = 0x220;
  static constexpr std::uint32_t kMemoryBytes = 1u << 20;

  // Reset, register 4Ch.
  struct ResetControl {
    static constexpr std::uint8_t kRunning = 0x01;    // 0 = held in reset (power-on)
    static constexpr std::uint8_t kDacEnable = 0x02;  // 0 = output silent
    static constexpr std::uint8_t kIrqEnable = 0x04;  // master interrupt enable (not emulated)
  };
  // Mix control, port base + 0.
  struct MixControl {
    static constexpr std::uint8_t kLineInOff = 0x01;
    static constexpr std::uint8_t kLineOutOff = 0x02;  // output muted
    static constexpr std::uint8_t kMicOn = 0x04;
    static constexpr std::uint8_t kLatches = 0x08;  // interrupt and DMA latches (not emulated)
  };

  explicit UltraSound(const Clock& clock, std::uint16_t base = kDefaultBase);
  ~UltraSound() override;

  // Decode the card's ports on the bus.
  void AttachTo(PortBus& bus);
  void SetSink(AudioSink* sink);

  // Render every output frame due before the clock's present time and hand all pending frames
  // to the sink.
  void Flush();

  // Output frames per second for the present number of active voices (617,400 / N).
  double FrameRate() const;
  // The same for N active voices (14..32).
  static double FrameRateFor(int activeVoices);

  std::uint8_t In8(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  std::uint16_t In16(std::uint16_t port) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;

  // Synthesizer memory, 1 MB, for tests and tools.
  const std::uint8_t* Memory() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

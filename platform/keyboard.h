// The keyboard controller's data port.
//
// Ports:
//   60h  read: the last byte the keyboard sent (scancode set 1: a key's press code, its
//        release code | 80h; ESC is 01h / 81h). Reading does not consume it.
//   64h  read: status; bit 2 (system flag) set, output buffer shown empty.
//
// Not emulated: IRQ 1 and the BIOS keyboard buffer (keys reach only port 60h), commands to
// the controller or the keyboard, typematic repeat, LEDs.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "platform/port_bus.h"

namespace platform {

class Keyboard final : public PortDevice {
 public:
  void AttachTo(PortBus& bus) {
    bus.Attach(0x60, 0x60, this);
    bus.Attach(0x64, 0x64, this);
  }
  // The keyboard sends one byte.
  void Receive(std::uint8_t scancode) { data_ = scancode; }

  std::uint8_t In8(std::uint16_t port) override { return port == 0x60 ? data_ : 0x04; }
  void Out8(std::uint16_t, std::uint8_t) override {}

 private:
  std::uint8_t data_ = 0x9C;  // the release of Enter that started the program
};

}  // namespace platform

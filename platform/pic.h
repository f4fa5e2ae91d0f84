// The 8259A programmable interrupt controller (the master, IRQ 0 to 7).
//
// Ports:
//   20h  write: command. 20h = non-specific end of interrupt (clears the highest-priority
//        in-service line); ICW1 (bit 4 set) starts an initialisation, whose ICW2–ICW4 on 21h are
//        accepted and ignored, and the mask is cleared. read: the request register (the
//        power-on choice of OCW3).
//   21h  write: interrupt mask register (bit n set masks IRQ n). read: the mask.
//
// A line that is raised stays requested until the CPU acknowledges it; the controller offers
// it while no line of equal or higher priority (lower number) is in service.
//
// Not emulated: the slave controller, specific EOI and rotation, level-triggered mode, polling,
// reading the request register through OCW3.
#pragma once

#include <cstdint>

#include "platform/port_bus.h"

namespace platform {

class Pic final : public PortDevice {
 public:
  static constexpr std::uint16_t kCommandPort = 0x20;
  static constexpr std::uint16_t kMaskPort = 0x21;
  static constexpr std::uint8_t kEndOfInterrupt = 0x20;

  void AttachTo(PortBus& bus);

  void Raise(int irq) { requested_ |= static_cast<std::uint8_t>(1u << irq); }
  // The line the controller offers the CPU now, or -1.
  int Pending() const;
  // The CPU takes the interrupt: the line moves from requested to in service.
  void Acknowledge(int irq);
  std::uint8_t InService() const { return inService_; }

  std::uint8_t In8(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;

 private:
  std::uint8_t requested_ = 0;
  std::uint8_t inService_ = 0;
  std::uint8_t mask_ = 0xB8;  // as the BIOS leaves it: timer, keyboard, cascade, floppy open
  int initWordsLeft_ = 0;
};

}  // namespace platform

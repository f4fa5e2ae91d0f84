/*
 * Keeps one bit per IRQ line in each of three bytes. A raised line waits in the request byte until
 * Pending offers it and Acknowledge moves it into service, where it holds back itself and higher
 * numbers until an end of interrupt.
 */
#include "platform/pic.h"

namespace platform {

void Pic::AttachTo(PortBus& bus) { bus.Attach(kCommandPort, kMaskPort, this); }

int Pic::Pending() const {
  const std::uint8_t offered = requested_ & static_cast<std::uint8_t>(~mask_);
  for (int irq = 0; irq < 8; ++irq) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
    // Tested before the request: with IRQ 1 in service, an unmasked IRQ 0 still gets through, a
    // second IRQ 1 does not.
    if (inService_ & bit) return -1;  // equal or higher priority still in service
    if (offered & bit) return irq;
  }
  return -1;
}

void Pic::Acknowledge(int irq) {
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
  requested_ &= static_cast<std::uint8_t>(~bit);
  inService_ |= bit;
}

std::uint8_t Pic::In8(std::uint16_t port) { return port == kMaskPort ? mask_ : requested_; }

void Pic::Out8(std::uint16_t port, std::uint8_t value) {
  if (port == kMaskPort) {
    if (initWordsLeft_ > 0) {
      --initWordsLeft_;
    } else {
      mask_ = value;
    }
    return;
  }
  if (value & 0x10) {  // ICW1: ICW2, ICW3 (cascade) and ICW4 follow on the mask port
    initWordsLeft_ = 3;
    inService_ = 0;
    requested_ = 0;
    mask_ = 0;
    return;
  }
  if (value == kEndOfInterrupt) {
    // Only lower numbers can nest, so the lowest set bit is the innermost handler's.
    for (int irq = 0; irq < 8; ++irq) {
      const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
      if (inService_ & bit) {
        inService_ &= static_cast<std::uint8_t>(~bit);
        break;
      }
    }
  }
}

}  // namespace platform

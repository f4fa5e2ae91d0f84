/*
 * Models the counter without ticking it: reads derive the count from the clock, and interrupt
 * times come from a PeriodicEvents walk. Both start at the write that completes a divisor. A
 * control word stops the count and makes the next two-byte read or write begin with the low byte.
 */
#include "platform/pit.h"

namespace platform {

void Pit::AttachTo(PortBus& bus) { bus.Attach(0x40, 0x43, this); }

std::uint16_t Pit::CurrentCount() const {
  if (!counting_) return static_cast<std::uint16_t>(divisor_);
  // Nanoseconds times the input rate outgrow 64 bits after about two hours, hence the wide
  // product. With divisor 1000 and 2500 ticks elapsed, 500 are into the period and the count reads
  // 500.
  const Wide elapsed = static_cast<Wide>(clock_.Now() - epoch_) * kInputHz / kSecond;
  const std::uint32_t into = static_cast<std::uint32_t>(elapsed % divisor_);
  return static_cast<std::uint16_t>(divisor_ - into);
}

std::uint8_t Pit::In8(std::uint16_t port) {
  if (port != kCounter0Port) return 0xFF;
  const std::uint16_t count = latched_ ? latch_ : CurrentCount();
  bool high = access_ == 2;
  if (access_ == 3) {
    high = readHigh_;
    readHigh_ = !readHigh_;
  }
  // In low-then-high access the latch outlives the low byte, so both halves come from one count.
  if (access_ != 3 || high) latched_ = false;
  return static_cast<std::uint8_t>(high ? count >> 8 : count & 0xFF);
}

void Pit::Out8(std::uint16_t port, std::uint8_t value) {
  if (port == kControlPort) {
    if ((value >> 6) != 0) return;  // channels 1 and 2 are not emulated
    const int access = (value >> 4) & 3;
    if (access == 0) {  // counter latch command
      latch_ = CurrentCount();
      latched_ = true;
      readHigh_ = false;
      return;
    }
    access_ = access;
    expectHigh_ = false;
    readHigh_ = false;
    counting_ = false;  // a new mode stops the count until the divisor is written
    return;
  }
  if (port != kCounter0Port) return;
  std::uint16_t divisor = 0;
  if (access_ == 1) {
    divisor = value;
  } else if (access_ == 2) {
    divisor = static_cast<std::uint16_t>(value << 8);
  } else if (!expectHigh_) {
    pendingLow_ = value;
    expectHigh_ = true;
    return;
  } else {
    divisor = static_cast<std::uint16_t>(pendingLow_ | (value << 8));
    expectHigh_ = false;
  }
  divisor_ = divisor == 0 ? 65536u : divisor;
  epoch_ = clock_.Now();
  // Event 0 is the load itself, so the first interrupt is event 1, a full period later.
  fires_ = PeriodicEvents(epoch_, divisor_, kInputHz, 1);
  counting_ = true;
}

}  // namespace platform

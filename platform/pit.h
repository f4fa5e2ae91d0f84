// The 8253/8254 programmable interval timer, channel 0: the system timer on IRQ 0.
//
// Ports:
//   40h  channel 0 counter. write: the divisor, in the byte order the control word chose
//        (low byte, high byte, or low then high); the counter restarts when the divisor is
//        complete. read: the latched (or running) count, in the same byte order.
//   43h  control word. Bits 7..6 channel, 5..4 access (0 = latch the count, 1 = low byte,
//        2 = high byte, 3 = low then high), 3..1 mode, 0 BCD. 36h selects channel 0, low then
//        high byte, mode 3 (square wave). A control word for channel 0 stops the count until
//        the new divisor is written.
//
// The input clock runs at 1,193,182 Hz; a divisor of 0 counts 65,536. Channel 0 raises IRQ 0
// once per period, at load time + k × divisor / 1,193,182 s (k = 1, 2, …), computed from k so
// nothing drifts. At power-on the BIOS has loaded divisor 0 (18.2065 Hz) at time 0.
//
// Not emulated: channels 1 and 2 (41h, 42h: writes ignored, reads FFh), modes other than the
// periodic ones (every mode counts as a periodic source on channel 0), BCD counting, the gate.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/clock.h"
#include "platform/periodic_events.h"
#include "platform/port_bus.h"

namespace platform {

class Pit final : public PortDevice {
 public:
  static constexpr std::int64_t kInputHz = 1'193'182;
  static constexpr std::uint16_t kCounter0Port = 0x40;
  static constexpr std::uint16_t kControlPort = 0x43;
  static constexpr Time kNever = std::numeric_limits<Time>::max();

  explicit Pit(const Clock& clock) : clock_(clock) {}
  void AttachTo(PortBus& bus);

  // The time of the next IRQ 0, or kNever while the counter is stopped.
  Time NextFire() const { return counting_ ? fires_.At() : kNever; }
  // The interrupt at NextFire() has been raised; move on to the next period.
  void Fired() { fires_.Next(); }
  // The divisor in force, 1 to 65,536.
  std::uint32_t Divisor() const { return divisor_; }

  std::uint8_t In8(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;

 private:
  std::uint16_t CurrentCount() const;

  const Clock& clock_;
  std::uint32_t divisor_ = 65536;
  Time epoch_ = 0;                               // when the divisor was loaded
  PeriodicEvents fires_{0, 65536, kInputHz, 1};  // the next period end
  bool counting_ = true;
  int access_ = 3;           // 1 low byte, 2 high byte, 3 low then high
  bool expectHigh_ = false;  // access 3: the next byte written is the high byte
  std::uint16_t pendingLow_ = 0;
  bool latched_ = false;
  std::uint16_t latch_ = 0;
  bool readHigh_ = false;  // access 3: the next byte read is the high byte
};

}  // namespace platform

// The VGA: frame and text memory, the DAC, the input status port, mode set, and the scanned
// frame handed out at the start of every vertical retrace.
//
// Ports:
//   3C6h  pixel mask: reads FFh; writes ignored
//   3C7h  write: DAC read index (the next three reads of 3C9h return its red, green, blue).
//         read: DAC state, 3 after a read index was set, 0 after a write index
//   3C8h  write: DAC write index (the next three writes to 3C9h set its red, green, blue).
//         read: the write index
//   3C9h  write: the next 6-bit component at the write index (the index advances after blue).
//         read: the next component at the read index (likewise)
//   3DAh  read: input status 1. Bit 3: vertical retrace in progress. Bit 0: display disabled,
//         set here during the vertical retrace only
//
// Timing (both modes): 449 lines of 800 pixel clocks at 25.175 MHz, a refresh every
// 359,200 / 25,175,000 s (70.086 Hz). Refresh k ends at (k + 1) × that period from power-on;
// its last 2 lines (1,600 pixel clocks, 63.6 µs) are the vertical retrace. A scanned frame is
// taken at the start of each retrace: what the monitor showed during the refresh that ends.
//
// Memory: mode 13h shows the first 64,000 bytes at A0000h (pixel (x, y) at 320y + x); mode 03h
// shows 80×25 cells of character and attribute at B8000h. Both live in the machine's memory.
//
// Not emulated: planar modes and the sequencer, the CRTC registers (start address, splits),
// the attribute controller's registers (its power-on mapping of the 16 text colours is fixed),
// the pixel mask, horizontal blanking in 3DAh bit 0, blinking, the text cursor's shape.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/frontend.h"
#include "platform/periodic_events.h"
#include "platform/port_bus.h"

namespace platform {

// The DAC entries the attribute controller sends the 16 text colours to at power-on.
inline constexpr std::array<std::uint8_t, 16> kTextColourDacIndex{0,  1,  2,  3,  4,  5,  20, 7,
                                                                  56, 57, 58, 59, 60, 61, 62, 63};

class Vga final : public PortDevice {
 public:
  static constexpr std::uint32_t kFrameMemory = 0xA0000;
  static constexpr std::uint32_t kTextMemory = 0xB8000;
  static constexpr std::int64_t kPixelClockHz = 25'175'000;
  static constexpr std::int64_t kClocksPerRefresh = 800 * 449;  // 359,200
  static constexpr std::int64_t kRetraceClocks = 800 * 2;
  static constexpr Time kRetraceTime = EventTime(0, 1, kRetraceClocks, kPixelClockHz);  // 63,555 ns

  // `memory` is the machine's 1 MB address space.
  Vga(const Clock& clock, std::uint8_t* memory);
  void AttachTo(PortBus& bus);

  // What the BIOS mode set does: clear the mode's memory and load its default palette.
  void SetMode(std::uint8_t mode);
  std::uint8_t Mode() const { return mode_; }

  static Time RetraceStart(std::int64_t k) { return RefreshEnd(k) - kRetraceTime; }
  static Time RetraceEnd(std::int64_t k) { return RefreshEnd(k); }
  static Time RefreshEnd(std::int64_t k) {
    return EventTime(0, k + 1, kClocksPerRefresh, kPixelClockHz);
  }
  bool InRetrace(Time t) const;
  // The next retrace start or end after the present time.
  Time NextEdge() const;
  // True when the present time is the start of retrace `nextFrame` (the frame to hand out).
  std::int64_t NextFrameIndex() const { return nextFrame_; }
  Time NextFrameTime() const { return scanEnd_.At() - kRetraceTime; }
  // Take the scanned frame that is due now; its spans stay valid until the next Scan.
  const ScannedFrame& Scan();

  void SetCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
  }
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }

  const std::uint8_t* Dac() const { return dac_.data(); }  // 256 × (r, g, b), 0..63

  std::uint8_t In8(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  void OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes) override;

 private:
  // The end of the refresh that holds t (the first refresh end after t).
  Time RefreshEndAfter(Time t) const;

  const Clock& clock_;
  std::uint8_t* memory_;
  std::uint8_t mode_ = 0x03;
  std::array<std::uint8_t, 768> dac_{};
  int writeIndex_ = 0, writeComponent_ = 0;
  int readIndex_ = 0, readComponent_ = 0;
  std::uint8_t dacState_ = 0;
  int cursorRow_ = 0, cursorColumn_ = 0;
  std::int64_t nextFrame_ = 0;
  PeriodicEvents scanEnd_{0, kClocksPerRefresh, kPixelClockHz, 1};  // refresh nextFrame_'s end
  // The first refresh end after `walkedTo_`: the refresh of the latest time asked about.
  mutable PeriodicEvents refreshEnd_{0, kClocksPerRefresh, kPixelClockHz, 1};
  mutable Time walkedTo_ = 0;

  ScannedFrame frame_;
};

// The BIOS default palettes.
std::array<std::uint8_t, 768> DefaultGraphicsPalette();  // mode 13h
std::array<std::uint8_t, 768> DefaultTextPalette();      // mode 03h: the 64 EGA colours

}  // namespace platform

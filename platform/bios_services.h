// The BIOS services the program calls.
//
//   int 10h AH = 00h  set video mode (AL = 13h or 03h): the VGA clears the mode's memory and
//                     loads its default palette; the cursor goes to row 0, column 0
//   int 10h AH = 02h  set the cursor position of a page (only page 0 is shown)
//   int 10h AH = 0Eh  teletype output: in mode 03h the character goes into the cell at the
//                     cursor; in mode 13h its 8×8 glyph is drawn in colour 7 into a 40×25 grid
//                     of cells, its clear pixels in 0. CR, LF and BS move the cursor; the screen
//                     scrolls up one line past the bottom
//   int 10h AX = 1130h, BH = 03h  ES:BP of the 8×8 font: F000:A000, characters 0..127 followed
//                     by 128..255
//   int 15h AH = 86h  wait CX:DX microseconds (time passes, interrupts are served)
//   int 8             the default timer handler at F000:FEA5: counts the daily clock at
//                     0040:006Ch (rolling over at 1800B0h with the midnight flag at 0040:0070h)
//                     and acknowledges the interrupt controller
//
// Not emulated: other video modes and functions, pages other than 0, the cursor shape.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace platform {

class BiosServices final : public Bios {
 public:
  static constexpr FarPtr kFont8x8{0xA000, 0xF000};
  static constexpr FarPtr kTimerHandler{0xFEA5, 0xF000};
  static constexpr std::uint32_t kTickCount = 0x46C;
  static constexpr std::uint32_t kMidnightFlag = 0x470;
  static constexpr std::uint8_t kTeletypeColour = 7;

  explicit BiosServices(Machine& machine);

  void SetVideoMode(std::uint8_t mode) override;
  void SetCursor(std::uint8_t page, std::uint8_t row, std::uint8_t column) override;
  FarPtr Font8x8() override { return kFont8x8; }
  bool Wait(std::uint32_t microseconds) override;
  void Teletype(char c) override;

  // The default timer handler (int 8).
  void TimerTick();

 private:
  void DrawGraphicsGlyph(std::uint8_t c, int row, int column);
  void ScrollUp();

  Machine& machine_;
};

}  // namespace platform

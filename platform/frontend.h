// What a frontend receives from the machine: scanned frames, sound, events and DOS console
// text. The machine calls these from inside its run, at the emulated instant they happen; a
// frontend may block in them (to pace a live run) and may ask the machine to stop.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/audio.h"
#include "platform/events.h"
#include "platform/pc.h"
#include "platform/time.h"

namespace platform {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;  // 64,000
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextBytes = kTextColumns * kTextRows * 2;  // 4,000

// One refresh as the monitor showed it, handed out at the start of a vertical retrace. Its
// spans show the VGA's memory and DAC in place: they hold during the call that hands the frame
// out, while nothing draws, and a frontend that keeps a frame past it keeps a copy.
struct ScannedFrame {
  std::int64_t index = 0;  // counted from 0 at power-on
  Time time = 0;           // start of the retrace
  std::uint8_t mode = kTextMode;
  std::span<const std::uint8_t> pixels;  // mode 13h: 64,000 palette indices, row by row
  std::span<const std::uint8_t> text;    // mode 03h: 2,000 cells of character, attribute
  std::span<const std::uint8_t> dac;     // 256 entries of red, green, blue, 0..63 each
  int cursorRow = 0, cursorColumn = 0;   // text cursor (mode 03h)
};

class Frontend : public AudioSink {
 public:
  virtual void Frame(const ScannedFrame& frame) = 0;
  virtual void Event(const MachineEvent& event) = 0;
  // Text the program printed through DOS, as the console would have shown it.
  virtual void Console(std::string_view text) = 0;
};

}  // namespace platform

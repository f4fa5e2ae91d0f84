#include "platform/vga.h"

#include <algorithm>
#include <cstring>

namespace platform {

Vga::Vga(const Clock& clock, std::uint8_t* memory)
    : clock_(clock), memory_(memory) {
  dac_ = DefaultTextPalette();
  for (int cell = 0; cell < kTextColumns * kTextRows; ++cell) {
    memory_[kTextMemory + 2 * cell] = 0x20;
    memory_[kTextMemory + 2 * cell + 1] = 0x07;
  }
}

void Vga::AttachTo(PortBus& bus) {
  bus.Attach(0x3C6, 0x3C9, this);
  bus.Attach(0x3DA, 0x3DA, this);
}

void Vga::SetMode(std::uint8_t mode) {
  mode_ = mode;
  if (mode == kGraphicsMode) {
    std::memset(memory_ + kFrameMemory, 0, 65536);
    dac_ = DefaultGraphicsPalette();
  } else {
    for (int cell = 0; cell < 16384; ++cell) {  // the whole 32 KB text window
      memory_[kTextMemory + 2 * cell] = 0x20;
      memory_[kTextMemory + 2 * cell + 1] = 0x07;
    }
    dac_ = DefaultTextPalette();
  }
  writeIndex_ = writeComponent_ = readIndex_ = readComponent_ = 0;
  cursorRow_ = cursorColumn_ = 0;
}

Time Vga::RefreshEndAfter(Time t) const {
  if (t < walkedTo_) {  // a time before the walk: from the formula
    return EventTime(0, FirstEventAtOrAfter(0, t + 1, kClocksPerRefresh, kPixelClockHz),
                     kClocksPerRefresh, kPixelClockHz);
  }
  walkedTo_ = t;
  refreshEnd_.SeekAtOrAfter(t + 1);
  return refreshEnd_.At();
}

bool Vga::InRetrace(Time t) const { return t >= RefreshEndAfter(t) - kRetraceTime; }

Time Vga::NextEdge() const {
  const Time now = clock_.Now();
  const Time end = RefreshEndAfter(now);
  const Time start = end - kRetraceTime;
  return now < start ? start : end;
}

const ScannedFrame& Vga::Scan() {
  frame_.index = nextFrame_;
  frame_.time = NextFrameTime();
  ++nextFrame_;
  scanEnd_.Next();
  frame_.mode = mode_;
  // The frame shows the memory and the DAC in place: nothing draws while the frontend has it.
  frame_.dac = std::span<const std::uint8_t>(dac_.data(), dac_.size());
  if (mode_ == kGraphicsMode) {
    frame_.pixels = std::span<const std::uint8_t>(memory_ + kFrameMemory, kScreenBytes);
    frame_.text = {};
  } else {
    frame_.text = std::span<const std::uint8_t>(memory_ + kTextMemory, kTextBytes);
    frame_.pixels = {};
  }
  frame_.cursorRow = cursorRow_;
  frame_.cursorColumn = cursorColumn_;
  return frame_;
}

std::uint8_t Vga::In8(std::uint16_t port) {
  switch (port) {
    case 0x3C6: return 0xFF;
    case 0x3C7: return dacState_;
    case 0x3C8: return static_cast<std::uint8_t>(writeIndex_);
    case 0x3C9: {
      const std::uint8_t value = dac_[readIndex_ * 3 + readComponent_];
      if (++readComponent_ == 3) {
        readComponent_ = 0;
        readIndex_ = (readIndex_ + 1) & 0xFF;
      }
      return value;
    }
    case 0x3DA: return InRetrace(clock_.Now()) ? 0x09 : 0x00;
    default: return 0xFF;
  }
}

void Vga::Out8(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C7:
      readIndex_ = value;
      readComponent_ = 0;
      dacState_ = 3;
      break;
    case 0x3C8:
      writeIndex_ = value;
      writeComponent_ = 0;
      dacState_ = 0;
      break;
    case 0x3C9:
      dac_[writeIndex_ * 3 + writeComponent_] = value & 0x3F;
      if (++writeComponent_ == 3) {
        writeComponent_ = 0;
        writeIndex_ = (writeIndex_ + 1) & 0xFF;
      }
      break;
    default: break;
  }
}

// A whole palette to the DAC's data port at once (a program's REP OUTSB), byte by byte as Out8
// takes them.
void Vga::OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes) {
  if (port != 0x3C9) {
    PortDevice::OutBlock8(port, bytes);
    return;
  }
  for (const std::uint8_t value : bytes) {
    dac_[writeIndex_ * 3 + writeComponent_] = value & 0x3F;
    if (++writeComponent_ == 3) {
      writeComponent_ = 0;
      writeIndex_ = (writeIndex_ + 1) & 0xFF;
    }
  }
}

std::array<std::uint8_t, 768> DefaultTextPalette() {
  // The 64 EGA colours: bits 0..2 add 42 to blue, green, red; bits 3..5 add 21.
  std::array<std::uint8_t, 768> dac{};
  for (int i = 0; i < 64; ++i) {
    dac[i * 3 + 0] = static_cast<std::uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    dac[i * 3 + 1] = static_cast<std::uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    dac[i * 3 + 2] = static_cast<std::uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
  }
  return dac;
}

std::array<std::uint8_t, 768> DefaultGraphicsPalette() {
  std::array<std::uint8_t, 768> dac{};
  auto set = [&dac](int n, int r, int g, int b) {
    dac[n * 3 + 0] = static_cast<std::uint8_t>(r);
    dac[n * 3 + 1] = static_cast<std::uint8_t>(g);
    dac[n * 3 + 2] = static_cast<std::uint8_t>(b);
  };
  // 0..15: the text colours.
  const auto text = DefaultTextPalette();
  for (int c = 0; c < 16; ++c) {
    const int at = kTextColourDacIndex[c] * 3;
    set(c, text[at], text[at + 1], text[at + 2]);
  }
  // 16..31: a grey ramp.
  constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
  // 32..247: nine colour wheels of 24 hues (three intensities × three saturations), each
  // going blue, magenta, red, yellow, green, cyan and back toward blue.
  constexpr int kLevels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                 {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                 {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int wheel = 0; wheel < 9; ++wheel) {
    const int* l = kLevels[wheel];
    // For hue h, each component rises, holds, falls or stays low along the circle.
    auto rising = [l](int s) { return l[s]; };
    for (int h = 0; h < 24; ++h) {
      const int seg = h / 4, s = h % 4;
      int r = 0, g = 0, b = 0;
      switch (seg) {
        case 0:
          r = rising(s);
          g = l[0];
          b = l[4];
          break;  // blue to magenta
        case 1:
          r = l[4];
          g = l[0];
          b = l[4 - s];
          break;  // magenta to red
        case 2:
          r = l[4];
          g = rising(s);
          b = l[0];
          break;  // red to yellow
        case 3:
          r = l[4 - s];
          g = l[4];
          b = l[0];
          break;  // yellow to green
        case 4:
          r = l[0];
          g = l[4];
          b = rising(s);
          break;  // green to cyan
        default:
          r = l[0];
          g = l[4 - s];
          b = l[4];
          break;  // cyan to blue
      }
      set(32 + wheel * 24 + h, r, g, b);
    }
  }
  // 248..255: black.
  return dac;
}

}  // namespace platform

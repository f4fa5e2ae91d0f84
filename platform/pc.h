// The PC as the program reaches it: what a DOS program in real mode can touch, and nothing of
// the machine behind it (no frontend, no run control, no device objects). The show and the
// player are written against this interface alone; platform::Machine provides it.
//
// - the I/O ports (IN, OUT, byte and word), through Io;
// - Idle: one step of a busy wait, which advances emulated time to the next event;
// - interrupts off and on (CLI, STI) and the interrupt routines the program installs and
//   chains to;
// - the 1 MB address space: conventional memory, the vector table, the display's memory;
// - the DOS services (int 21h) and the BIOS services (int 10h, int 15h);
// - a note on the run's log, for captures, which changes nothing in the machine.
//
// Memory map (1 MB, real mode):
//   00000–003FF  interrupt vector table (vector n: offset at 4n, segment at 4n + 2)
//   00400–9FFFF  conventional memory: DOS, then the program's block at ProgramSegment()
//   A0000–AFFFF  VGA frame memory (mode 13h: 64,000 shown bytes)
//   B8000–BFFFF  VGA text memory (mode 03h: 80×25 cells of character, attribute)
//   F0000–FFFFF  BIOS: the 8×8 font, the default timer handler
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "platform/events.h"

namespace platform {

inline constexpr std::uint8_t kGraphicsMode = 0x13;    // 320×200, 256 colours
inline constexpr std::uint8_t kTextMode = 0x03;        // 80×25 colour text
inline constexpr std::uint8_t kScancodeEscape = 0x01;  // port 60h after an ESC press
inline constexpr std::uint8_t kReleaseBit = 0x80;      // set in a release code

// A real-mode far address.
struct FarPtr {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  std::uint32_t Linear() const { return (static_cast<std::uint32_t>(segment) << 4) + offset; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The I/O ports: IN and OUT, and REP OUTSB.
class Io {
 public:
  virtual ~Io() = default;
  virtual std::uint8_t In8(std::uint16_t port) = 0;
  virtual void Out8(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint16_t In16(std::uint16_t port) = 0;
  virtual void Out16(std::uint16_t port, std::uint16_t value) = 0;
  // The bytes to one port in order, as that many OUTs.
  virtual void OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) Out8(port, byte);
  }
};

// DOS, interrupt 21h. Sizes are in 16-byte paragraphs; a failure is the carry flag.
class Dos {
 public:
  virtual ~Dos() = default;
  virtual bool ResizeBlock(std::uint16_t segment, std::uint16_t paragraphs) = 0;  // AH = 4Ah
  // AH = 48h: the segment of the new block's data, or 0 when no block is large enough.
  virtual std::uint16_t Allocate(std::uint16_t paragraphs) = 0;
  virtual bool Free(std::uint16_t segment) = 0;  // AH = 49h
  // AH = 09h: print the text up to (not including) its first '$'.
  virtual void Print(std::string_view dollarTerminated) = 0;
  [[noreturn]] virtual void Exit(std::uint8_t returnCode) = 0;  // AH = 4Ch
};

// The BIOS: video services (int 10h) and the system wait (int 15h).
class Bios {
 public:
  virtual ~Bios() = default;
  virtual void SetVideoMode(std::uint8_t mode) = 0;  // AH = 00h: 13h or 03h
  virtual void SetCursor(std::uint8_t page, std::uint8_t row, std::uint8_t column) = 0;  // AH = 02h
  virtual FarPtr Font8x8() = 0;  // AX = 1130h, BH = 03h: ES:BP of the 8×8 font
  // int 15h, AH = 86h: wait CX:DX microseconds. False when the service fails.
  virtual bool Wait(std::uint32_t microseconds) = 0;
  virtual void Teletype(char c) = 0;  // AH = 0Eh
};

class Pc : public Io {
 public:
  // One step of a busy wait: advance to the next event (timer interrupt, retrace edge, key)
  // and deliver it.
  virtual void Idle() = 0;
  virtual void DisableInterrupts() = 0;  // CLI
  virtual void EnableInterrupts() = 0;   // STI; a pending interrupt is delivered at once

  virtual Dos& dos() = 0;
  virtual Bios& bios() = 0;

  // The 1 MB address space by linear address; addresses wrap at 1 MB.
  virtual std::uint8_t* Memory(std::uint32_t linear) = 0;
  virtual std::uint16_t PeekWord(std::uint32_t linear) = 0;
  virtual void PokeWord(std::uint32_t linear, std::uint16_t value) = 0;
  virtual FarPtr Vector(int n) = 0;
  virtual void SetVector(int n, FarPtr handler) = 0;

  // Place an interrupt routine in the program's code; returns the address to put in a vector.
  virtual FarPtr InstallHandler(std::function<void()> routine) = 0;
  // Continue in the routine at `address` as if it had been entered by the interrupt.
  virtual void JumpToHandler(FarPtr address) = 0;

  virtual std::uint8_t* VideoMemory() = 0;           // A000:0000, 64 KB
  virtual std::uint8_t* TextMemory() = 0;            // B800:0000, 4,000 bytes shown
  virtual std::uint16_t ProgramSegment() const = 0;  // the PSP DOS handed over

  // A note on the run's log, stamped with the time and the next frame index. Costs no
  // emulated time and changes nothing in the machine.
  virtual void Note(EventKind kind,
                    std::initializer_list<std::pair<EventField, std::int64_t>> fields = {}) = 0;
};

}  // namespace platform

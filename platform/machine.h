// The emulated PC: the machine the intro runs on.
//
// The program (show and player) is native code that talks to this machine exactly as a DOS
// program talks to a PC: port reads and writes, the interrupt vector table in conventional
// memory, interrupt disable/enable, and the DOS and BIOS services. It never sees wall time and
// never talks to a frontend.
//
// Time only moves when the program waits: Idle() in a polling loop, or the BIOS pause. Drawing
// and port accesses cost no emulated time, so a frame's work happens at the instant its
// retrace wait returns. When a timer interrupt falls due and interrupts are enabled, the
// handler in vector 8 runs to completion at that instant.
//
// A frontend runs a program with Run(), receives every scanned frame, the sound and the log
// events through its Frontend interface, feeds key events, and may stop the machine. A stop,
// and the program's own end through DOS, unwind the program's stack with platform::Halt;
// Run() catches it. Show and player code neither throw nor catch.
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
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/frontend.h"
#include "platform/line_out.h"
#include "platform/port_bus.h"
#include "platform/time.h"

namespace platform {

class Pic;
class Pit;
class DosServices;
class BiosServices;
class Vga;
class Keyboard;
class UltraSound;

// A real-mode far address.
struct FarPtr {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  std::uint32_t Linear() const { return (static_cast<std::uint32_t>(segment) << 4) + offset; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// Thrown by the machine to end a run: the program's end through DOS, or a frontend's stop.
struct Halt {
  enum class Reason : std::uint8_t { ProgramEnd, Stopped };
  Reason reason = Reason::Stopped;
  int returnCode = 0;
};

struct MachineConfig {
  // Bytes in the largest free block of conventional memory, which DOS hands to the program as
  // its own block at start. 620 KB is a machine with DOS loaded high. Tests set less.
  std::uint32_t freeMemoryBytes = 620 * 1024;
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

class Machine final : public Io {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- What the program uses ----------------------------------------------------------

  std::uint8_t In8(std::uint16_t port) override { return bus_.In8(port); }
  void Out8(std::uint16_t port, std::uint8_t value) override { bus_.Out8(port, value); }
  std::uint16_t In16(std::uint16_t port) override { return bus_.In16(port); }
  void Out16(std::uint16_t port, std::uint16_t value) override { bus_.Out16(port, value); }

  // One step of a busy wait: advance to the next event (timer interrupt, retrace edge, key)
  // and deliver it.
  void Idle();
  void DisableInterrupts();  // CLI
  void EnableInterrupts();   // STI; a pending interrupt is delivered at once
  bool InterruptsEnabled() const { return interruptsEnabled_; }

  Dos& dos();
  Bios& bios();

  // Conventional memory and the rest of the 1 MB address space, by linear address.
  std::uint8_t* Memory(std::uint32_t linear);
  std::uint16_t PeekWord(std::uint32_t linear);
  void PokeWord(std::uint32_t linear, std::uint16_t value);
  FarPtr Vector(int n);
  void SetVector(int n, FarPtr handler);

  // Place an interrupt routine in memory; returns the address to put in a vector.
  FarPtr InstallHandler(std::function<void()> routine);
  // Continue in the routine at `address` as if it had been entered by the interrupt.
  void JumpToHandler(FarPtr address);

  std::uint8_t* VideoMemory();                                      // A000:0000, 64 KB
  std::uint8_t* TextMemory();                                       // B800:0000, 4,000 bytes shown
  std::uint16_t ProgramSegment() const { return programSegment_; }  // the PSP DOS handed over

  // A log note for captures ("scene", "fade", "shutdown"; the machine's own "mode", "exit",
  // "stop"), stamped with the time and the next frame index. Costs no emulated time and
  // changes nothing in the machine.
  void Note(std::string_view name,
            std::initializer_list<std::pair<std::string_view, std::int64_t>> fields = {});

  // ---- What frontends and tests use ----------------------------------------------------

  void SetFrontend(Frontend* frontend);
  // Run `program` from power-on until it ends through DOS, or the machine is stopped.
  // Returns the return code (the program's, or -1 when stopped before its end).
  int Run(const std::function<void(Machine&)>& program);
  // Stop the run when emulated time reaches `t` (the files are finished there).
  void StopAt(Time t);
  // Stop at the next point where the program waits (callable from a Frontend callback).
  void RequestStop() { stopRequested_ = true; }
  // A key event: scancode set 1 byte (press = code, release = code | 80h).
  void KeyEvent(std::uint8_t scancode);  // now
  void ScheduleKey(Time t, std::uint8_t scancode);

  Time Now() const { return clock_.Now(); }
  std::int64_t NextFrameIndex() const;
  bool Ended() const { return ended_; }
  int ReturnCode() const { return returnCode_; }

  const Clock& clock() const { return clock_; }
  PortBus& bus() { return bus_; }
  Pic& pic();
  Pit& pit();
  Vga& vga();
  Keyboard& keyboard();
  UltraSound& card();
  Frontend* frontend() { return frontend_; }

  // Called by the devices and services.
  void AdvanceTo(Time t);                 // deliver every event up to t, then stand at t
  [[noreturn]] void End(int returnCode);  // the program's end through DOS

 private:
  Time NextEventTime() const;
  void DeliverEventsAt(Time t);
  void DeliverInterrupts();
  void CheckStop();
  void HandOutFrame();
  void ForgetProgramRoutines();

  Clock clock_;
  PortBus bus_;
  std::vector<std::uint8_t> memory_;  // 1 MB
  std::unique_ptr<Pic> pic_;
  std::unique_ptr<Pit> pit_;
  std::unique_ptr<Vga> vga_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<UltraSound> card_;
  LineOut lineOut_;  // the card's mix on its way to the frontend
  std::unique_ptr<DosServices> dos_;
  std::unique_ptr<BiosServices> bios_;
  Frontend* frontend_ = nullptr;

  std::vector<std::pair<FarPtr, std::function<void()>>> handlers_;
  std::vector<std::pair<Time, std::uint8_t>> scheduledKeys_;  // sorted by time
  bool interruptsEnabled_ = true;
  bool stopRequested_ = false;
  Time stopAt_ = -1;
  bool ended_ = false;
  int returnCode_ = -1;
  std::uint16_t programSegment_ = 0;
};

}  // namespace platform

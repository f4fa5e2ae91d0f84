// The emulated PC: the machine the intro runs on.
//
// The program (show and player) sees it only as a platform::Pc (platform/pc.h): ports, the
// interrupt vector table in conventional memory, interrupt disable/enable, and the DOS and
// BIOS services. It never sees wall time and never talks to a frontend.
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
#include "platform/pc.h"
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

class Machine final : public Pc {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- What the program uses: the Pc ----------------------------------------------------

  std::uint8_t In8(std::uint16_t port) override { return bus_.In8(port); }
  void Out8(std::uint16_t port, std::uint8_t value) override { bus_.Out8(port, value); }
  std::uint16_t In16(std::uint16_t port) override { return bus_.In16(port); }
  void Out16(std::uint16_t port, std::uint16_t value) override { bus_.Out16(port, value); }
  void OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes) override {
    bus_.OutBlock8(port, bytes);
  }

  void Idle() override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;

  Dos& dos() override;
  Bios& bios() override;

  std::uint8_t* Memory(std::uint32_t linear) override;
  std::uint16_t PeekWord(std::uint32_t linear) override;
  void PokeWord(std::uint32_t linear, std::uint16_t value) override;
  FarPtr Vector(int n) override;
  void SetVector(int n, FarPtr handler) override;
  FarPtr InstallHandler(std::function<void()> routine) override;
  void JumpToHandler(FarPtr address) override;
  std::uint8_t* VideoMemory() override;
  std::uint8_t* TextMemory() override;
  std::uint16_t ProgramSegment() const override { return programSegment_; }
  void Note(EventKind kind,
            std::initializer_list<std::pair<EventField, std::int64_t>> fields = {}) override;

  // ---- What frontends and tests use ----------------------------------------------------

  void SetFrontend(Frontend* frontend);
  // Run `program` from power-on until it ends through DOS, or the machine is stopped.
  // Returns the return code (the program's, or -1 when stopped before its end).
  int Run(const std::function<void(Pc&)>& program);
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

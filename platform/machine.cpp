/*
 * Runs a program against the emulated devices by moving the clock from event to event. Idle leads
 * into AdvanceTo, which picks the earliest timer, display or key event, sets the clock to it and
 * has DeliverEventsAt update the devices, hand out a frame and run interrupt handlers. Handlers
 * are C++ routines, looked up by the far address that the interrupt table in emulated memory
 * holds. Run catches the Halt that ends a program and clears the routines and stop settings that
 * belonged to it.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/bios_services.h"
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/ultrasound.h"
#include "platform/vga.h"

namespace platform {
namespace {

[[noreturn]] void Fatal(const char* what) {
  std::fprintf(stderr, "trefoil: emulation error: %s\n", what);
  std::abort();
}

}  // namespace

// The display is given a raw pointer into memory_, so that vector must keep its size from here on.
Machine::Machine(MachineConfig config)
    : memory_(1u << 20, 0),
      pic_(std::make_unique<Pic>()),
      pit_(std::make_unique<Pit>(clock_)),
      vga_(std::make_unique<Vga>(clock_, memory_.data())),
      keyboard_(std::make_unique<Keyboard>()),
      card_(std::make_unique<UltraSound>(clock_)) {
  pic_->AttachTo(bus_);
  pit_->AttachTo(bus_);
  vga_->AttachTo(bus_);
  keyboard_->AttachTo(bus_);
  card_->AttachTo(bus_);
  dos_ = std::make_unique<DosServices>(*this, config.freeMemoryBytes);
  bios_ = std::make_unique<BiosServices>(*this);
  programSegment_ = dos_->ProgramSegment();
  // The BIOS timer routine must be entry 0: ForgetProgramRoutines keeps that entry alone, and
  // InstallHandler counts it in its offsets.
  handlers_.emplace_back(BiosServices::kTimerHandler, [this] { bios_->TimerTick(); });
  SetVector(8, BiosServices::kTimerHandler);
}

Machine::~Machine() = default;

Dos& Machine::dos() { return *dos_; }
Bios& Machine::bios() { return *bios_; }
Pic& Machine::pic() { return *pic_; }
Pit& Machine::pit() { return *pit_; }
Vga& Machine::vga() { return *vga_; }

// Addresses wrap at 1 MB, so 0x100000 is byte 0. PeekWord and PokeWord fetch each byte separately
// so that a word across the end wraps too.
std::uint8_t* Machine::Memory(std::uint32_t linear) { return &memory_[linear & 0xFFFFF]; }

std::uint16_t Machine::PeekWord(std::uint32_t linear) {
  return static_cast<std::uint16_t>(*Memory(linear) | (*Memory(linear + 1) << 8));
}

void Machine::PokeWord(std::uint32_t linear, std::uint16_t value) {
  *Memory(linear) = static_cast<std::uint8_t>(value & 0xFF);
  *Memory(linear + 1) = static_cast<std::uint8_t>(value >> 8);
}

// A vector takes four bytes, offset word first: vector 8 has its offset at 0x20 and its segment at
// 0x22.
FarPtr Machine::Vector(int n) { return {PeekWord(4u * n), PeekWord(4u * n + 2)}; }

void Machine::SetVector(int n, FarPtr handler) {
  PokeWord(4u * n, handler.offset);
  PokeWord(4u * n + 2, handler.segment);
}

// The address serves as a key for JumpToHandler; no code bytes are written there. With the BIOS
// routine as entry 0, the first routine gets offset 0x0110 and the next 0x0120.
FarPtr Machine::InstallHandler(std::function<void()> routine) {
  // Routines go into the program's code, 16 bytes apart, after its segment prefix.
  const FarPtr address{static_cast<std::uint16_t>(0x0100 + 0x10 * handlers_.size()),
                       programSegment_};
  handlers_.emplace_back(address, std::move(routine));
  return address;
}

void Machine::JumpToHandler(FarPtr address) {
  for (auto& [at, routine] : handlers_) {
    if (at == address) {
      routine();
      return;
    }
  }
  Fatal("jump to an address that holds no routine");
}

std::uint8_t* Machine::VideoMemory() { return Memory(Vga::kFrameMemory); }
std::uint8_t* Machine::TextMemory() { return Memory(Vga::kTextMemory); }

std::int64_t Machine::NextFrameIndex() const { return vga_->NextFrameIndex(); }

// The line output stays between card and frontend even when the frontend is null, and then drops
// the sound.
void Machine::SetFrontend(Frontend* frontend) {
  frontend_ = frontend;
  lineOut_.SetSink(frontend);
  card_->SetSink(&lineOut_);
}

void Machine::Note(EventKind kind,
                   std::initializer_list<std::pair<EventField, std::int64_t>> fields) {
  if (frontend_ == nullptr) return;
  MachineEvent event;
  event.time = Now();
  event.frame = NextFrameIndex();
  event.kind = kind;
  event.fields.assign(fields.begin(), fields.end());
  frontend_->Event(event);
}

// ---- Interrupts -------------------------------------------------------------------------

void Machine::DisableInterrupts() { interruptsEnabled_ = false; }

void Machine::EnableInterrupts() {
  interruptsEnabled_ = true;
  DeliverInterrupts();
}

// The controller is asked again after each handler, so an interrupt that became pending meanwhile
// is served in the same call. IRQ 0 goes through vector 8.
void Machine::DeliverInterrupts() {
  while (interruptsEnabled_) {
    const int irq = pic_->Pending();
    if (irq < 0) return;
    pic_->Acknowledge(irq);
    interruptsEnabled_ = false;  // the interrupt gate clears IF ...
    JumpToHandler(Vector(8 + irq));
    interruptsEnabled_ = true;  // ... and IRET restores it
  }
}

// ---- Time ---------------------------------------------------------------------------------

void Machine::ScheduleKey(Time t, std::uint8_t scancode) {
  // upper_bound places a key after those already set for the same time, so equal times keep the
  // order of the calls.
  const auto at = std::upper_bound(scheduledKeys_.begin(), scheduledKeys_.end(), t,
                                   [](Time value, const auto& key) { return value < key.first; });
  scheduledKeys_.insert(at, {t, scancode});
}

void Machine::KeyEvent(std::uint8_t scancode) { keyboard_->Receive(scancode); }

void Machine::StopAt(Time t) { stopAt_ = t; }

Time Machine::NextEventTime() const {
  Time next = std::min(pit_->NextFire(), vga_->NextEdge());
  if (!scheduledKeys_.empty()) next = std::min(next, scheduledKeys_.front().first);
  return next;
}

void Machine::HandOutFrame() {
  card_->Flush();
  const ScannedFrame& frame = vga_->Scan();
  if (frontend_ != nullptr) frontend_->Frame(frame);
}

// The order matters: keys reach the data port before a handler can read it, and the frame is
// handed out before handlers run, so what they draw at this instant is not in it.
void Machine::DeliverEventsAt(Time t) {
  while (!scheduledKeys_.empty() && scheduledKeys_.front().first <= t) {
    keyboard_->Receive(scheduledKeys_.front().second);
    scheduledKeys_.erase(scheduledKeys_.begin());
  }
  if (pit_->NextFire() == t) {
    pic_->Raise(0);
    pit_->Fired();
  }
  if (vga_->NextFrameTime() == t) HandOutFrame();
  DeliverInterrupts();
}

void Machine::CheckStop() {
  if (stopRequested_) throw Halt{Halt::Reason::Stopped, -1};
}

// Events exactly at the stop time are still delivered. With a stop at 100, a target of 150 and
// events at 90, 100 and 120, the first two happen, the clock ends at 100 and Halt is thrown. The
// check at the top of each round catches a stop requested during the event just delivered.
void Machine::AdvanceTo(Time t) {
  for (;;) {
    CheckStop();
    const Time next = NextEventTime();
    if (next > t) break;
    if (stopAt_ >= 0 && next > stopAt_) break;
    clock_.AdvanceTo(next);
    DeliverEventsAt(next);
  }
  if (stopAt_ >= 0 && t > stopAt_) {
    clock_.AdvanceTo(stopAt_);
    throw Halt{Halt::Reason::Stopped, -1};
  }
  clock_.AdvanceTo(t);
}

// Advances by a single step, so a polling loop can look at the devices after each event.
void Machine::Idle() { AdvanceTo(NextEventTime()); }

// ---- Running a program ---------------------------------------------------------------------

void Machine::End(int returnCode) {
  // The event has to be noted first, because nothing after the throw runs.
  Note(EventKind::Exit, {{EventField::Code, returnCode}});
  throw Halt{Halt::Reason::ProgramEnd, returnCode};
}

// A plain return and an exit through DOS both arrive here as a ProgramEnd Halt; a stop brings −1
// and is the only case that notes Stop.
int Machine::Run(const std::function<void(Pc&)>& program) {
  try {
    program(*this);
    End(0);  // falling off the end returns to DOS like int 20h
  } catch (const Halt& halt) {
    returnCode_ = halt.returnCode;
    ended_ = halt.reason == Halt::Reason::ProgramEnd;
    if (!ended_) Note(EventKind::Stop);
  }
  card_->Flush();
  ForgetProgramRoutines();
  stopAt_ = -1;  // the stop belonged to this run
  stopRequested_ = false;
  return returnCode_;
}

void Machine::ForgetProgramRoutines() {
  // The program's code is gone once it has ended or been stopped: a vector still pointing into
  // it (a run stopped before the program gave its timer back) goes back to the BIOS's routine.
  for (int n = 0; n < 256; ++n) {
    const FarPtr vector = Vector(n);
    // Starts at 1 to pass over the BIOS's own entry.
    for (std::size_t i = 1; i < handlers_.size(); ++i) {
      if (handlers_[i].first == vector) SetVector(n, BiosServices::kTimerHandler);
    }
  }
  // Shrinking comes last because the loop above needs the addresses. The next run's first routine
  // gets offset 0x0110 again.
  handlers_.resize(1);  // the BIOS timer routine stays
}

}  // namespace platform

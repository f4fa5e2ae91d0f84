// The wavetable sound card: ports, registers, the frame clock and the output stream. The
// voices' engine (stepping, loops, ramps, volume, pan, mixing) is in ultrasound_voice.*.
//
// Ports (offsets from the base, 220h):
//   +0     mix control, 8. write: bit 0 line in off, 1 line out off (output muted), 2 mic on,
//          3 interrupt/DMA latches. read: the last value written (the program reads it only as
//          a settling delay).
//   +6     interrupt status, 8. read: 0 (no MIDI, timer, wave, ramp or DMA interrupt pending).
//   +102h  voice select, 8. write: bits 4..0 select the voice later register accesses act on.
//          read: the selected voice.
//   +103h  register select, 8. write/read: the register number for +104h/+105h.
//   +104h  register data low, 8 or 16. byte write: latches the low byte of a 16-bit register
//          (no effect yet); word write: the whole 16-bit register, or, for an 8-bit register,
//          its high byte is the value (it lands on +105h). read: the register's low byte (0
//          for an 8-bit register); a word read gives the 16-bit register.
//   +105h  register data high, 8. write: completes a 16-bit register with the latched low
//          byte, or is the whole value of an 8-bit register: the write takes effect here.
//          read: the high byte of a 16-bit register, or the 8-bit register.
//   +107h  memory data, 8. write/read: the byte of synthesizer memory at the address in
//          registers 43h/44h (the address does not advance).
//
// Registers (voice registers act on the selected voice; reads use the number | 80h):
//   00h  8   voice control (VoiceControl bits); read 80h, bit 0 as the chip left it
//   01h  16  frequency control FC, 6.9 fixed point in bits 15..1; the step per frame is
//            FC / 1024 samples; read 81h
//   02h  16  loop start high: address bits 19..7 in bits 12..0; read 82h
//   03h  16  loop start low: address bits 6..0 in bits 15..9, fraction in bits 8..5; read 83h
//   04h  16  end high, 05h end low: as the loop start; read 84h, 85h
//   06h  8   ramp rate (RampRate); read 86h
//   07h  8   ramp start: the lower limit, compared with V bits 11..4; read 87h
//   08h  8   ramp end: the upper limit; read 88h
//   09h  16  current volume, V in bits 15..4 (bits 3..0 read 0); read 89h
//   0Ah  16  current position high: address bits 19..7 in bits 12..0; read 8Ah
//   0Bh  16  current position low: address bits 6..0 in bits 15..9, 9-bit fraction; read 8Bh
//   0Ch  8   pan, bits 3..0 (0 full left, 15 full right); read 8Ch
//   0Dh  8   volume ramp control (RampControl bits); read 8Dh
//   0Eh  8   active voices: bits 4..0 = N − 1, values under 14 act as 14; read 8Eh, as written
//   8Fh  8   read: voice interrupt source: E0h (bits 7, 6 clear would mean a wave or ramp
//            interrupt pending; bit 5 always set; bits 4..0 the voice, 0)
//   41h  8   DMA control: stored; read: as written, bit 6 (DMA interrupt pending) clear
//   42h  16  DMA address: stored, read back
//   43h  16  memory address bits 15..0
//   44h  8   memory address bits 19..16 in bits 3..0 (bits 7..4 are not decoded)
//   45h  8   timer control: stored, read back (46h, 47h, 48h, 4Bh likewise)
//   49h  8   sampling control: stored; read: as written, bit 6 (interrupt pending) clear
//   4Ch  8   reset (ResetControl bits): bit 0 running, 1 DAC enable, 2 interrupt enable; read
//            back. Power-on 0: held in reset.
//   Reads of other numbers return 0; writes to them are ignored.
//
// Output: one stereo frame every N voice slots of 1/617,400 s (44,100 Hz at 14 voices, 30,870
// Hz at 20). Frame k lies at epoch + k × N / 617,400 s; a change of N re-epochs the frame clock
// at the write, after the frames at the old rate have been handed over. Frames are produced
// from power-on without gaps: silent while in reset (voices hold still) and while the DAC or
// the line out is off (voices run).
//
// Power-on: 14 active voices, reset held, mix control 03h (line in and line out off), every
// voice and ramp stopped (00h = 0Dh = 03h), all other registers and the memory 0.
//
// Not emulated: DMA (to or from memory), sampling (ADC), MIDI (+100h, +101h), the AdLib-style
// timers (+8, +9) and timer registers 46h–48h beyond storing them, interrupts of every kind
// (the enable bits are stored, nothing becomes pending and nothing reaches the CPU), the IRQ
// and DMA latches (+Bh), the joystick, the 256 KB bank translation of 16-bit addresses (a
// 16-bit voice's sample i is simply the word at bytes 2i, 2i + 1).
#include "platform/ultrasound.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/periodic_events.h"
#include "platform/ultrasound_voice.h"

namespace platform {

namespace {

// Port offsets from the base.
constexpr std::uint16_t kMixControlPort = 0x000;
constexpr std::uint16_t kIrqStatusPort = 0x006;
constexpr std::uint16_t kVoiceSelectPort = 0x102;
constexpr std::uint16_t kRegisterSelectPort = 0x103;
constexpr std::uint16_t kDataLowPort = 0x104;
constexpr std::uint16_t kDataHighPort = 0x105;
constexpr std::uint16_t kMemoryDataPort = 0x107;

// Register numbers.
constexpr std::uint8_t kActiveVoices = 0x0E;
constexpr std::uint8_t kReadFlag = 0x80;
constexpr std::uint8_t kReadActiveVoices = 0x8E;
constexpr std::uint8_t kReadIrqSource = 0x8F;
constexpr std::uint8_t kGlobalFirst = 0x40;
constexpr std::uint8_t kGlobalLast = 0x4F;
constexpr std::uint8_t kDmaControl = 0x41;
constexpr std::uint8_t kDmaAddress = 0x42;
constexpr std::uint8_t kMemoryAddressLow = 0x43;
constexpr std::uint8_t kMemoryAddressHigh = 0x44;
constexpr std::uint8_t kSamplingControl = 0x49;
constexpr std::uint8_t kReset = 0x4C;

// The 16-bit voice registers 01h–05h and 09h–0Bh, one bit per register number.
constexpr unsigned kWordVoiceRegisters = 0x0E3E;
constexpr std::uint8_t kIrqPendingRead = 0x40;  // 41h/49h read: an interrupt is pending
constexpr std::uint8_t kNoVoiceIrq = 0xE0;      // 8Fh: no wave or ramp interrupt pending

constexpr std::int64_t kVoiceSlotsPerSecond = 617'400;
constexpr int kMinActiveVoices = 14;
constexpr int kBlockFrames = 4096;  // frames rendered before they go to the sink at the latest

bool IsWordRegister(std::uint8_t r) {
  if (r == kDmaAddress || r == kMemoryAddressLow) return true;
  const unsigned voiceRegister = r & 0x7Fu;
  return r < 0x90 && voiceRegister < 0x10 && ((kWordVoiceRegisters >> voiceRegister) & 1u);
}

std::int32_t WithHigh(std::int32_t position, std::uint16_t high) {
  return ((high & 0x1FFF) << 16) | (position & 0xFFFF);
}

std::int32_t WithLow(std::int32_t position, std::uint16_t low) {
  return (position & ~0xFFFF) | low;
}

void WriteVoice(Voice& voice, std::uint8_t r, std::uint16_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  switch (r) {
    case 0x00: voice.control = byte & static_cast<std::uint8_t>(~VoiceControl::kIrqPending); break;
    case 0x01: voice.frequency = value & 0xFFFE; break;
    case 0x02: voice.loopStart = WithHigh(voice.loopStart, value) & kBoundMask; break;
    case 0x03: voice.loopStart = WithLow(voice.loopStart, value) & kBoundMask; break;
    case 0x04: voice.loopEnd = WithHigh(voice.loopEnd, value) & kBoundMask; break;
    case 0x05: voice.loopEnd = WithLow(voice.loopEnd, value) & kBoundMask; break;
    case 0x06: voice.SetRampRate(byte); break;
    case 0x07: voice.rampStart = byte; break;
    case 0x08: voice.rampEnd = byte; break;
    case 0x09: voice.SetVolume(value >> 4); break;
    case 0x0A: voice.position = WithHigh(voice.position, value); break;
    case 0x0B: voice.position = WithLow(voice.position, value); break;
    case 0x0C: voice.SetPan(byte); break;
    case 0x0D: voice.SetRampControl(byte); break;
    default: break;
  }
}

std::uint16_t High(std::int32_t position) { return static_cast<std::uint16_t>(position >> 16); }
std::uint16_t Low(std::int32_t position) { return static_cast<std::uint16_t>(position & 0xFFFF); }

std::uint16_t ReadVoice(const Voice& voice, std::uint8_t r) {
  switch (r) {
    case 0x00: return voice.control;
    case 0x01: return voice.frequency;
    case 0x02: return High(voice.loopStart);
    case 0x03: return Low(voice.loopStart);
    case 0x04: return High(voice.loopEnd);
    case 0x05: return Low(voice.loopEnd);
    case 0x06: return voice.rampRate;
    case 0x07: return voice.rampStart;
    case 0x08: return voice.rampEnd;
    case 0x09: return static_cast<std::uint16_t>(voice.volume << 4);
    case 0x0A: return High(voice.position);
    case 0x0B: return Low(voice.position);
    case 0x0C: return voice.pan;
    case 0x0D: return voice.rampControl;
    default: return 0;
  }
}

}  // namespace

struct UltraSound::Impl {
  Impl(const Clock& c, std::uint16_t b)
      : clock(c), base(b), memory(kGuardedMemoryBytes, 0), pending(2 * kBlockFrames, 0) {}

  // ---- Ports and registers ----
  std::uint8_t In8(std::uint16_t offset);
  void Out8(std::uint16_t offset, std::uint8_t value);
  void WriteRegister(std::uint8_t r, std::uint16_t value);
  std::uint16_t ReadRegister(std::uint8_t r);
  void WriteGlobal(std::uint8_t r, std::uint16_t value);
  void SetActiveVoices(std::uint8_t value);
  std::uint32_t MemoryAddress() const;

  // ---- Frame clock and stream ----
  void CatchUp();
  void Render(std::int16_t* out, int frames);
  void HandOver();
  double Rate() const { return static_cast<double>(kVoiceSlotsPerSecond) / activeVoices; }

  const Clock& clock;
  const std::uint16_t base;
  AudioSink* sink = nullptr;
  std::vector<std::uint8_t> memory;  // 1 MB of synthesizer memory, then the mixer's guard
  std::array<Voice, kVoiceCount> voices{};
  int activeVoices = kMinActiveVoices;                  // N, 14..32
  std::uint8_t activeVoicesRegister = 0xC0 | (14 - 1);  // 0Eh as last written
  std::uint8_t mixControl = MixControl::kLineInOff | MixControl::kLineOutOff;  // port +0
  std::uint8_t voiceSelect = 0;                                                // 0..31
  std::uint8_t registerSelect = 0;
  std::uint8_t dataLow = 0;                 // latched by a byte write to +104h
  std::array<std::uint16_t, 16> globals{};  // 40h..4Fh as written

  // The first frame not yet rendered, on the frame clock of the present rate (frame 0 at the
  // last change of rate).
  PeriodicEvents nextFrame{0, kMinActiveVoices, kVoiceSlotsPerSecond};
  std::vector<std::int16_t> pending;  // rendered frames not yet handed over, left then right
  int pendingFrames = 0;
  Time pendingStart = 0;  // time of the first pending frame
};

// ---- Ports and registers ------------------------------------------------------------------

std::uint8_t UltraSound::Impl::In8(std::uint16_t offset) {
  switch (offset) {
    case kMixControlPort: return mixControl;
    case kIrqStatusPort: return 0;
    case kVoiceSelectPort: return voiceSelect;
    case kRegisterSelectPort: return registerSelect;
    case kDataLowPort:
      return IsWordRegister(registerSelect)
                 ? static_cast<std::uint8_t>(ReadRegister(registerSelect) & 0xFF)
                 : 0;
    case kDataHighPort:
      return static_cast<std::uint8_t>(IsWordRegister(registerSelect)
                                           ? ReadRegister(registerSelect) >> 8
                                           : ReadRegister(registerSelect) & 0xFF);
    case kMemoryDataPort: return memory[MemoryAddress()];
    default: return 0xFF;
  }
}

void UltraSound::Impl::Out8(std::uint16_t offset, std::uint8_t value) {
  switch (offset) {
    case kMixControlPort:
      CatchUp();
      mixControl = value;
      break;
    case kVoiceSelectPort: voiceSelect = value & (kVoiceCount - 1); break;
    case kRegisterSelectPort: registerSelect = value; break;
    case kDataLowPort: dataLow = value; break;
    case kDataHighPort:
      WriteRegister(registerSelect, IsWordRegister(registerSelect)
                                        ? static_cast<std::uint16_t>(dataLow | (value << 8))
                                        : value);
      break;
    case kMemoryDataPort:
      CatchUp();
      memory[MemoryAddress()] = value;
      if (MemoryAddress() < kSynthMemoryGuard) memory[kMemoryBytes + MemoryAddress()] = value;
      break;
    default: break;
  }
}

void UltraSound::Impl::WriteRegister(std::uint8_t r, std::uint16_t value) {
  CatchUp();  // every frame before now is rendered with the old value
  if (r < kActiveVoices) {
    WriteVoice(voices[voiceSelect], r, value);
  } else if (r == kActiveVoices) {
    SetActiveVoices(static_cast<std::uint8_t>(value));
  } else if (r >= kGlobalFirst && r <= kGlobalLast) {
    WriteGlobal(r, value);
  }
}

void UltraSound::Impl::WriteGlobal(std::uint8_t r, std::uint16_t value) {
  globals[r - kGlobalFirst] = IsWordRegister(r) ? value : value & 0xFF;
}

std::uint16_t UltraSound::Impl::ReadRegister(std::uint8_t r) {
  CatchUp();  // positions, volumes and stop bits as of now
  if (r >= kReadFlag && r < kReadFlag + kActiveVoices) {
    return ReadVoice(voices[voiceSelect], r & 0x0F);
  }
  if (r == kReadActiveVoices) return activeVoicesRegister;
  if (r == kReadIrqSource) return kNoVoiceIrq;
  if (r == kDmaControl || r == kSamplingControl) {
    return globals[r - kGlobalFirst] & static_cast<std::uint16_t>(~kIrqPendingRead);
  }
  if (r >= kGlobalFirst && r <= kGlobalLast) return globals[r - kGlobalFirst];
  return 0;
}

// The frames at the old rate go to the sink before the clock re-epochs at this instant.
void UltraSound::Impl::SetActiveVoices(std::uint8_t value) {
  activeVoicesRegister = value;
  const int n = std::max(kMinActiveVoices, (value & 0x1F) + 1);
  if (n == activeVoices) return;
  HandOver();
  activeVoices = n;
  nextFrame = PeriodicEvents(clock.Now(), activeVoices, kVoiceSlotsPerSecond);
  pendingStart = nextFrame.At();
}

// Address bits 19..0; the chip does not decode bits 23..20 of register 44h.
std::uint32_t UltraSound::Impl::MemoryAddress() const {
  return ((static_cast<std::uint32_t>(globals[kMemoryAddressHigh - kGlobalFirst]) << 16) |
          globals[kMemoryAddressLow - kGlobalFirst]) &
         kSynthMemoryMask;
}

// ---- Frame clock and stream ---------------------------------------------------------------

// Renders every frame whose time is before now.
void UltraSound::Impl::CatchUp() {
  const Time now = clock.Now();
  if (nextFrame.At() >= now) return;
  PeriodicEvents until = nextFrame;
  until.SeekAtOrAfter(now);
  while (nextFrame.Index() < until.Index()) {
    const int room = kBlockFrames - pendingFrames;
    const int frames =
        static_cast<int>(std::min<std::int64_t>(until.Index() - nextFrame.Index(), room));
    Render(pending.data() + 2 * pendingFrames, frames);
    pendingFrames += frames;
    if (pendingFrames < kBlockFrames) break;  // the rest fits: all are rendered
    nextFrame.Skip(frames);
    HandOver();
  }
  nextFrame = until;
}

void UltraSound::Impl::Render(std::int16_t* out, int frames) {
  const std::uint16_t reset = globals[kReset - kGlobalFirst];
  if (!(reset & ResetControl::kRunning)) {  // held in reset: silence, nothing moves
    std::fill(out, out + 2 * frames, std::int16_t{0});
    return;
  }
  const bool audible =
      (reset & ResetControl::kDacEnable) && !(mixControl & MixControl::kLineOutOff);
  MixFrames(std::span<Voice>(voices.data(), static_cast<std::size_t>(activeVoices)), memory.data(),
            out, frames, audible);
}

// Hands the pending frames to the sink (or drops them when there is none).
void UltraSound::Impl::HandOver() {
  if (pendingFrames > 0 && sink != nullptr) {
    AudioBlock block;
    block.samples = pending.data();
    block.frames = static_cast<std::size_t>(pendingFrames);
    block.frameRate = Rate();
    block.start = pendingStart;
    sink->Audio(block);
  }
  pendingFrames = 0;
  pendingStart = nextFrame.At();
}

// ---- The public face ----------------------------------------------------------------------

UltraSound::UltraSound(const Clock& clock, std::uint16_t base)
    : impl_(std::make_unique<Impl>(clock, base)) {}

UltraSound::~UltraSound() = default;

void UltraSound::AttachTo(PortBus& bus) {
  const std::uint16_t base = impl_->base;
  bus.Attach(base + kMixControlPort, base + kMixControlPort, this);
  bus.Attach(base + kIrqStatusPort, base + kIrqStatusPort, this);
  bus.Attach(base + kVoiceSelectPort, base + kMemoryDataPort, this);
}

void UltraSound::SetSink(AudioSink* sink) { impl_->sink = sink; }

void UltraSound::Flush() {
  impl_->CatchUp();
  impl_->HandOver();
}

double UltraSound::FrameRate() const { return impl_->Rate(); }

double UltraSound::FrameRateFor(int activeVoices) {
  return static_cast<double>(kVoiceSlotsPerSecond) / activeVoices;
}

std::uint8_t UltraSound::In8(std::uint16_t port) {
  return impl_->In8(static_cast<std::uint16_t>(port - impl_->base));
}

void UltraSound::Out8(std::uint16_t port, std::uint8_t value) {
  impl_->Out8(static_cast<std::uint16_t>(port - impl_->base), value);
}

// A word on +104h is its low byte there and its high byte on +105h, which completes the write.
std::uint16_t UltraSound::In16(std::uint16_t port) { return PortDevice::In16(port); }

void UltraSound::Out16(std::uint16_t port, std::uint16_t value) { PortDevice::Out16(port, value); }

const std::uint8_t* UltraSound::Memory() const { return impl_->memory.data(); }

}  // namespace platform

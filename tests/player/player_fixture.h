// Fixtures of the player tests: tracker modules built in the test, a DOS of conventional
// memory without a whole machine, and a player rig over a bare port bus.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/port_bus.h"
#include "player/gf1.h"
#include "player/module_reader.h"
#include "player/playback_clock.h"
#include "player/player_state.h"

namespace player::test {

// The expected accesses, built in the card's own terms.
struct Trace {
  using PortAccess = platform::PortAccess;
  using Kind = PortAccess::Kind;

  std::vector<PortAccess> accesses;

  Trace& Select(std::uint8_t voice) { return Add(Kind::Out8, 0x322, voice); }
  Trace& Write8(std::uint8_t reg, std::uint8_t value) {
    return Add(Kind::Out8, 0x323, reg).Add(Kind::Out8, 0x325, value);
  }
  Trace& Write16(std::uint8_t reg, std::uint16_t value) {
    return Add(Kind::Out8, 0x323, reg).Add(Kind::Out16, 0x324, value);
  }
  Trace& Read8(std::uint8_t reg) { return Add(Kind::Out8, 0x323, reg).Add(Kind::In8, 0x325, 0xFF); }
  Trace& Settle() {
    for (int i = 0; i < 6; ++i) Add(Kind::In8, 0x220, 0xFF);
    return *this;
  }
  Trace& Add(Kind kind, std::uint16_t port, std::uint16_t value) {
    accesses.push_back({kind, port, value});
    return *this;
  }
  // Positions, loop starts and ends as the pair of Gf1Address.
  Trace& Pair(std::uint8_t highReg, std::uint32_t address) {
    const Gf1Pair pair = Gf1Address(address);
    return Write16(highReg, pair.high).Write16(highReg + 1, pair.low);
  }
  Trace& Ramp(std::uint16_t from, std::uint16_t to) {
    const bool down = from >= to;
    return Write8(0x0D, 3)
        .Write16(0x07, down ? to : from)
        .Write16(0x08, down ? from : to)
        .Write8(0x0D, down ? 0x40 : 0x00);
  }
};

// A module in the 64 KB window of ModuleImage. 31-sample form unless the signature is left
// unmatched; sample data follow the patterns in record order.
class ModuleBuilder {
 public:
  struct Sample {
    std::uint16_t words = 0;
    std::uint8_t finetune = 0;
    std::uint8_t volume = 64;
    std::uint16_t loopStart = 0;
    std::uint16_t loopLength = 1;
    std::vector<std::int8_t> data;  // 2 × words bytes; zero-filled when shorter
  };

  explicit ModuleBuilder(const char* signature = "8CHN", int channels = 8)
      : signature_(signature), channels_(channels) {}

  bool ShortForm() const { return signature_.size() != 4 || Known() == 0; }
  int SampleCount() const { return ShortForm() ? 15 : 31; }

  ModuleBuilder& Orders(std::vector<std::uint8_t> orders, std::uint8_t songLength,
                        std::uint8_t restart = 127) {
    orders_ = std::move(orders);
    songLength_ = songLength;
    restart_ = restart;
    return *this;
  }
  ModuleBuilder& SetSample(int number, Sample sample) {
    samples_.resize(std::max<std::size_t>(samples_.size(), number));
    samples_[number - 1] = std::move(sample);
    return *this;
  }
  // A note: period, sample number, effect and parameter at pattern p, row r, channel c.
  ModuleBuilder& Note(int p, int r, int c, std::uint16_t period, std::uint8_t sample,
                      std::uint8_t effect = 0, std::uint8_t param = 0) {
    notes_.push_back({p, r, c, period, sample, effect, param});
    return *this;
  }

  std::vector<std::uint8_t> Build() const {
    std::vector<std::uint8_t> image(65536, 0);
    const int records = SampleCount();
    for (int i = 0; i < records && i < static_cast<int>(samples_.size()); ++i) {
      WriteRecord(&image[20 + 30 * i], samples_[i]);
    }
    const int songAt = ShortForm() ? 470 : 950;
    image[songAt] = songLength_;
    image[songAt + 1] = restart_;
    std::copy(orders_.begin(), orders_.end(), image.begin() + songAt + 2);
    if (!ShortForm()) std::memcpy(&image[1080], signature_.data(), 4);
    const std::size_t patternsAt = ShortForm() ? 600 : 1084;
    const int patternBytes = 256 * Channels();
    for (const NoteAt& n : notes_) {
      std::uint8_t* b = &image[patternsAt + n.p * patternBytes + (n.r * Channels() + n.c) * 4];
      b[0] = static_cast<std::uint8_t>((n.sample & 0xF0) | (n.period >> 8));
      b[1] = static_cast<std::uint8_t>(n.period & 0xFF);
      b[2] = static_cast<std::uint8_t>(((n.sample & 0x0F) << 4) | n.effect);
      b[3] = n.param;
    }
    const int highest = orders_.empty() ? 0 : *std::max_element(orders_.begin(), orders_.end());
    std::size_t at = patternsAt + static_cast<std::size_t>(highest + 1) * patternBytes;
    for (int i = 0; i < records && i < static_cast<int>(samples_.size()); ++i) {
      const Sample& s = samples_[i];
      for (std::size_t k = 0; k < s.data.size() && k < 2u * s.words; ++k) {
        image[(at + k) & 0xFFFF] = static_cast<std::uint8_t>(s.data[k]);
      }
      at += 2u * s.words;
    }
    return image;
  }

  // Offset of the first sample data byte in the built image.
  std::size_t SampleDataAt() const {
    const int highest = orders_.empty() ? 0 : *std::max_element(orders_.begin(), orders_.end());
    return (ShortForm() ? 600 : 1084) + static_cast<std::size_t>(highest + 1) * 256 * Channels();
  }

 private:
  struct NoteAt {
    int p, r, c;
    std::uint16_t period;
    std::uint8_t sample, effect, param;
  };

  int Known() const {
    for (const char* known : {"M.K.", "FLT4", "6CHN", "8CHN", "OCTA"}) {
      if (signature_ == known) return 1;
    }
    return 0;
  }
  int Channels() const { return ShortForm() ? 4 : channels_; }

  static void WriteRecord(std::uint8_t* r, const Sample& s) {
    r[22] = static_cast<std::uint8_t>(s.words >> 8);
    r[23] = static_cast<std::uint8_t>(s.words & 0xFF);
    r[24] = s.finetune;
    r[25] = s.volume;
    r[26] = static_cast<std::uint8_t>(s.loopStart >> 8);
    r[27] = static_cast<std::uint8_t>(s.loopStart & 0xFF);
    r[28] = static_cast<std::uint8_t>(s.loopLength >> 8);
    r[29] = static_cast<std::uint8_t>(s.loopLength & 0xFF);
  }

  std::string signature_;
  int channels_;
  std::vector<std::uint8_t> orders_{0};
  std::uint8_t songLength_ = 1;
  std::uint8_t restart_ = 127;
  std::vector<Sample> samples_;
  std::vector<NoteAt> notes_;
};

// DOS memory blocks over 1 MB of our own, handed out from the top down and limited to a number
// of free paragraphs so the failure paths can be reached. The first block (the patterns) ends
// exactly where the memory ends, so AddressSanitizer sees any read past it.
class TestDos final : public platform::Dos {
 public:
  explicit TestDos(std::uint32_t freeParagraphs = 0x9000) : memory(1u << 20, 0xEE) {
    floor_ = kTop - std::min<std::uint32_t>(freeParagraphs, kTop - 0x100);
  }

  bool ResizeBlock(std::uint16_t, std::uint16_t) override { return true; }
  std::uint16_t Allocate(std::uint16_t paragraphs) override {
    if (next_ < floor_ + paragraphs || paragraphs == 0) return 0;
    next_ -= paragraphs;
    blocks.push_back(static_cast<std::uint16_t>(next_));
    return static_cast<std::uint16_t>(next_);
  }
  bool Free(std::uint16_t segment) override {
    freed.push_back(segment);
    return true;
  }
  void Print(std::string_view text) override { printed += text; }
  [[noreturn]] void Exit(std::uint8_t) override { throw platform::Halt{}; }

  DosMemory Memory() { return DosMemory{*this, memory.data()}; }

  std::vector<std::uint8_t> memory;
  std::vector<std::uint16_t> blocks;
  std::vector<std::uint16_t> freed;
  std::string printed;

 private:
  static constexpr std::uint32_t kTop = 0x10000;  // segment just past the 1 MB
  std::uint32_t next_ = kTop;
  std::uint32_t floor_;
};

// The player's stages over a bare bus (no card: reads return FFh) and a TestDos.
struct Rig {
  explicit Rig(std::uint32_t freeParagraphs = 0x9000) : dos(freeParagraphs) {
    bus.SetRecorder(&recorder);
  }

  bool Load(const std::vector<std::uint8_t>& image) {
    module = image;
    InitSynth(state, card);
    ResetSong(state);
    state.moduleImage = module.data();
    state.moduleReadPos = 0;
    const bool loaded = LoadModule(state, card, dos.Memory());
    // What StartPlaying leaves in the state.
    state.chainCountdown = kChainInterval;
    SetTickRate(state, 50);
    state.tickAccumulator = 0;
    state.phaseCount = kPhaseAtStart;
    recorder.Clear();
    return loaded;
  }

  // Timer interrupts up to and including the next tick; returns how many ran.
  int Tick() {
    int interrupts = 0;
    do {
      PlayerInterruptSteps(state, card);
      ++interrupts;
    } while (state.phaseCount != 0);
    return interrupts;
  }

  ChannelState& channel(int n) { return state.channels[n]; }

  platform::PortBus bus;
  platform::PortRecorder recorder;
  TestDos dos;
  PlayerState state;
  Gf1 card{bus, kDefaultGf1BasePort};
  std::vector<std::uint8_t> module;
};

}  // namespace player::test

// The sound card rendering as the show drives it: 20 active voices, eight of them playing
// looping 16-bit samples at different pitches and pans. Its figure is voices × real time: the
// 8 playing voices times how much faster than real time the card renders them. Between its
// notes the show's voices hold their volume (EightVoices); the harder case keeps a slow volume
// ramp running on every voice all the time (EightVoicesRamping), a gain change every 8 frames.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/port_bus.h"
#include "platform/ultrasound.h"

namespace {

using platform::Time;

constexpr std::uint16_t kBase = 0x220;

class DiscardSink final : public platform::AudioSink {
 public:
  void Audio(const platform::AudioBlock& block) override {
    frames += static_cast<std::int64_t>(block.frames);
    benchmark::DoNotOptimize(block.samples[0]);
  }
  std::int64_t frames = 0;
};

class Card {
 public:
  explicit Card(bool ramps) {
    card.AttachTo(bus);
    card.SetSink(&sink);
    Write8(0x4C, 0x07);
    bus.Out8(kBase, 0x01);
    Write8(0x0E, 0xD3);  // 20 active voices
    for (std::uint32_t i = 0; i < 65'536; ++i) Poke(i, static_cast<std::uint8_t>(i * 37 + 11));
    for (int v = 0; v < 8; ++v) PlayVoice(v, ramps);
  }

  void Write8(std::uint8_t r, std::uint8_t value) {
    bus.Out8(kBase + 0x103, r);
    bus.Out8(kBase + 0x105, value);
  }
  void Write16(std::uint8_t r, std::uint16_t value) {
    bus.Out8(kBase + 0x103, r);
    bus.Out16(kBase + 0x104, value);
  }
  void Poke(std::uint32_t address, std::uint8_t value) {
    Write16(0x43, static_cast<std::uint16_t>(address & 0xFFFF));
    Write8(0x44, static_cast<std::uint8_t>(address >> 16));
    bus.Out8(kBase + 0x107, value);
  }
  // Voice v loops over 4,000 samples from 4,000 v (with ramps, between quiet and loud).
  void PlayVoice(int v, bool ramps) {
    const auto start = static_cast<std::uint32_t>(4'000 * v) << 9;
    const std::uint32_t end = start + (4'000u << 9);
    bus.Out8(kBase + 0x102, static_cast<std::uint8_t>(v));
    Write16(0x0A, static_cast<std::uint16_t>(start >> 16));
    Write16(0x0B, static_cast<std::uint16_t>(start & 0xFFFF));
    Write16(0x02, static_cast<std::uint16_t>(start >> 16));
    Write16(0x03, static_cast<std::uint16_t>(start & 0xFFE0));
    Write16(0x04, static_cast<std::uint16_t>(end >> 16));
    Write16(0x05, static_cast<std::uint16_t>(end & 0xFFE0));
    Write16(0x01, static_cast<std::uint16_t>(200 + 150 * v));
    Write16(0x09, 0xA000);
    Write8(0x0C, static_cast<std::uint8_t>(7 + (v & 1)));
    Write8(0x06, 0x41);  // slow ramps, so the volume keeps changing
    Write8(0x07, 0x40);
    Write8(0x08, 0xF0);
    Write8(0x0D, ramps ? 0x18 : 0x03);  // looping up and down, or stopped
    Write8(0x00, 0x0C);                 // run: looping, 16-bit data
  }

  platform::Clock clock;
  platform::PortBus bus;
  platform::UltraSound card{clock};
  DiscardSink sink;
};

// One retrace's worth of sound per iteration, as the machine flushes it.
void RunEightVoices(benchmark::State& state, bool ramps) {
  Card rig(ramps);
  Time now = rig.clock.Now();
  for (auto _ : state) {
    now += 14'268 * platform::kMicrosecond;
    rig.clock.AdvanceTo(now);
    rig.card.Flush();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(rig.sink.frames), benchmark::Counter::kIsRate);
  // Voice-seconds of sound made per second: the 8 playing voices times the speed over real time.
  state.counters["voices_x_realtime"] = benchmark::Counter(
      8.0 * static_cast<double>(rig.sink.frames) / 30'870, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(rig.sink.frames);
}
void BM_EightVoices(benchmark::State& state) { RunEightVoices(state, false); }
BENCHMARK(BM_EightVoices);

void BM_EightVoicesRamping(benchmark::State& state) { RunEightVoices(state, true); }
BENCHMARK(BM_EightVoicesRamping);

}  // namespace

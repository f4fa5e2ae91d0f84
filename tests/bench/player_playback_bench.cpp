// The player's work as the timer interrupt does it, on a bare bus: a second of playback of an
// eight-channel song with a note and a command on every channel of every row, and the
// start-up's module load with eight samples of the stored module's size.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "player/playback_clock.h"
#include "tests/player/player_fixture.h"

namespace {

using player::test::ModuleBuilder;
using player::test::Rig;

ModuleBuilder BusySong() {
  ModuleBuilder builder;
  builder.Orders({0, 1, 2, 3}, 4, 0);
  for (int s = 1; s <= 8; ++s) {
    builder.SetSample(s, {.words = 1849, .volume = 48, .loopStart = 100, .loopLength = 1700});
  }
  const std::uint8_t commands[][2] = {{0x0, 0x37}, {0x4, 0x84}, {0xA, 0x21}, {0x3, 0x10},
                                      {0x1, 0x02}, {0x6, 0x12}, {0xE, 0x92}, {0x5, 0x11}};
  for (int p = 0; p < 4; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 8; ++c) {
        const auto period = static_cast<std::uint16_t>(428 - 10 * c + (r % 4) * 20);
        builder.Note(p, r, c, period, static_cast<std::uint8_t>(1 + (r + c) % 8), commands[c][0],
                     commands[c][1]);
      }
    }
  }
  return builder;
}

void BM_PlaybackSecond(benchmark::State& bench) {
  Rig rig;
  rig.bus.SetRecorder(nullptr);
  if (!rig.Load(BusySong().Build())) bench.SkipWithError("module did not load");
  std::int64_t interrupts = 0;
  for (auto _ : bench) {
    for (int i = 0; i < 1000; ++i) player::PlayerInterruptSteps(rig.state, rig.card);
    interrupts += 1000;
  }
  bench.counters["interrupts/s"] =
      benchmark::Counter(static_cast<double>(interrupts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlaybackSecond)->Unit(benchmark::kMicrosecond);

void BM_LoadModule(benchmark::State& bench) {
  const auto image = BusySong().Build();
  for (auto _ : bench) {
    Rig rig;
    rig.bus.SetRecorder(nullptr);
    benchmark::DoNotOptimize(rig.Load(image));
  }
}
BENCHMARK(BM_LoadModule)->Unit(benchmark::kMillisecond);

}  // namespace

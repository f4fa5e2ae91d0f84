// What the float formulas cost: a sine table's first build in a process (every entry
// computed), every later build (a copy of the computed table), and one frame's curve terms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "effects/lissajous.h"
#include "gfx/float_formulas.h"
#include "gfx/tables.h"
#include "memory/arena.h"

namespace {

// The entries a first build computes, 65,535 − k read as signed for k = 0..entries − 1.
void BM_FirstBuild(benchmark::State& state, gfx::TrigTerm term, int entries, bool swing) {
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int k = 0; k < entries; ++k) {
      const auto phase = static_cast<std::int16_t>(65535 - k);
      sum += swing ? gfx::SwingTerm(term, phase) : gfx::SineTerm(term, phase);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK_CAPTURE(BM_FirstBuild, SineBytes, gfx::kSineByteTerm, 65535, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstBuild, SineWords, gfx::kSineWordTerm, 32767, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Ripple, gfx::kRippleTerm, 64384, true)
    ->Unit(benchmark::kMicrosecond);

template <void (*Build)(memory::Arena&)>
void BM_Build(benchmark::State& state) {
  auto arena = std::make_unique<memory::Arena>();
  Build(*arena);  // the first build, outside the timing
  for (auto _ : state) {
    Build(*arena);
    benchmark::DoNotOptimize(arena->WaveBuffer().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Build<gfx::BuildSineBytes>)->Name("LaterBuild/SineBytes");
BENCHMARK(BM_Build<gfx::BuildSineWords>)->Name("LaterBuild/SineWords");
BENCHMARK(BM_Build<gfx::BuildRippleTable>)->Name("LaterBuild/Ripple");

// The 20 parameters of LissajousDotsA's five curves, at a phase that moves every iteration.
void BM_CurveTermsAB(benchmark::State& state) {
  memory::ShowState show;
  std::uint16_t phase = 0;
  for (auto _ : state) {
    for (const effects::CurveRow& row : effects::CurveTableAB) {
      const auto q = static_cast<std::uint16_t>(phase + row.phaseOffset);
      benchmark::DoNotOptimize(effects::CurveParametersAB(row, show, q));
    }
    phase = static_cast<std::uint16_t>(phase + 7);
  }
}
BENCHMARK(BM_CurveTermsAB)->Name("CurveTermsAB");

}  // namespace

// Time per call of every per-frame effect on every pixel path this processor has, each next to
// a 64,000-byte copy timed in the same loop: the copy is what CopyBackBufferToScreen costs, the
// unit the effects are weighed in. The counter `copies` is the effect's time as a multiple of
// the copy's. Benchmarks are named effect/path, e.g. RippleToScreen/avx2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "effects/blit.h"
#include "effects/lissajous.h"
#include "effects/pixel_path.h"
#include "effects/ripple.h"
#include "effects/warp.h"
#include "gfx/tables.h"
#include "memory/arena.h"

namespace {

// An arena as the show holds it: tables built, pictures of busy content.
std::unique_ptr<memory::Arena> MakeArena() {
  auto arena = std::make_unique<memory::Arena>();
  gfx::BuildRowOffsets(*arena);
  gfx::BuildRippleTable(*arena);
  for (int i = 0; i < 64000; ++i) {
    const auto at = static_cast<std::uint16_t>(i);
    arena->PortraitImage()[at] = static_cast<std::uint8_t>((i * 7) % 92);
    arena->SymbolImage()[at] = (i / 320 + i % 320) % 64 < 32 ? 0 : 63;
    arena->BackBuffer()[at] = static_cast<std::uint8_t>(i * 13);
  }
  return arena;
}

void BM_Copy64000(benchmark::State& state) {
  auto arena = MakeArena();
  for (auto _ : state) {
    memory::CopyBackBufferToScreen(*arena);
    benchmark::DoNotOptimize(arena->VideoMemory().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy64000)->Name("Copy64000");

using Clock = std::chrono::steady_clock;

template <typename Work>
double Seconds(Work&& work, int times) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < times; ++i) {
    work();
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// An effect timed per call on an arena that `Setup` has prepared, on one pixel path, with the
// copy timed beside it in every iteration (four at a time, so that the clock's own cost stays
// small beside a copy of about a microsecond).
template <void (*Setup)(memory::Arena&), void (*Effect)(memory::Arena&)>
void BM_Effect(benchmark::State& state, effects::PixelPath path) {
  constexpr int kCopies = 4;
  const effects::PixelPath saved = effects::ActivePixelPath();
  effects::UsePixelPath(path);
  auto arena = MakeArena();
  Setup(*arena);
  double effectSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    const double effect = Seconds([&] { Effect(*arena); }, 1);
    copySeconds += Seconds([&] { memory::CopyBackBufferToScreen(*arena); }, kCopies) / kCopies;
    effectSeconds += effect;
    state.SetIterationTime(effect);
  }
  state.counters["copies"] = copySeconds > 0 ? effectSeconds / copySeconds : 0;
  effects::UsePixelPath(saved);
}

void ZoomInset25(memory::Arena& arena) {
  memory::ShowState& s = arena.state();
  s.viewLeft = s.viewTop = 25;
  s.viewRight = 295;
  s.viewBottom = 175;
}

void PortraitRectangle(memory::Arena& arena) {
  memory::ShowState& s = arena.state();
  s.viewLeft = 80, s.viewTop = 20, s.viewRight = 220, s.viewBottom = 160;
  s.viewWidth = 320, s.viewHeight = 198;
}

void BlitFrom(memory::Arena& arena) {
  PortraitRectangle(arena);  // the caller sets the width before every call
  effects::BlitZoomedFrom(arena);
}

void StripRectangle(memory::Arena& arena) {
  memory::ShowState& s = arena.state();
  s.viewLeft = 28, s.viewTop = 52, s.viewRight = 267, s.viewBottom = 123;
  s.viewWidth = 250, s.viewHeight = 31, s.creditOffset = 66;
}

void BlitStrip(memory::Arena& arena) {
  effects::BlitZoomedStrip(arena, memory::Picture::SymbolImage);
}

void RipplePortrait(memory::Arena& arena) {
  arena.state().sourcePicture = memory::Picture::PortraitImage;
  arena.state().phaseB = 3000;
}

void WordForm(memory::Arena& arena) {
  gfx::BuildSineWords(arena);
  arena.state().phaseA = 1234;
}

// The dot trails at a phase where all curves show dots: anchors arrived, orbits half grown.
void Dots(memory::Arena& arena) {
  memory::ShowState& s = arena.state();
  s.anchors.fill({159, 99});
  s.orbitPhases = {120, 430, 940, 1310, 1750, 600};
  s.phaseA = 700;
  s.sourcePicture = memory::Picture::SymbolImage;
}

void DotsByteForm(memory::Arena& arena) {
  gfx::BuildSineBytes(arena);
  Dots(arena);
}

void DotsWordForm(memory::Arena& arena) {
  gfx::BuildSineWords(arena);
  Dots(arena);
}

// The same at a phase that moves on with every call, as it does through the show, the orbits
// growing and starting again: the dots' spread, and with it their cost, changes with both.
template <void (*Effect)(memory::Arena&)>
void DotsStepped(memory::Arena& arena) {
  memory::ShowState& s = arena.state();
  s.phaseA = static_cast<std::int16_t>(s.phaseA + 7);
  for (std::int16_t& orbit : s.orbitPhases) orbit = static_cast<std::int16_t>((orbit + 3) % 2000);
  Effect(arena);
}

template <void (*Setup)(memory::Arena&), void (*Effect)(memory::Arena&)>
void Register(const char* name) {
  for (const effects::PixelPath path : effects::kPixelPaths) {
    if (!effects::PixelPathSupported(path)) continue;
    const std::string fullName =
        std::string(name) + "/" + std::string(effects::PixelPathName(path));
    benchmark::RegisterBenchmark(fullName.c_str(), BM_Effect<Setup, Effect>, path)->UseManualTime();
  }
}

const bool registered = [] {
  Register<ZoomInset25, effects::BlitZoomed>("BlitZoomed");
  Register<PortraitRectangle, BlitFrom>("BlitZoomedFrom");
  Register<StripRectangle, BlitStrip>("BlitZoomedStrip");
  Register<RipplePortrait, effects::RippleToScreen>("RippleToScreen");
  Register<RipplePortrait, effects::RippleToBackBuffer>("RippleToBackBuffer");
  Register<WordForm, effects::WarpToScreenA>("WarpToScreenA");
  Register<WordForm, effects::WarpToScreenB>("WarpToScreenB");
  Register<DotsByteForm, effects::LissajousDotsA>("LissajousDotsA");
  Register<DotsByteForm, effects::LissajousDotsB>("LissajousDotsB");
  Register<DotsByteForm, effects::LissajousDotsC>("LissajousDotsC");
  Register<DotsWordForm, effects::LissajousDotsD>("LissajousDotsD");
  Register<DotsByteForm, DotsStepped<effects::LissajousDotsA>>("LissajousDotsAStepped");
  Register<DotsByteForm, DotsStepped<effects::LissajousDotsB>>("LissajousDotsBStepped");
  Register<DotsByteForm, DotsStepped<effects::LissajousDotsC>>("LissajousDotsCStepped");
  Register<DotsWordForm, DotsStepped<effects::LissajousDotsD>>("LissajousDotsDStepped");
  return true;
}();

}  // namespace

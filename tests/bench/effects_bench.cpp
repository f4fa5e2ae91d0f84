// Time per call of every per-frame effect, next to a 64,000-byte copy measured in the same run:
// the copy is what CopyBackBufferToScreen costs, the unit the effects are weighed in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "effects/blit.h"
#include "effects/lissajous.h"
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

// An effect timed per call on an arena that `Setup` has prepared.
template <void (*Setup)(memory::Arena&), void (*Effect)(memory::Arena&)>
void BM_Effect(benchmark::State& state) {
  auto arena = MakeArena();
  Setup(*arena);
  for (auto _ : state) {
    Effect(*arena);
    benchmark::DoNotOptimize(arena->VideoMemory().data());
    benchmark::ClobberMemory();
  }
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

BENCHMARK(BM_Effect<ZoomInset25, effects::BlitZoomed>)->Name("BlitZoomed");
BENCHMARK(BM_Effect<PortraitRectangle, BlitFrom>)->Name("BlitZoomedFrom");
BENCHMARK(BM_Effect<StripRectangle, BlitStrip>)->Name("BlitZoomedStrip");
BENCHMARK(BM_Effect<RipplePortrait, effects::RippleToScreen>)->Name("RippleToScreen");
BENCHMARK(BM_Effect<RipplePortrait, effects::RippleToBackBuffer>)->Name("RippleToBackBuffer");
BENCHMARK(BM_Effect<WordForm, effects::WarpToScreenA>)->Name("WarpToScreenA");
BENCHMARK(BM_Effect<WordForm, effects::WarpToScreenB>)->Name("WarpToScreenB");
BENCHMARK(BM_Effect<DotsByteForm, effects::LissajousDotsA>)->Name("LissajousDotsA");
BENCHMARK(BM_Effect<DotsByteForm, effects::LissajousDotsB>)->Name("LissajousDotsB");
BENCHMARK(BM_Effect<DotsByteForm, effects::LissajousDotsC>)->Name("LissajousDotsC");
BENCHMARK(BM_Effect<DotsWordForm, effects::LissajousDotsD>)->Name("LissajousDotsD");

}  // namespace

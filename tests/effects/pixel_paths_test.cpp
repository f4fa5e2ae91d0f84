// Every pixel path gives the reference path's bytes, on arenas of random bytes with the effects'
// inputs drawn over the callers' ranges and past them, including the values at which offsets
// wrap. The whole arena, the screen and the state the effects write are compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/blit.h"
#include "effects/lissajous.h"
#include "effects/pixel_path.h"
#include "effects/ripple.h"
#include "effects/warp.h"
#include "gfx/tables.h"

namespace {

using effects::PixelPath;

// Puts the active path back when a case ends.
class PathGuard {
 public:
  PathGuard() : saved_(effects::ActivePixelPath()) {}
  ~PathGuard() { effects::UsePixelPath(saved_); }
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;

 private:
  PixelPath saved_;
};

using Random = std::mt19937;

int Uniform(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

void FillRandom(std::uint8_t* bytes, std::size_t count, Random& random) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(random());
}

// Every byte area and the screen random; RowOffsets as built.
std::unique_ptr<memory::Arena> RandomArena(Random& random) {
  auto arena = std::make_unique<memory::Arena>();
  std::uint8_t* first = arena->WaveBuffer().data();
  const std::uint8_t* end = arena->BackBuffer().data() + memory::kBackBufferBytes;
  FillRandom(first, static_cast<std::size_t>(end - first), random);
  FillRandom(arena->VideoMemory().data(), memory::kWindowBytes, random);
  gfx::BuildRowOffsets(*arena);
  return arena;
}

// What an effect can change: the areas, the screen and the ShowState fields effects write.
std::vector<std::uint8_t> Snapshot(memory::Arena& arena) {
  const std::uint8_t* first = arena.WaveBuffer().data();
  const auto areaBytes =
      static_cast<std::size_t>(arena.BackBuffer().data() + memory::kBackBufferBytes - first);
  std::vector<std::uint8_t> bytes(areaBytes + memory::kWindowBytes);
  std::memcpy(bytes.data(), first, areaBytes);
  std::memcpy(bytes.data() + areaBytes, arena.VideoMemory().data(), memory::kWindowBytes);
  const memory::ShowState& s = arena.state();
  for (const std::int32_t field :
       {std::int32_t{s.phaseA}, std::int32_t{s.phaseB}, std::int32_t{s.curveAmpX},
        std::int32_t{s.curveAmpY}, std::int32_t{s.curveCentreX}, std::int32_t{s.curveCentreY},
        std::int32_t{s.viewWidth}, std::int32_t{s.viewHeight}, std::int32_t{s.destWidth},
        std::int32_t{s.destHeight}, s.stepScratch, std::int32_t{s.warpRowPos},
        std::int32_t{s.warpColumnPos}}) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(field) >> shift));
    }
  }
  return bytes;
}

// Where two snapshots first differ, for the failure message.
std::string FirstDifference(const std::vector<std::uint8_t>& want,
                            const std::vector<std::uint8_t>& got) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != got[i]) {
      return "byte " + std::to_string(i) + ": " + std::to_string(want[i]) + " wanted, " +
             std::to_string(got[i]) + " given";
    }
  }
  return "none";
}

// One case: an arena from `seed`, `setup` draws the inputs, `effect` runs.
using Setup = std::function<void(memory::Arena&, Random&)>;
using Effect = std::function<void(memory::Arena&)>;

std::vector<std::uint8_t> RunOn(PixelPath path, std::uint32_t seed, const Setup& setup,
                                const Effect& effect) {
  Random random(seed);
  auto arena = RandomArena(random);
  setup(*arena, random);
  effects::UsePixelPath(path);
  effect(*arena);
  return Snapshot(*arena);
}

// Every supported path against the reference, for `cases` seeds.
void ExpectPathsAgree(const Setup& setup, const Effect& effect, int cases) {
  PathGuard guard;
  for (int seed = 1; seed <= cases; ++seed) {
    const auto want = RunOn(PixelPath::Reference, seed, setup, effect);
    for (const PixelPath path : effects::kPixelPaths) {
      if (path == PixelPath::Reference || !effects::PixelPathSupported(path)) continue;
      const auto got = RunOn(path, seed, setup, effect);
      ASSERT_TRUE(want == got) << effects::PixelPathName(path) << ", case " << seed << ", "
                               << FirstDifference(want, got);
    }
  }
}

TEST(PixelPaths, TheBestIsSupportedAndTheReferenceAndScalarAlwaysAre) {
  PathGuard guard;
  EXPECT_TRUE(effects::PixelPathSupported(PixelPath::Reference));
  EXPECT_TRUE(effects::PixelPathSupported(PixelPath::Scalar));
  EXPECT_TRUE(effects::PixelPathSupported(effects::BestPixelPath()));
  EXPECT_TRUE(effects::UsePixelPath(PixelPath::Scalar));
  EXPECT_EQ(effects::ActivePixelPath(), PixelPath::Scalar);
}

// RippleTable as built, or entries 0..32 at random, or any byte (shifts then wrap at 256 and
// reach past the vector window); phaseB anywhere, its table indices wrapping near 65,535.
void RippleInputs(memory::Arena& arena, Random& random) {
  memory::ShowState& state = arena.state();
  switch (Uniform(random, 0, 2)) {
    case 0: gfx::BuildRippleTable(arena); break;
    case 1:
      for (int i = 0; i < 65536; ++i) {
        arena.ModuleImage()[static_cast<std::uint16_t>(i)] =
            static_cast<std::uint8_t>(Uniform(random, 0, 32));
      }
      break;
    default: break;  // the random bytes
  }
  state.phaseB = static_cast<std::int16_t>(Uniform(random, 0, 1) ? Uniform(random, 0, 64000)
                                                                 : Uniform(random, 64800, 65535));
  constexpr memory::Picture kSources[] = {
      memory::Picture::PortraitImage, memory::Picture::SymbolImage, memory::Picture::BackBuffer};
  state.sourcePicture = kSources[Uniform(random, 0, 2)];
}

TEST(PixelPaths, RippleToScreen) { ExpectPathsAgree(RippleInputs, effects::RippleToScreen, 24); }

TEST(PixelPaths, RippleToBackBuffer) {
  ExpectPathsAgree(RippleInputs, effects::RippleToBackBuffer, 24);
}

// The zoom at every inset the show uses and past it (the source rows then run off BackBuffer's
// window and wrap).
void ZoomInputs(memory::Arena& arena, Random& random) {
  memory::ShowState& state = arena.state();
  const int inset = Uniform(random, 0, 3) != 0 ? Uniform(random, 0, 60) : Uniform(random, -40, 99);
  state.viewLeft = state.viewTop = static_cast<std::int16_t>(inset);
  state.viewRight = static_cast<std::int16_t>(320 - inset);
  state.viewBottom = static_cast<std::int16_t>(200 - inset);
  if (Uniform(random, 0, 3) == 0) {  // any rectangle, not only a centred one
    state.viewLeft = static_cast<std::int16_t>(Uniform(random, -100, 300));
    state.viewRight = static_cast<std::int16_t>(state.viewLeft + Uniform(random, 1, 400));
  }
}

// A destination rectangle within the callers' ranges, or anywhere with any source size (its
// rows then wrap off the picture, and steps above two source pixels defeat the vector blocks).
void RectangleInputs(memory::Arena& arena, Random& random, int low, int high) {
  memory::ShowState& state = arena.state();
  const bool inRange = Uniform(random, 0, 2) != 0;
  state.viewLeft =
      static_cast<std::int16_t>(inRange ? Uniform(random, low, high) : Uniform(random, -50, 300));
  state.viewTop =
      static_cast<std::int16_t>(inRange ? Uniform(random, 6, 72) : Uniform(random, -50, 220));
  state.viewRight = static_cast<std::int16_t>(
      state.viewLeft + Uniform(random, inRange ? 105 : 1, inRange ? 239 : 330));
  state.viewBottom = static_cast<std::int16_t>(
      state.viewTop + Uniform(random, inRange ? 31 : 1, inRange ? 140 : 250));
  state.viewWidth = static_cast<std::int16_t>(inRange ? 320 : Uniform(random, 121, 900));
  state.viewHeight = static_cast<std::int16_t>(inRange ? 198 : Uniform(random, 1, 300));
  state.creditOffset = static_cast<std::int16_t>(Uniform(random, 0, 5) * 33);
}

void FromInputs(memory::Arena& arena, Random& random) { RectangleInputs(arena, random, 68, 100); }

void StripInputs(memory::Arena& arena, Random& random) {
  RectangleInputs(arena, random, 8, 48);
  memory::ShowState& state = arena.state();
  if (Uniform(random, 0, 2) != 0) state.viewWidth = 250, state.viewHeight = 31;
  // A credit strip: mostly 0 (transparent) with letters.
  for (int i = 0; i < 65536; ++i) {
    std::uint8_t& pixel = arena.SymbolImage()[static_cast<std::uint16_t>(i)];
    if (Uniform(random, 0, 2) != 0) pixel = 0;
  }
}

void Strip(memory::Arena& arena) {
  const memory::Picture picture = static_cast<memory::Picture>(arena.state().creditOffset % 4);
  effects::BlitZoomedStrip(
      arena, picture == memory::Picture::None ? memory::Picture::SymbolImage : picture);
}

// The word form as built, or words of −14..14 at random, or of −30..30 (the runs' rows then
// reach past both ends of BackBuffer's window, rows above 0 and below 204 at once), or words of
// −14..14 held for stretches of 1 to 60 words (a run's pixels then read one row for up to some
// 20 pixels, and for exactly as many as a straight copy takes at a time), or any words
// (columnWaves then reach rows far outside the picture and wrap anywhere); phaseA anywhere.
void WarpInputs(memory::Arena& arena, Random& random) {
  const int kind = Uniform(random, 0, 4);
  switch (kind) {
    case 0: gfx::BuildSineWords(arena); break;
    case 1:
    case 2:
    case 3: {
      const int reach = kind == 2 ? 30 : 14;
      int held = 0;
      std::uint16_t word = 0;
      for (int n = 0; n < 32768; ++n, --held) {
        if (held <= 0) {
          word = static_cast<std::uint16_t>(Uniform(random, -reach, reach));
          held = kind == 3 ? Uniform(random, 1, 60) : 1;
        }
        arena.WaveBuffer()[static_cast<std::uint16_t>(2 * n)] = static_cast<std::uint8_t>(word);
        arena.WaveBuffer()[static_cast<std::uint16_t>(2 * n + 1)] =
            static_cast<std::uint8_t>(word >> 8);
      }
      break;
    }
    default: break;  // the random bytes
  }
  arena.state().phaseA = static_cast<std::int16_t>(Uniform(random, -32768, 32767));
}

TEST(PixelPaths, WarpToScreenA) { ExpectPathsAgree(WarpInputs, effects::WarpToScreenA, 40); }
TEST(PixelPaths, WarpToScreenB) { ExpectPathsAgree(WarpInputs, effects::WarpToScreenB, 40); }

// WaveBuffer in byte form, word form or random; phaseA anywhere (sample indices wrap); anchors
// arrived, as they start, or anywhere; orbits as stepped or any amplitude; every background.
void DotInputs(memory::Arena& arena, Random& random) {
  switch (Uniform(random, 0, 2)) {
    case 0: gfx::BuildSineBytes(arena); break;
    case 1: gfx::BuildSineWords(arena); break;
    default: break;  // the random bytes
  }
  memory::ShowState& state = arena.state();
  state.phaseA = static_cast<std::int16_t>(Uniform(random, -32768, 32767));
  const int anchors = Uniform(random, 0, 2);
  for (memory::Point& anchor : state.anchors) {
    if (anchors == 0) anchor = {159, 99};
    if (anchors == 2) {
      anchor = {static_cast<std::int16_t>(Uniform(random, -700, 700)),
                static_cast<std::int16_t>(Uniform(random, -900, 900))};
    }
  }
  const bool anyAmplitude = Uniform(random, 0, 3) == 0;
  for (std::int16_t& orbit : state.orbitPhases) {
    orbit = static_cast<std::int16_t>(anyAmplitude ? Uniform(random, -32768, 32767)
                                                   : Uniform(random, 0, 1999));
  }
  state.sourcePicture = static_cast<memory::Picture>(Uniform(random, 0, 3));
}

TEST(PixelPaths, LissajousDotsA) { ExpectPathsAgree(DotInputs, effects::LissajousDotsA, 32); }
TEST(PixelPaths, LissajousDotsB) { ExpectPathsAgree(DotInputs, effects::LissajousDotsB, 32); }
TEST(PixelPaths, LissajousDotsC) { ExpectPathsAgree(DotInputs, effects::LissajousDotsC, 32); }
TEST(PixelPaths, LissajousDotsD) { ExpectPathsAgree(DotInputs, effects::LissajousDotsD, 32); }

TEST(PixelPaths, BlitZoomed) { ExpectPathsAgree(ZoomInputs, effects::BlitZoomed, 32); }
TEST(PixelPaths, BlitZoomedFrom) { ExpectPathsAgree(FromInputs, effects::BlitZoomedFrom, 32); }
TEST(PixelPaths, BlitZoomedStrip) { ExpectPathsAgree(StripInputs, Strip, 32); }

}  // namespace

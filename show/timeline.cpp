// ShowTimeline: the chain of 21 scenes and the closing fade, each scene ended by the music
// player's songPosition, the beat effects following its patternRow.
//
// Every scene runs its start actions once, then repeats its frame until its end test: a frame
// runs the scene's steps (one retrace wait among them), then the ESC test, then the end test
// on songPosition. The start actions of the next scene follow the end test at once, without
// waiting for a retrace.
#include "effects/blit.h"
#include "effects/lissajous.h"
#include "effects/ripple.h"
#include "effects/warp.h"
#include "gfx/captions.h"
#include "gfx/glow.h"
#include "gfx/glyphs.h"
#include "gfx/palettes.h"
#include "gfx/tables.h"
#include "show/frame_sync.h"
#include "show/intro.h"
#include "show/show_end.h"
#include "show/timeline_steps.h"

namespace show {
namespace {

using enum memory::StoredPalette;
using Step = void (*)(Intro&);

struct Scene {
  std::int16_t endsAt;  // songPosition that ends the scene
  bool orMore;          // scene 3: ends at any songPosition from endsAt on (signed)
  Step start;           // start actions
  Step frame;           // the frame's steps, up to the ESC test
  Step afterEscTest;    // steps between the ESC test and the end test (scene 18), or null
};

// ---- Scenes 1 to 5: the warped logo, the captions, the zoom, the first dot trails ----------

void Nothing(Intro&) {}

void WarpFrame(Intro& in, std::int16_t phaseStep) {
  WaitRetrace(in.pc);
  effects::WarpToScreenA(in.arena);
  in.arena.state().phaseA = static_cast<std::int16_t>(in.arena.state().phaseA + phaseStep);
}

void Scene1Frame(Intro& in) { WarpFrame(in, 20); }

void Scene2Start(Intro& in) {
  memory::ClearBackBuffer(in.arena);
  gfx::DrawCaption(in.arena);  // "PRESENTS:"
  gfx::LoadStoredPalette(in.arena, in.pc, StoredPalette1);
}
void Scene2Frame(Intro& in) { WarpFrame(in, 30); }

void Scene3Start(Intro& in) {
  gfx::SetDoubleGreyPalette(in.pc);
  memory::ClearBackBuffer(in.arena);
  in.arena.state().sourcePicture = memory::Picture::PortraitImage;
  effects::RippleToBackBuffer(in.arena);  // with phaseB still at its initial 0
  gfx::DrawCaption(in.arena);             // "VESSMARLOWE" over the rippled portrait
}

void Scene3Frame(Intro& in) {
  memory::ShowState& s = in.arena.state();
  SetZoomRectangle(s);
  WaitRetrace(in.pc);
  effects::BlitZoomed(in.arena);
  s.phaseA = static_cast<std::int16_t>(s.phaseA + 1);
}

void DotTrailsFrame(Intro& in) {
  memory::ShowState& s = in.arena.state();
  memory::ClearBackBuffer(in.arena);
  WaitRetrace(in.pc);
  effects::LissajousDotsA(in.arena);
  s.phaseA = static_cast<std::int16_t>(s.phaseA + 2);
  GlideAnchors(s);
}

void Scene4Start(Intro& in) {
  gfx::BuildSineBytes(in.arena);
  in.arena.state().phaseA = 0;
  gfx::SetRampPaletteC(in.pc);
}
void Scene5Start(Intro& in) { gfx::SetRampPaletteA(in.pc); }

// ---- Scenes 6 to 11: the ripple with palettes flashing on the beat -------------------------

template <int kBeatBit, Step kIfSet, Step kIfClear, bool kPictureChoice>
void RippleBeatFrame(Intro& in) {
  memory::ShowState& s = in.arena.state();
  WaitRetrace(in.pc);
  effects::RippleToScreen(in.arena);
  const std::uint16_t row = in.player.patternRow();
  (row & (1u << kBeatBit)) != 0 ? kIfSet(in) : kIfClear(in);
  if (kPictureChoice) {
    s.sourcePicture = (in.player.patternRow() & 16) != 0 ? memory::Picture::SymbolImage
                                                         : memory::Picture::PortraitImage;
  }
  s.phaseB = static_cast<std::int16_t>(s.phaseB + 3);
}

template <memory::StoredPalette kWhich>
void Load(Intro& in) {
  gfx::LoadStoredPalette(in.arena, in.pc, kWhich);
}
void RampA(Intro& in) { gfx::SetRampPaletteA(in.pc); }
void RampB(Intro& in) { gfx::SetRampPaletteB(in.pc); }
void RampC(Intro& in) { gfx::SetRampPaletteC(in.pc); }

// The beat frames: the bit of patternRow, the palette while it is set and while it is clear,
// and whether bit 4 of patternRow chooses the picture.
constexpr Step kScene6Frame = RippleBeatFrame<3, Load<StoredPalette3>, Load<PicturePalette>, false>;
constexpr Step kScene7Frame = RippleBeatFrame<3, Load<StoredPalette4>, Load<PicturePalette>, false>;
constexpr Step kScene8Frame = RippleBeatFrame<2, Load<StoredPalette4>, Load<PicturePalette>, true>;
constexpr Step kScene9Frame = RippleBeatFrame<2, Load<StoredPalette6>, Load<PicturePalette>, true>;
constexpr Step kScene10Frame = RippleBeatFrame<2, RampA, RampB, true>;
constexpr Step kScene11Frame = RippleBeatFrame<2, RampC, Load<StoredPalette4>, true>;

void Scene6Start(Intro& in) {
  gfx::LoadStoredPalette(in.arena, in.pc, PicturePalette);
  in.arena.state().sourcePicture = memory::Picture::PortraitImage;
}
void Scene7Start(Intro& in) { in.arena.state().sourcePicture = memory::Picture::PortraitImage; }

// ---- Scenes 12 and 13: dot trails under the ripple ----------------------------------------

void RippledDotsFrame(Intro& in) {
  memory::ShowState& s = in.arena.state();
  WaitRetrace(in.pc);
  effects::LissajousDotsB(in.arena);
  effects::RippleToScreen(in.arena);
  s.phaseB = static_cast<std::int16_t>(s.phaseB + 8);
  s.phaseA = static_cast<std::int16_t>(s.phaseA + 1);
}

void Scene12Start(Intro& in) {
  gfx::SetRampPaletteB(in.pc);
  in.arena.state().sourcePicture = memory::Picture::BackBuffer;
}
void Scene13Start(Intro& in) {
  gfx::SetRampPaletteC(in.pc);
  in.arena.state().sourcePicture = memory::Picture::BackBuffer;
}

// ---- Scenes 14 to 17: orbiting dots over the trefoil, then through the brightness warp -----

void ChooseOrbitBackground(Intro& in) {
  in.arena.state().sourcePicture =
      (in.player.patternRow() & 8) != 0 ? memory::Picture::None : memory::Picture::SymbolImage;
}

void OrbitFrame(Intro& in) {
  memory::ShowState& s = in.arena.state();
  WaitRetrace(in.pc);
  effects::LissajousDotsC(in.arena);
  s.phaseA = static_cast<std::int16_t>(s.phaseA + 6);
  StepOrbits(s);
  ChooseOrbitBackground(in);
}

void Scene14Start(Intro& in) {
  memory::ShowState& s = in.arena.state();
  gfx::LoadStoredPalette(in.arena, in.pc, StoredPalette2);
  for (memory::Point& anchor : s.anchors) anchor = {159, 99};
  s.sourcePicture = memory::Picture::SymbolImage;
}
void Scene15Start(Intro& in) { gfx::LoadStoredPalette(in.arena, in.pc, StoredPalette1); }

void BrightWarpFrame(Intro& in) {
  memory::ShowState& s = in.arena.state();
  effects::LissajousDotsD(in.arena);
  WaitRetrace(in.pc);
  effects::WarpToScreenB(in.arena);
  s.phaseA = static_cast<std::int16_t>(s.phaseA + 50);
  StepOrbits(s);
  ChooseOrbitBackground(in);
}

void Scene16Start(Intro& in) {
  gfx::FillSymbolBand(in.arena);
  gfx::BuildSineWords(in.arena);
  gfx::SetRampPaletteB(in.pc);
  memory::ClearScreen(in.arena);
}
void Scene17Start(Intro& in) { gfx::SetRampPaletteA(in.pc); }

// ---- Scene 18: the credit roll --------------------------------------------------------------

void Scene18Start(Intro& in) {
  memory::ShowState& s = in.arena.state();
  gfx::BuildSineBytes(in.arena);
  memory::ClearSymbolImage(in.arena);
  s.creditOffset = 0;
  gfx::DrawCreditLine(in.arena);
  for (int line = 1; line < 6; ++line) {
    s.creditOffset = static_cast<std::int16_t>(s.creditOffset + kCreditLineSpacing);
    gfx::DrawCreditLine(in.arena);
  }
  s.creditOffset = 0;
  gfx::LoadStoredPalette(in.arena, in.pc, StoredPalette5);
}

void Scene18Frame(Intro& in) {
  memory::ShowState& s = in.arena.state();
  memory::ClearBackBuffer(in.arena);
  s.phaseA = static_cast<std::int16_t>(s.phaseA + 2);
  s.phaseB = static_cast<std::int16_t>(s.phaseB + 2);
  SetPortraitRectangle(s);
  effects::BlitZoomedFrom(in.arena);
  SetStripRectangle(s);
  if (s.creditOffset <= kLastStripOffset) {
    effects::BlitZoomedStrip(in.arena, memory::Picture::SymbolImage);
  }
  effects::LissajousDotsA(in.arena);
  WaitRetrace(in.pc);
  memory::CopyBackBufferToScreen(in.arena);
}

void Scene18AfterEscTest(Intro& in) { StepCreditRoll(in.arena.state(), in.player.patternRow()); }

// ---- Scenes 19 to 21: the closing captions --------------------------------------------------

void Scene19Start(Intro& in) {
  in.arena.data.textRecordCursor = in.marks.closingCaptions;
  gfx::BuildSineWords(in.arena);
  gfx::SetRampPaletteC(in.pc);
  memory::ClearBackBuffer(in.arena);
  memory::ClearScreen(in.arena);
  for (int i = 0; i < 3; ++i) gfx::DrawCaption(in.arena);
}

void Scene20Start(Intro& in) {
  gfx::SetRampPaletteC(in.pc);
  memory::ClearBackBuffer(in.arena);
  for (int i = 0; i < 3; ++i) gfx::DrawCaption(in.arena);
}

void Scene21Start(Intro& in) {
  gfx::SetRampPaletteD(in.pc);
  memory::ClearBackBuffer(in.arena);
  gfx::DrawCaption(in.arena);
}

// clang-format off
constexpr Scene kScenes[] = {
    // ends at, or more, start actions, frame, after the ESC test
    { 2, false, Nothing,      Scene1Frame,      nullptr},  //  1 the warped logo
    { 3, false, Scene2Start,  Scene2Frame,      nullptr},  //  2 "PRESENTS:"
    { 5, true,  Scene3Start,  Scene3Frame,      nullptr},  //  3 zoom on the rippled portrait
    { 9, false, Scene4Start,  DotTrailsFrame,   nullptr},  //  4 dot trails over black
    {13, false, Scene5Start,  DotTrailsFrame,   nullptr},  //  5 dot trails, second palette
    {14, false, Scene6Start,  kScene6Frame,     nullptr},  //  6 the ripple flashing on the beat
    {15, false, Scene7Start,  kScene7Frame,     nullptr},  //  7
    {16, false, Nothing,      kScene8Frame,     nullptr},  //  8 with the trefoil on bit 4
    {17, false, Nothing,      kScene9Frame,     nullptr},  //  9
    {18, false, Nothing,      kScene10Frame,    nullptr},  // 10
    {19, false, Nothing,      kScene11Frame,    nullptr},  // 11
    {21, false, Scene12Start, RippledDotsFrame, nullptr},  // 12 dot trails under the ripple
    {23, false, Scene13Start, RippledDotsFrame, nullptr},  // 13
    {25, false, Scene14Start, OrbitFrame,       nullptr},  // 14 orbiting dots over the trefoil
    {27, false, Scene15Start, OrbitFrame,       nullptr},  // 15
    {29, false, Scene16Start, BrightWarpFrame,  nullptr},  // 16 dots through the brightness warp
    {31, false, Scene17Start, BrightWarpFrame,  nullptr},  // 17
    {35, false, Scene18Start, Scene18Frame,     Scene18AfterEscTest},  // 18 the credit roll
    {36, false, Scene19Start, Scene1Frame,      nullptr},  // 19 "VESSMARLOWE was a peaceful man,"
    {37, false, Scene20Start, Scene1Frame,      nullptr},  // 20 "but he was ordered to create"
    {38, false, Scene21Start, Scene1Frame,      nullptr},  // 21 "the HELL.."
};
// clang-format on
// The music waits as the build checks them.
constexpr bool EndsAsTheBuildChecks() {
  if (std::size(kScenes) != std::size(kSceneEnds)) return false;
  for (std::size_t n = 0; n < std::size(kScenes); ++n) {
    if (kScenes[n].endsAt != kSceneEnds[n].endsAt || kScenes[n].orMore != kSceneEnds[n].orMore) {
      return false;
    }
  }
  return true;
}
static_assert(EndsAsTheBuildChecks(), "each scene ends where show_end.h says");

bool SceneEnds(const Scene& scene, std::uint16_t songPosition) {
  const auto position = static_cast<std::int16_t>(songPosition);
  return scene.orMore ? position >= scene.endsAt : position == scene.endsAt;
}

}  // namespace

void Intro::ShowTimeline() {
  for (int n = 0; n < static_cast<int>(std::size(kScenes)); ++n) {
    const Scene& scene = kScenes[n];
    pc.Note(platform::EventKind::Scene,
            {{platform::EventField::Scene, n + 1},
             {platform::EventField::SongPosition, player.songPosition()},
             {platform::EventField::PatternRow, player.patternRow()}});
    scene.start(*this);
    do {
      scene.frame(*this);
      if (AbortKeyDown(pc)) ShutdownPath();
      if (scene.afterEscTest != nullptr) scene.afterEscTest(*this);
    } while (!SceneEnds(scene, player.songPosition()));
  }
  FadeOut();
}

void Intro::FadeOut() {
  pc.Note(platform::EventKind::Fade, {{platform::EventField::SongPosition, player.songPosition()},
                                      {platform::EventField::PatternRow, player.patternRow()}});
  memory::ShowState& s = arena.state();
  s.fadeSteps = kFadeSteps;
  do {
    for (int i = 0; i < kFadeRetraceWaits; ++i) WaitRetrace(pc);
    FadeStep(pc, s);
    if (AbortKeyDown(pc)) ShutdownPath();
    --s.fadeSteps;
  } while (s.fadeSteps != 0);
  ShutdownPath();
}

}  // namespace show

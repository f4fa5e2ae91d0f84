// The program's entry and its single exit.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "assets/assets.h"
#include "gfx/captions.h"
#include "gfx/glow.h"
#include "gfx/glyphs.h"
#include "gfx/palettes.h"
#include "gfx/tables.h"
#include "player/gf1.h"
#include "show/frame_sync.h"
#include "show/intro.h"
#include "show/program.h"
#include "show/text_pages.h"
#include "show/timeline_steps.h"

namespace show {
namespace {

static_assert(kMusicVoices == player::kActiveVoices, "the program's sound is at the player's rate");

constexpr std::uint32_t kProloguePause = 0x00780000;  // CX:DX = 0078h:0000h, 7,864,320 µs
constexpr std::uint32_t kClosingPause = 0x00320000;   // CX:DX = 0032h:0000h, 3,276,800 µs

// DOS int 21h, AX = 4C00h: the program ends with return code 0. DOS does not come back.
[[noreturn]] void ExitToDos(platform::Pc& pc) {
  pc.dos().Exit(0);
  std::abort();
}

}  // namespace

Intro::Intro(platform::Pc& machine) : pc(machine), player(machine) {
  LoadProgramImage(arena);
  arena.BindVideoMemory(pc.VideoMemory());
  const auto found = memory::FindRecordMarks(arena.data.recordStore);
  if (!found) {
    // The build checks the record store; an image without it cannot run.
    std::fputs("trefoil: the program image holds no valid text records\n", stderr);
    std::abort();
  }
  marks = *found;
}

void Intro::StartUp() {
  programSegment = pc.ProgramSegment();
  gfx::ExpandFont(arena, pc);  // first, while DOS's text mode is still on
  ClearTextScreen(pc.TextMemory());
  arena.data.textRecordCursor = marks.prologuePage;
  for (int i = 0; i < memory::kProloguePageRecords; ++i) {
    PrintTextRecord(arena.data, pc.TextMemory());
  }
  pc.bios().Wait(kProloguePause);  // a failing wait is ignored: the program goes on
  pc.bios().SetVideoMode(platform::kGraphicsMode);
  gfx::BuildSineWords(arena);
  gfx::BuildRowOffsets(arena);
  gfx::SetGreyWhitePalette(pc);
  player.StartMusic(programSegment, arena.ModuleImage().data());
  WaitRowMultiple16(pc, player);
  memory::ClearScreen(arena);
  gfx::SoftenBackBuffer(arena);
  gfx::BuildRippleTable(arena);  // over the module, which the player has taken out
}

void Intro::ShutdownPath() {
  pc.Note(platform::EventKind::Shutdown);
  pc.bios().SetVideoMode(platform::kTextMode);
  pc.bios().SetCursor(0, 23, 0);
  arena.data.textRecordCursor = marks.closingPage;
  player.StopPlaying();
  player.FreePatterns();  // after StopPlaying: the interrupt reads the patterns until then
  ClearTextScreen(pc.TextMemory());
  for (int i = 0; i < memory::kClosingPageRecords; ++i) {
    PrintTextRecord(arena.data, pc.TextMemory());
  }
  pc.bios().Wait(kClosingPause);
  ExitToDos(pc);
}

void RunIntro(platform::Pc& pc) {
  auto intro = std::make_unique<Intro>(pc);
  intro->StartUp();
  intro->ShowTimeline();  // ends through ShutdownPath, after the fade or on ESC
}

RunLength ExpectedRunLength(double refreshSeconds) {
  RunLength length;
  length.showStarts = kProloguePause / 1e6;
  length.closing = kClosingPause / 1e6;
  length.ends = length.showStarts + assets::ShowMusicSeconds() +
                kFadeSteps * kFadeRetraceWaits * refreshSeconds + length.closing;
  return length;
}

}  // namespace show

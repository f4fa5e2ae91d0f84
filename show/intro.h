// The intro's program image and its run: the memory areas with their stored contents, the
// record store's marks, the music player, and the PC it runs on.
#pragma once

#include <cstdint>

#include "memory/arena.h"
#include "memory/record_store.h"
#include "platform/pc.h"
#include "player/player.h"

namespace show {

struct Intro {
  explicit Intro(platform::Pc& pc);

  void StartUp();                    // from the prologue to the first scene
  [[noreturn]] void ShowTimeline();  // the 21 scenes, then the fade
  [[noreturn]] void FadeOut();       // 64 steps to black, then ShutdownPath
  [[noreturn]] void ShutdownPath();  // text mode, music off, closing page, end

  platform::Pc& pc;
  memory::Arena arena;
  player::Player player;
  memory::RecordMarks marks;
  std::uint16_t programSegment = 0;  // kept from entry for StartMusic
};

// Fill the areas and the data area with what the program image stores: the pictures, the
// module, the stored palettes and the record store.
void LoadProgramImage(memory::Arena& arena);

}  // namespace show

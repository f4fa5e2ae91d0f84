// The music player as the show uses it: the whole start-up (StartMusic), the stop at the end
// (StopPlaying, FreePatterns) and the two published values. The player runs only inside the
// timer interrupt, from the end of StartMusic to StopPlaying; the show reads songPosition and
// patternRow between interrupts, as whole words.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "player/gf1.h"
#include "player/player_state.h"

namespace player {

inline constexpr std::uint16_t kProgramParagraphs = 0x7A13;  // 500,016 bytes
inline constexpr char kInternalErrorMessage[] =
    "    Internal Error. Restart the computer and try again.$";
inline constexpr char kNotEnoughMemoryMessage[] = "    Not enough memory!$";

class Player {
 public:
  explicit Player(platform::Pc& pc);

  // The player's whole start-up. moduleImage is the 64 KB window of ModuleImage (65,536
  // readable bytes). Returns only on success, with the music playing; on failure prints its
  // message through DOS and ends the program with return code 0.
  void StartMusic(std::uint16_t programBlock, const std::uint8_t* moduleImage);
  void StopPlaying();
  void FreePatterns();
  std::uint16_t songPosition() const { return state_.songPosition; }
  std::uint16_t patternRow() const { return state_.patternRow; }
  PlayerState& state() { return state_; }

 private:
  void StartPlaying();
  void PlayerInterrupt();
  void Fail(const char* message);  // print, then end the program

  platform::Pc& pc_;
  PlayerState state_;
  Gf1 card_;
  platform::FarPtr handler_{};  // PlayerInterrupt's address, once installed
};

}  // namespace player

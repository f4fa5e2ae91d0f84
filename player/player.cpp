#include "player/player.h"

#include "player/module_reader.h"
#include "player/playback_clock.h"
#include "player/voice_update.h"

namespace player {
namespace {

// The 8253's channel 0, the interrupt controller and the timer's vector.
constexpr std::uint16_t kPitControlPort = 0x43;
constexpr std::uint16_t kPitCounter0Port = 0x40;
constexpr std::uint8_t kPitChannel0Mode3 = 0x36;  // channel 0, low then high byte, mode 3
constexpr std::uint16_t kStandardDivisor = 0;     // 65,536: 18.2 Hz
constexpr std::uint16_t kPicCommandPort = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint32_t kTimerVectorOffset = 0x20;  // vector 8 at 0000:0020h
constexpr std::uint32_t kTimerVectorSegment = 0x22;

}  // namespace

Player::Player(platform::Pc& pc) : pc_(pc), card_{pc, state_.gf1BasePort} {}

// DOS's program end does not return.
void Player::Fail(const char* message) {
  pc_.dos().Print(message);
  pc_.dos().Exit(0);
}

void Player::StartMusic(std::uint16_t programBlock, const std::uint8_t* moduleImage) {
  if (!pc_.dos().ResizeBlock(programBlock, kProgramParagraphs)) return Fail(kInternalErrorMessage);
  InitSynth(state_, card_);
  ResetSong(state_);
  state_.moduleImage = moduleImage;
  state_.moduleReadPos = 0;
  if (!LoadModule(state_, card_, DosMemory{pc_.dos(), pc_.Memory(0)})) {
    return Fail(kNotEnoughMemoryMessage);
  }
  StartPlaying();
}

void Player::StartPlaying() {
  pc_.DisableInterrupts();
  ResetClock(state_);
  state_.oldTimerOffset = pc_.PeekWord(kTimerVectorOffset);
  state_.oldTimerSegment = pc_.PeekWord(kTimerVectorSegment);
  if (handler_ == platform::FarPtr{}) handler_ = pc_.InstallHandler([this] { PlayerInterrupt(); });
  pc_.PokeWord(kTimerVectorOffset, handler_.offset);
  pc_.PokeWord(kTimerVectorSegment, handler_.segment);
  pc_.Out8(kPitControlPort, kPitChannel0Mode3);
  pc_.Out8(kPitCounter0Port, kPlayerDivisor & 0xFF);
  pc_.Out8(kPitCounter0Port, kPlayerDivisor >> 8);
  pc_.Out8(card_.Port(kMixControlPort), kMixOutputOn);
  pc_.EnableInterrupts();
}

void Player::StopPlaying() {
  pc_.DisableInterrupts();
  pc_.Out8(card_.Port(kMixControlPort), kMixOutputMuted);
  pc_.Out8(kPitControlPort, kPitChannel0Mode3);
  pc_.Out8(kPitCounter0Port, kStandardDivisor & 0xFF);
  pc_.Out8(kPitCounter0Port, kStandardDivisor >> 8);
  pc_.PokeWord(kTimerVectorOffset, state_.oldTimerOffset);
  pc_.PokeWord(kTimerVectorSegment, state_.oldTimerSegment);
  pc_.EnableInterrupts();
  SilenceVoices(card_);
}

void Player::FreePatterns() { player::FreePatterns(state_, pc_.dos()); }

// The handler of interrupt 8 while the music plays. Interrupts are enabled again right after
// the acknowledgement; in the emulated machine a handler runs to completion at its instant,
// so tick work and voice work never run twice at once.
void Player::PlayerInterrupt() {
  pc_.Out8(kPicCommandPort, kEndOfInterrupt);
  pc_.EnableInterrupts();
  if (PlayerInterruptSteps(state_, card_)) {
    pc_.JumpToHandler({state_.oldTimerOffset, state_.oldTimerSegment});
  }
}

}  // namespace player

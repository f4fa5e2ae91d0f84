/*
 * Busy-waits on a hardware port or on the player's published row, calling Idle between polls; the
 * key test reads its port once without waiting.
 */
#include "show/frame_sync.h"

#include "platform/pc.h"

namespace show {
namespace {
constexpr std::uint16_t kInputStatusPort = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint16_t kKeyboardDataPort = 0x60;
}  // namespace

void WaitRetrace(platform::Pc& pc) {
  while ((pc.In8(kInputStatusPort) & kVerticalRetrace) == 0) pc.Idle();
  while ((pc.In8(kInputStatusPort) & kVerticalRetrace) != 0) pc.Idle();
}

bool AbortKeyDown(platform::Pc& pc) {
  return pc.In8(kKeyboardDataPort) == platform::kScancodeEscape;
}

void WaitRowMultiple16(platform::Pc& pc, const player::Player& player) {
  while (player.patternRow() % 16 != 0) pc.Idle();
  // Read again after the first loop, so if the row has already gone from 16 to 17, the wait is for
  // 17 to change.
  const std::uint16_t seen = player.patternRow();
  while (player.patternRow() == seen) pc.Idle();
}

}  // namespace show

// The log events a run hands to its frontend, each named once here: the machine's own (a mode
// set, the program's end, a stop) and the program's notes on its progress (a scene begins, the
// fade begins, the closing path begins). Frontends write them out by these names; a kind or a
// field that is not listed here cannot be noted or looked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/time.h"

namespace platform {

enum class EventKind : std::uint8_t {
  Mode,      // the BIOS set a video mode (field Mode)
  Exit,      // the program ended through DOS (field Code)
  Stop,      // the frontend stopped the run before the program's end
  Scene,     // a scene of the show begins (Scene, SongPosition, PatternRow)
  Fade,      // the closing fade begins (SongPosition, PatternRow)
  Shutdown,  // the closing path begins: text mode, music off, closing page
};

enum class EventField : std::uint8_t {
  Mode,          // 13h or 03h
  Code,          // the program's return code
  Scene,         // 1..21
  SongPosition,  // the player's songPosition at the event
  PatternRow,    // the player's patternRow at the event
};

// The names the frontends write: "mode", "exit", "stop", "scene", "fade", "shutdown".
std::string_view EventName(EventKind kind);
// "mode", "code", "scene", "songPosition", "patternRow".
std::string_view FieldName(EventField field);

struct MachineEvent {
  Time time = 0;
  std::int64_t frame = 0;  // index of the next scanned frame
  EventKind kind = EventKind::Stop;
  std::vector<std::pair<EventField, std::int64_t>> fields;

  // The value of `field`, or nothing when the event does not carry it.
  std::optional<std::int64_t> Field(EventField field) const {
    for (const auto& [key, value] : fields) {
      if (key == field) return value;
    }
    return std::nullopt;
  }
};

}  // namespace platform

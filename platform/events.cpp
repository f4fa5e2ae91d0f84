/*
 * Turns event kinds and field names into the fixed words that frontends write, through one switch
 * for each enum.
 */
#include "platform/events.h"

namespace platform {

std::string_view EventName(EventKind kind) {
  switch (kind) {
    case EventKind::Mode: return "mode";
    case EventKind::Exit: return "exit";
    case EventKind::Stop: return "stop";
    case EventKind::Scene: return "scene";
    case EventKind::Fade: return "fade";
    case EventKind::Shutdown: return "shutdown";
  }
  // Reached only by a value outside the enum, since each listed kind returns above.
  return "?";
}

std::string_view FieldName(EventField field) {
  switch (field) {
    case EventField::Mode: return "mode";
    case EventField::Code: return "code";
    case EventField::Scene: return "scene";
    case EventField::SongPosition: return "songPosition";
    case EventField::PatternRow: return "patternRow";
  }
  return "?";
}

}  // namespace platform

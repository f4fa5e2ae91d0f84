// Keys from the window: the few the frontend takes for itself, and the rest to the keyboard
// controller's port 60h.
//
// SDL's scancodes are the USB HID usage IDs of the keyboard page (a physical key position,
// whatever the layout), so the translation to the PC's scancode set 1 is one table. Keys of the
// extended set are sent as E0h then their code; release codes have bit 7 set.
//
// A key is held for at least kMinimumHold of emulated time: the program tests port 60h once per
// frame (once per four retraces in the fade), and a synthetic key event, or a tap shorter than
// a frame, would otherwise be gone before it was looked at. A physical key is never that
// short; the capture's scripted ESC is held for the same 0.1 s.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/time.h"

namespace frontends {

struct Set1Key {
  std::uint8_t code = 0;  // 0: no key of the PC keyboard
  bool extended = false;  // sent with the E0h prefix
  friend bool operator==(const Set1Key&, const Set1Key&) = default;
};

// The set 1 key of a USB HID keyboard usage (an SDL_Scancode value).
Set1Key Set1FromUsb(int usage);

// What the frontend does with a key it takes; such a key (its release too) never reaches the
// emulated keyboard.
enum class Command : std::uint8_t {
  None,            // not the frontend's: to port 60h
  Fullscreen,      // F11, Alt+Enter
  Pause,           // Pause, Space
  Screenshot,      // F12, Print Screen
  VolumeUp,        // +
  VolumeDown,      // -
  Mute,            // M
  NextScene,       // Page Down
  PreviousScene,   // Page Up
};

// The command of a key press: `usage` is the key's place (an SDL_Scancode value), `character`
// what the layout puts on it (an SDL_Keycode: the lower-case character for printable keys), so
// +, - and M follow the layout and the others the key's place.
Command CommandOf(int usage, int character, bool alt);

inline constexpr platform::Time kMinimumHold = 100 * platform::kMillisecond;

// Presses and releases as the bytes the keyboard sends, with the minimum hold.
class KeyHold {
 public:
  explicit KeyHold(platform::Time minimumHold = kMinimumHold) : minimumHold_(minimumHold) {}

  // Each appends the bytes to send now to `send`.
  void Press(Set1Key key, platform::Time now, std::vector<std::uint8_t>& send);
  void Release(Set1Key key, platform::Time now, std::vector<std::uint8_t>& send);
  // Releases whose hold has run out by `now`.
  void Due(platform::Time now, std::vector<std::uint8_t>& send);

 private:
  struct Held {
    Set1Key key;
    platform::Time since = 0;
    platform::Time releaseAt = -1;  // a release waiting for the hold to run out
  };
  static void Append(Set1Key key, bool release, std::vector<std::uint8_t>& send);

  platform::Time minimumHold_;
  std::vector<Held> held_;
};

}  // namespace frontends

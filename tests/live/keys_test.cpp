// Window keys to port 60h: the set 1 table and the minimum hold.
#include "frontends/live/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace frontends {
namespace {

using platform::kMillisecond;
using Bytes = std::vector<std::uint8_t>;

TEST(Keys, UsbUsagesMapToSetOne) {
  struct Case {
    int usage;  // SDL_Scancode
    Set1Key key;
  };
  const Case cases[] = {
      {41, {0x01, false}},   // Escape
      {40, {0x1C, false}},   // Return
      {88, {0x1C, true}},    // keypad Enter
      {4, {0x1E, false}},    // A
      {29, {0x2C, false}},   // Z
      {39, {0x0B, false}},   // 0
      {44, {0x39, false}},   // Space
      {68, {0x57, false}},   // F11
      {82, {0x48, true}},    // Up
      {96, {0x48, false}},   // keypad 8
      {230, {0x38, true}},   // right Alt
      {226, {0x38, false}},  // left Alt
      {0, {}},               // unknown
      {104, {}},             // F13: no such key on a PC keyboard
  };
  for (const Case& c : cases) EXPECT_EQ(Set1FromUsb(c.usage), c.key) << c.usage;
}

TEST(Keys, TheFrontendTakesItsOwnKeysByPlaceOrByTheLayoutsCharacter) {
  struct Case {
    int usage;      // SDL_Scancode
    int character;  // SDL_Keycode
    bool alt;
    Command want;
  };
  const Case cases[] = {
      {68, 0x4000'0044, false, Command::Fullscreen},    // F11
      {40, '\r', true, Command::Fullscreen},            // Alt+Enter
      {88, 0x4000'0058, true, Command::Fullscreen},     // Alt+keypad Enter
      {40, '\r', false, Command::None},                 // Enter alone goes to the PC
      {44, ' ', false, Command::Pause},                 // Space
      {72, 0x4000'0048, false, Command::Pause},         // Pause
      {69, 0x4000'0045, false, Command::Screenshot},    // F12
      {70, 0x4000'0046, false, Command::Screenshot},    // Print Screen
      {78, 0x4000'004E, false, Command::NextScene},     // Page Down
      {75, 0x4000'004B, false, Command::PreviousScene}, // Page Up
      {87, 0x4000'0057, false, Command::VolumeUp},      // keypad +
      {86, 0x4000'0056, false, Command::VolumeDown},    // keypad -
      {46, '=', false, Command::VolumeUp},              // US: + is shifted =
      {48, '+', false, Command::VolumeUp},              // German: + on the key right of U
      {45, '-', false, Command::VolumeDown},            // US -
      {56, '-', false, Command::VolumeDown},            // German: - where US has /
      {16, 'm', false, Command::Mute},                  // M on QWERTY
      {51, 'm', false, Command::Mute},                  // M on AZERTY, where QWERTY has ;
      {16, ',', false, Command::None},                  // AZERTY's key in QWERTY's M place
      {41, 0x1B, false, Command::None},                 // ESC goes to the PC
      {4, 'a', false, Command::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandOf(c.usage, c.character, c.alt), c.want) << c.usage << " " << c.character;
  }
}

TEST(Keys, ATapIsHeldForTheMinimumHold) {
  KeyHold hold;
  Bytes send;
  const Set1Key escape{0x01, false};
  hold.Press(escape, 1'000 * kMillisecond, send);
  hold.Release(escape, 1'001 * kMillisecond, send);
  EXPECT_EQ(send, Bytes{0x01});  // the release waits ...
  hold.Due(1'099 * kMillisecond, send);
  EXPECT_EQ(send, Bytes{0x01});
  hold.Due(1'100 * kMillisecond, send);  // ... until 0.1 s after the press
  EXPECT_EQ(send, (Bytes{0x01, 0x81}));
}

TEST(Keys, HeldKeysAndRepressesAreSentAsThePhysicalKeyWouldBe) {
  struct Step {
    bool press;
    platform::Time at;
  };
  struct Case {
    Set1Key key;
    std::vector<Step> steps;
    platform::Time dueAt;
    Bytes want;
  };
  const Case cases[] = {
      // Held longer than the minimum: released at once; extended keys carry their prefix.
      {{0x48, true},
       {{true, 0}, {false, 300 * kMillisecond}},
       300 * kMillisecond,
       {0xE0, 0x48, 0xE0, 0xC8}},
      // Pressed again before the delayed release went out: it simply stays down.
      {{0x01, false},
       {{true, 0}, {false, 10 * kMillisecond}, {true, 50 * kMillisecond}},
       500 * kMillisecond,
       {0x01}},
  };
  for (const Case& c : cases) {
    KeyHold hold;
    Bytes send;
    for (const Step& step : c.steps) {
      step.press ? hold.Press(c.key, step.at, send) : hold.Release(c.key, step.at, send);
    }
    hold.Due(c.dueAt, send);
    EXPECT_EQ(send, c.want) << int{c.key.code};
  }
}

}  // namespace
}  // namespace frontends

// What the browser page gives the web frontend: its audio clock, the way into its sound output,
// its event loop, and a place for the machine's notes. In the browser these are the page's
// script (page_bridge.js); the tests stand in a page of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/audio.h"
#include "platform/frontend.h"
#include "platform/time.h"

namespace frontends::web {

class Page {
 public:
  virtual ~Page() = default;

  // The emulated time whose sound is being heard now: 0 until the sound starts, standing
  // still while the page is paused, never going back.
  virtual platform::Time Heard() = 0;
  // The next frames of the sound stream, interleaved stereo at the rate the page asked for.
  virtual void Sound(std::span<const std::int16_t> samples) = 0;
  // Gives the page's event loop a turn of about `wait` (its timers, input and drawing run
  // meanwhile) and returns.
  virtual void Sleep(platform::Time wait) = 0;
  // The machine's log events (mode changes, the program's end), as they happen.
  virtual void Note(const platform::MachineEvent& event) = 0;
  // Text the program printed through DOS.
  virtual void Console(std::string_view text) = 0;
  // The card's sound as the machine hands it out, before resampling: for the page's sound
  // check. Pages that do not record it ignore it.
  virtual void CardSound(const platform::AudioBlock&) {}
};

}  // namespace frontends::web

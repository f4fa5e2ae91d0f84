// The browser page's frontend: scanned frames held until their sound is heard, the card's
// sound at the page's audio rate (unchanged where the page runs at the card's own rate,
// resampled otherwise) handed over a frame's worth at a time, the page's keys to port 60h. The
// page's audio clock is the master clock, as the window's audio device is.
//
// The machine runs on the page's own thread and gives the page turns: Frame() holds the frame
// and returns once the machine is no more than the lead ahead of the heard time, sleeping
// (a turn of the page's event loop) until then. The page draws from its own refresh callback
// with Present(), which takes the newest frame whose sound is heard by the time the picture
// goes up; the display's refresh decides only which frames are seen, never the pace.
//
// Before the page's sound starts (a browser starts sound only after a click or a key), the
// machine runs the lead ahead of time 0 and waits there with its first frames and sound held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/live/keys.h"
#include "frontends/live/pacing.h"
#include "frontends/live/picture.h"
#include "frontends/live/sound_stream.h"
#include "frontends/web/page.h"
#include "platform/frontend.h"
#include "platform/machine.h"

namespace frontends::web {

// How the pictures kept time with their sound, for the page's status and its tests.
struct PictureStats {
  std::int64_t presented = 0;                // pictures handed to the page
  std::int64_t skipped = 0;                  // frames whose time passed before the page drew again
  double offsetMeanMs = 0, offsetMaxMs = 0;  // heard time at the picture's going up, less its own
  std::int64_t late = 0;                     // pictures up more than one refresh after their sound
  std::int64_t held = 0;                     // frames waiting for their sound
};

class WebFrontend final : public platform::Frontend {
 public:
  // `lead`: how far the machine may run ahead of the heard time before the sound starts.
  WebFrontend(platform::Machine& machine, Page& page, platform::Time lead);

  void Frame(const platform::ScannedFrame& frame) override;
  void Audio(const platform::AudioBlock& block) override;
  void Event(const platform::MachineEvent& event) override;
  void Console(std::string_view text) override;

  // The page's sound runs at `rate` frames a second from now on, and the machine may run
  // `lead` ahead of it: the sound held so far is resampled and handed over at the next turn.
  void StartSound(int rate, platform::Time lead);
  // A key of the page, as its USB HID usage, went down or up. Ignored once the program ended.
  void Key(int usage, bool down);
  // Ends the run at the machine's next wait, even one for the sound (a paused page).
  void Stop();
  // After the program's end at `end`: the sound up to `end` (silence after the card's last
  // block) is handed over, so the last frames get their time.
  void Finish(platform::Time end);

  // The newest frame whose sound is heard at `heard`, converted for the page. False when the
  // picture the page shows is still the right one.
  bool Present(platform::Time heard);
  // The converted picture: width × height pixels of red, green, blue, alpha bytes.
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  // The index of the frame last handed to the page; -1 before the first.
  std::int64_t presentedIndex() const { return presentedIndex_; }
  PictureStats Stats() const;

 private:
  void Resample(const platform::AudioBlock& block);
  void FlushSound();
  void SendDueKeys();
  void SendKeys(const std::vector<std::uint8_t>& bytes);
  void TakeDue(platform::Time heard);

  platform::Machine& machine_;
  Page& page_;
  platform::Time lead_;
  FramePacer pacer_;
  const HeldFrame* due_ = nullptr;  // the newest frame whose time has come
  std::int64_t presentedIndex_ = -1;
  FramePixels pixels_;
  std::vector<std::uint8_t> rgba_;
  OffsetStats offsets_;

  // Before the sound starts the card's blocks are kept as they came.
  struct HeldBlock {
    std::vector<std::int16_t> samples;
    double frameRate = 0;
    platform::Time start = 0;
  };
  std::vector<HeldBlock> heldSound_;
  std::unique_ptr<SoundResampler> resampler_;
  std::vector<std::int16_t> pending_;  // resampled frames not yet handed to the page
  platform::Time soundEnd_ = 0;        // emulated time after the card's last block
  double soundRate_ = 0;               // the card's rate in its last block

  KeyHold keys_;
  bool ended_ = false;
  bool stopping_ = false;
};

}  // namespace frontends::web

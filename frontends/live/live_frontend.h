// The live frontend: scanned frames to the window, the sound to the audio device, the window's
// keys to port 60h, all paced by one master clock (the audio device, or the wall clock when the
// run is silent).
//
// The machine calls in from inside its run. Frame() holds the frame, puts up every held frame
// whose sound is now heard, handles the window's events, and blocks while the machine is more
// than the lead ahead of the heard time. Nothing thrown here reaches the program: a failure
// stops the machine.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"
#include "frontends/live/audio_output.h"
#include "frontends/live/keys.h"
#include "frontends/live/pacing.h"
#include "frontends/live/picture.h"
#include "frontends/live/screen.h"
#include "frontends/live/sound_stream.h"

namespace tools {

struct LiveSummary {
  double emulatedSeconds = 0, wallSeconds = 0;
  std::int64_t shown = 0, dropped = 0;
  std::uint64_t underruns = 0;
  double offsetMeanMs = 0, offsetMaxMs = 0;
  std::int64_t late = 0;  // frames up more than one refresh after their sound
  bool silent = false;
};

class LiveFrontend final : public platform::Frontend {
 public:
  // `audio` may be null: the run is silent and follows the wall clock. `interrupted` is set by
  // the signal handler.
  LiveFrontend(platform::Machine& machine, Screen& screen, AudioOutput* audio,
               const volatile std::sig_atomic_t& interrupted);

  void Frame(const platform::ScannedFrame& frame) override;
  void Event(const platform::MachineEvent& event) override;
  void Console(std::string_view text) override;
  void Audio(const platform::AudioBlock& block) override;

  // After the program's end: put up the last frames as their sound is heard, up to `end`.
  void Drain(platform::Time end);
  // The window was closed or the program interrupted.
  bool closed() const { return closed_; }
  LiveSummary Summary() const;
  // Log key events and the time they reach port 60h.
  void SetVerbose(bool verbose) { verbose_ = verbose; }

 private:
  void Pace(platform::Time machineTime);
  void PollEvents();
  void HandleKey(int usage, bool down, bool alt, bool repeat);
  void SendKeys(const std::vector<std::uint8_t>& bytes);
  void PresentDue(platform::Time heard);
  void SleepFor(platform::Time emulated);
  void CheckAudioDevice();
  bool Stopping();

  platform::Machine& machine_;
  Screen& screen_;
  AudioOutput* audio_;
  const volatile std::sig_atomic_t& interrupted_;
  std::unique_ptr<WallClock> wallClock_;
  MasterClock* clock_ = nullptr;
  platform::Time lead_ = kSilentLead;
  std::unique_ptr<SoundResampler> resampler_;
  std::vector<std::int16_t> resampled_;
  FramePacer pacer_;
  FramePixels pixels_;
  KeyHold keys_;
  std::vector<int> swallowed_;  // keys the frontend took for itself (their release too)
  OffsetStats offsets_;
  bool closed_ = false;
  bool verbose_ = false;
  std::int64_t startWall_ = 0;
};

}  // namespace tools

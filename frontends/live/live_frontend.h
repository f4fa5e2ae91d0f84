// The live frontend: scanned frames to the window, the sound to the audio device, the window's
// keys to port 60h, all paced by one master clock (the audio device, or the wall clock when the
// run is silent); and the keys the frontend keeps for itself (pause, screenshots, volume,
// going to a scene, fullscreen).
//
// The machine calls in from inside its run. Frame() holds the frame, puts up every held frame
// whose sound is now heard, handles the window's events, and blocks while the machine is more
// than the lead ahead of the heard time (or while paused). Nothing thrown here reaches the
// program: a failure stops the machine.
//
// Going to a scene: the run is deterministic and emulates the whole show in about a second,
// so a run that goes to scene N runs the machine from power-on with no output at all until the
// program notes scene N's start; the scene's first frame and its sound are the first things
// put out, and the clock starts at that frame's time. Page Down and Page Up stop the present
// run and ask for such a run (TakeJump); the picture on the screen stays up meanwhile.
#pragma once

#include <csignal>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"
#include "frontends/live/audio_output.h"
#include "frontends/live/keys.h"
#include "frontends/live/pacing.h"
#include "frontends/live/picture.h"
#include "frontends/live/sinc_resampler.h"
#include "frontends/live/screen.h"

namespace frontends {

inline constexpr int kLastScene = 21;

struct LiveSummary {
  double emulatedSeconds = 0, wallSeconds = 0;
  std::int64_t shown = 0, dropped = 0;
  std::uint64_t underruns = 0;
  double offsetMeanMs = 0, offsetMaxMs = 0;
  std::int64_t late = 0;  // frames up more than one refresh after their sound
  double emulationMaxMs = 0, frontendMaxMs = 0;  // the longest work between two retraces
  bool silent = false;
};

class LiveFrontend final : public platform::Frontend {
 public:
  // `audio` may be null: the run is silent and follows the wall clock. `interrupted` is set by
  // the signal handler. `pictureDir`: where screenshots go.
  LiveFrontend(Screen& screen, AudioOutput* audio, const volatile std::sig_atomic_t& interrupted,
               std::string pictureDir);

  // A new run of `machine` from power-on. With `scene` from 1 to 21 nothing is put out before
  // that scene starts; 0 plays from power-on.
  void BeginRun(platform::Machine& machine, int scene);

  void Frame(const platform::ScannedFrame& frame) override;
  void Event(const platform::MachineEvent& event) override;
  void Console(std::string_view text) override;
  void Audio(const platform::AudioBlock& block) override;

  // After the program's end: put up the last frames as their sound is heard, up to `end`.
  void Drain(platform::Time end);
  // The window was closed or the program interrupted.
  bool closed() const { return closed_; }
  // The scene the user asked to go to (0: power-on), once; the run has been stopped for it.
  std::optional<int> TakeJump();
  // 0 to 100 % of the line output's level; muted plays silence on the same clock.
  void SetVolume(int percent, bool muted);
  LiveSummary Summary() const;
  // Log events, key events and the time they reach port 60h.
  void SetVerbose(bool verbose) { verbose_ = verbose; }

 private:
  struct Block {  // sound kept while going to a scene, for the filter's history
    double rate = 0;
    platform::Time start = 0;
    std::vector<std::int16_t> samples;
  };

  void Pace(platform::Time machineTime);
  void PollEvents();
  void HandleKey(int usage, int character, bool down, bool alt, bool repeat);
  void Perform(Command command);
  void GoToScene(int scene);
  void Arrive(const platform::MachineEvent& event);
  void KeepForHistory(const platform::AudioBlock& block);
  void PushSound(const platform::AudioBlock& block);
  void SendKeys(const std::vector<std::uint8_t>& bytes);
  void PresentDue(platform::Time heard);
  void SleepFor(platform::Time emulated);
  void CheckAudioDevice();
  void SaveScreenshot();
  void ShowNote(const std::string& text);
  void UpdateNote();
  void ApplyVolume();
  bool Stopping();

  platform::Machine* machine_ = nullptr;
  Screen& screen_;
  AudioOutput* audio_;
  const volatile std::sig_atomic_t& interrupted_;
  std::string pictureDir_;
  std::unique_ptr<WallClock> wallClock_;
  MasterClock* clock_ = nullptr;
  platform::Time baseLead_ = kSilentLead;  // the lead the clock itself needs
  platform::Time lead_ = kSilentLead;      // and with the time presents take
  PresentCost presentCost_;
  platform::Time origin_ = 0;  // emulated time of the run's first sound and picture
  platform::Time reached_ = 0;  // the machine's time at the last call, while live
  platform::Time played_ = 0;   // emulated time played by the runs before this one
  std::unique_ptr<SincResampler> resampler_;
  std::vector<std::int16_t> resampled_;
  std::deque<Block> history_;
  FramePacer pacer_;
  FramePixels pixels_;
  KeyHold keys_;
  std::vector<int> swallowed_;  // keys the frontend took for itself (their release too)
  OffsetStats offsets_;
  WorkStats work_;
  int scene_ = 0;         // the scene the program is in (0: before the first)
  int seekScene_ = 0;     // the scene this run is going to; 0: the run is live
  std::optional<int> jump_;
  std::int64_t seekStartWall_ = 0;
  bool shownInRun_ = false;  // a frame of this run has gone up
  bool paused_ = false;
  int volume_ = 100;
  bool muted_ = false;
  std::string note_;      // the note on the screen, "" for none
  std::int64_t noteUntil_ = 0;
  bool closed_ = false;
  bool verbose_ = false;
  std::int64_t startWall_ = 0;
};

}  // namespace frontends

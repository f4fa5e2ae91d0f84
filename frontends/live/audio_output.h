// An audio device through SDL, fed from a SoundQueue, and the master clock of a run with
// sound. The device stays open over the whole program; each run of the machine restarts its
// queue and clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/time.h"
#include "frontends/live/pacing.h"
#include "frontends/live/sound_queue.h"

namespace frontends {

class AudioOutput final : public MasterClock {
 public:
  AudioOutput() = default;
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device called `name` ("" for the default) for 16-bit stereo at about 48 kHz with
  // buffers of about 1,024 frames (the device may choose others). False with SDL's reason when
  // it cannot.
  bool Open(const std::string& name, std::string& reason);
  void Close();
  // The names of the output devices of SDL's audio driver; false with the reason when the
  // driver cannot start.
  static bool DeviceNames(std::vector<std::string>& names, std::string& reason);

  void Restart(platform::Time origin) override;
  void Start() override;
  bool started() const override { return started_; }
  void SetPaused(bool paused) override;
  platform::Time Heard() override;
  // The device took nothing for half a second although it is running: it is gone.
  bool Stalled() const;

  SoundQueue& queue() { return *queue_; }
  int rate() const { return rate_; }
  int bufferFrames() const { return bufferFrames_; }
  int latencyFrames() const { return latencyFrames_; }
  const std::string& driver() const { return driver_; }

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  std::unique_ptr<SoundQueue> queue_;
  int rate_ = 0, bufferFrames_ = 0, latencyFrames_ = 0;
  std::string driver_;
  bool started_ = false;
  bool deviceRunning_ = false;  // SDL calls back (it starts paused)
  std::int64_t startWall_ = 0;
};

}  // namespace frontends

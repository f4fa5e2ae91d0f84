// The default audio device through SDL, fed from a SoundQueue, and the master clock of a run
// with sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/time.h"
#include "frontends/live/pacing.h"
#include "frontends/live/sound_stream.h"

namespace tools {

class AudioOutput final : public MasterClock {
 public:
  AudioOutput() = default;
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default device for 16-bit stereo at about 48 kHz with buffers of about 1,024
  // frames (the device may choose others). False with SDL's reason when there is none.
  bool Open(std::string& reason);
  void Close();

  void Start() override;
  bool started() const override { return started_; }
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
  std::int64_t startWall_ = 0;
};

}  // namespace tools

/*
 * Plays queued sound through an SDL device and tells how much of it has been heard. Opening
 * settles the rate, buffer size and latency and builds the queue from them, so the playing methods
 * need a successful open first. SDL then pulls from the queue through the callback, while the
 * program restarts, starts and holds it. The device is unpaused at the first start; later pauses
 * only make the queue hold.
 */
#include "frontends/live/audio_output.h"

#include <SDL.h>

#include <algorithm>

namespace frontends {
namespace {

constexpr int kWantedRate = 48'000;
constexpr int kWantedBuffer = 1'024;
constexpr std::int64_t kStallNs = 500 * platform::kMillisecond;

}  // namespace

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(const std::string& name, std::string& reason) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kWantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kWantedBuffer;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate and the buffer size may differ from the request. SDL converts the rest, so the
  // callback can count on 16-bit stereo.
  device_ = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq;
  bufferFrames_ = have.samples;
  driver_ = SDL_GetCurrentAudioDriver();
  // The disk and dummy drivers consume a buffer the moment it is handed over; a real device
  // plays one buffer while SDL hands it the next.
  const bool immediate = driver_ == "disk" || driver_ == "dummy";
  // With 1,024 frames at 48 kHz a real device gives 2,048 frames, about 43 ms.
  latencyFrames_ = bufferFrames_ * (immediate ? 1 : 2);
  queue_ = std::make_unique<SoundQueue>(static_cast<std::size_t>(rate_) * 2, rate_, latencyFrames_);
  return true;
}

void AudioOutput::Close() {
  // device_ is 0 before a successful open and after closing, so the destructor can follow an
  // explicit Close without releasing the subsystem twice.
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::DeviceNames(std::vector<std::string>& names, std::string& reason) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

void AudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto& output = *static_cast<AudioOutput*>(self);
  // Bytes become stereo frames: 4,096 bytes are 1,024 frames.
  output.queue_->Pull(reinterpret_cast<std::int16_t*>(stream),
                      static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t)), WallNow());
}

// The device goes on calling back (the queue gives it silence meanwhile), so a jump to another
// moment of the show starts without reopening it.
void AudioOutput::Restart(platform::Time origin) {
  // The lock keeps the callback from pulling while the queue is being reset.
  SDL_LockAudioDevice(device_);
  queue_->Restart(origin);
  SDL_UnlockAudioDevice(device_);
  started_ = false;
}

void AudioOutput::Start() {
  started_ = true;
  startWall_ = WallNow();
  queue_->SetHolding(false, startWall_);
  if (!deviceRunning_) SDL_PauseAudioDevice(device_, 0);
  deviceRunning_ = true;
}

void AudioOutput::SetPaused(bool paused) { queue_->SetHolding(paused, WallNow()); }

platform::Time AudioOutput::Heard() { return queue_->Heard(WallNow()); }

bool AudioOutput::Stalled() const {
  if (!deviceRunning_) return false;
  const std::int64_t last = queue_->LastPullWall();
  // Counting from the later of the two gives a newly started run the full limit, even when the
  // last pull lies further back.
  return WallNow() - std::max(last, startWall_) > kStallNs;
}

}  // namespace frontends

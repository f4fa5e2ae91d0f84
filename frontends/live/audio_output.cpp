#include "frontends/live/audio_output.h"

#include <SDL.h>

namespace tools {
namespace {

constexpr int kWantedRate = 48'000;
constexpr int kWantedBuffer = 1'024;
constexpr std::int64_t kStallNs = 500 * platform::kMillisecond;

}  // namespace

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(std::string& reason) {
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
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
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
  latencyFrames_ = bufferFrames_ * (immediate ? 1 : 2);
  queue_ = std::make_unique<SoundQueue>(static_cast<std::size_t>(rate_) * 2, rate_, latencyFrames_);
  return true;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto& output = *static_cast<AudioOutput*>(self);
  output.queue_->Pull(reinterpret_cast<std::int16_t*>(stream),
                      static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t)), WallNow());
}

void AudioOutput::Start() {
  started_ = true;
  startWall_ = WallNow();
  SDL_PauseAudioDevice(device_, 0);
}

platform::Time AudioOutput::Heard() { return queue_->Heard(WallNow()); }

bool AudioOutput::Stalled() const {
  if (!started_) return false;
  const std::int64_t last = queue_->LastPullWall();
  return WallNow() - (last < 0 ? startWall_ : last) > kStallNs;
}

}  // namespace tools

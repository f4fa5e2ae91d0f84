#include "frontends/live/live_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace tools {
namespace {

constexpr platform::Time kShortestSleep = 200 * platform::kMicrosecond;
constexpr platform::Time kLongestSleep = 4 * platform::kMillisecond;

}  // namespace

LiveFrontend::LiveFrontend(platform::Machine& machine, Screen& screen, AudioOutput* audio,
                           const volatile std::sig_atomic_t& interrupted)
    : machine_(machine), screen_(screen), audio_(audio), interrupted_(interrupted) {
  startWall_ = WallNow();
  if (audio_ != nullptr) {
    clock_ = audio_;
    lead_ = LeadFor(audio_->latencyFrames(), audio_->bufferFrames(), audio_->rate());
    resampler_ = std::make_unique<SoundResampler>(audio_->rate());
  } else {
    wallClock_ = std::make_unique<WallClock>();
    clock_ = wallClock_.get();
  }
}

bool LiveFrontend::Stopping() {
  if (interrupted_ != 0) closed_ = true;
  if (closed_) machine_.RequestStop();
  return closed_;
}

void LiveFrontend::Frame(const platform::ScannedFrame& frame) {
  try {
    pacer_.Hold(frame);
    Pace(frame.time);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trefoil: %s\n", error.what());
    closed_ = true;
    machine_.RequestStop();
  }
}

void LiveFrontend::Audio(const platform::AudioBlock& block) {
  if (audio_ == nullptr || clock_ != audio_) return;
  try {
    resampled_.clear();
    resampler_->Add(block, resampled_);
    audio_->queue().Push(resampled_.data(), resampled_.size() / 2);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trefoil: %s\n", error.what());
    closed_ = true;
    machine_.RequestStop();
  }
}

void LiveFrontend::Event(const platform::MachineEvent& event) {
  if (!verbose_) return;
  const std::string_view name = platform::EventName(event.kind);
  std::fprintf(stderr, "trefoil: %.*s at %.6f s\n", static_cast<int>(name.size()), name.data(),
               platform::ToSeconds(event.time));
}

void LiveFrontend::Console(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Blocks while the machine, at `machineTime`, is more than the lead ahead of the heard time,
// putting up frames as their time comes. The clock starts once the lead is queued.
void LiveFrontend::Pace(platform::Time machineTime) {
  if (!clock_->started()) {
    PollEvents();
    if (Stopping() || machineTime < lead_) return;
    clock_->Start();
  }
  for (;;) {
    PollEvents();
    if (Stopping()) return;
    CheckAudioDevice();
    std::vector<std::uint8_t> send;
    keys_.Due(machine_.Now(), send);
    SendKeys(send);
    const platform::Time heard = clock_->Heard();
    PresentDue(heard);
    if (machineTime - heard <= lead_) return;
    platform::Time wait = machineTime - lead_ - heard;
    if (const auto next = pacer_.NextShowAt()) wait = std::min(wait, *next - heard);
    SleepFor(wait);
  }
}

void LiveFrontend::Drain(platform::Time end) {
  if (audio_ != nullptr) audio_->queue().SetDraining();
  if (!clock_->started()) clock_->Start();
  while (!Stopping()) {
    PollEvents();
    CheckAudioDevice();
    const platform::Time heard = clock_->Heard();
    PresentDue(heard);
    if (heard >= end) return;
    platform::Time wait = end - heard;
    if (const auto next = pacer_.NextShowAt()) wait = std::min(wait, *next - heard);
    SleepFor(wait);
  }
}

void LiveFrontend::SleepFor(platform::Time emulated) {
  const platform::Time ns = std::clamp(emulated, kShortestSleep, kLongestSleep);
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

void LiveFrontend::PresentDue(platform::Time heard) {
  const HeldFrame* frame = pacer_.TakeDue(heard);
  if (frame == nullptr) return;
  if (pixels_.Convert(frame->View())) screen_.Show(pixels_);
  offsets_.Add(clock_->Heard() - frame->showAt);
}

// A device that stops taking sound would stop the clock and the show with it: go on silent,
// on the wall clock, from where the sound stopped.
void LiveFrontend::CheckAudioDevice() {
  if (audio_ == nullptr || clock_ != audio_ || !audio_->Stalled()) return;
  std::fprintf(stderr, "trefoil: the audio device stopped taking sound; going on silent\n");
  wallClock_ = std::make_unique<WallClock>(audio_->Heard());
  wallClock_->Start();
  clock_ = wallClock_.get();
  lead_ = kSilentLead;
}

void LiveFrontend::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          screen_.Redraw();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN,
                  (event.key.keysym.mod & KMOD_ALT) != 0, event.key.repeat != 0);
        break;
      default: break;
    }
  }
}

// F11 and Alt+Enter toggle fullscreen and stay with the frontend; every other key goes to
// port 60h. Auto-repeat is not passed on (the keyboard's typematic is not emulated).
void LiveFrontend::HandleKey(int usage, bool down, bool alt, bool repeat) {
  if (repeat) return;
  const bool toggle = usage == SDL_SCANCODE_F11 ||
                      (alt && (usage == SDL_SCANCODE_RETURN || usage == SDL_SCANCODE_KP_ENTER));
  if (down && toggle) {
    screen_.ToggleFullscreen();
    swallowed_.push_back(usage);
    return;
  }
  if (!down) {
    const auto taken = std::find(swallowed_.begin(), swallowed_.end(), usage);
    if (taken != swallowed_.end()) {
      swallowed_.erase(taken);
      return;
    }
  }
  std::vector<std::uint8_t> send;
  if (down) {
    keys_.Press(Set1FromUsb(usage), machine_.Now(), send);
  } else {
    keys_.Release(Set1FromUsb(usage), machine_.Now(), send);
  }
  SendKeys(send);
}

void LiveFrontend::SendKeys(const std::vector<std::uint8_t>& bytes) {
  for (const std::uint8_t byte : bytes) {
    machine_.KeyEvent(byte);
    if (verbose_) {
      std::fprintf(stderr, "trefoil: key %02X at %.9f s\n", byte,
                   platform::ToSeconds(machine_.Now()));
    }
  }
}

LiveSummary LiveFrontend::Summary() const {
  LiveSummary summary;
  summary.emulatedSeconds = platform::ToSeconds(machine_.Now());
  summary.wallSeconds = static_cast<double>(WallNow() - startWall_) / platform::kSecond;
  summary.shown = pacer_.shown();
  summary.dropped = pacer_.dropped();
  summary.underruns = audio_ != nullptr ? audio_->queue().underruns() : 0;
  summary.offsetMeanMs = offsets_.MeanMs();
  summary.offsetMaxMs = offsets_.MaxMs();
  summary.late = offsets_.late();
  summary.silent = audio_ == nullptr || clock_ != audio_;
  return summary;
}

}  // namespace tools

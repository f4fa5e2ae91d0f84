/*
 * Keeps the machine in step with the sound the page is playing and passes pictures, sound and keys
 * between them. Frame holds each picture, then sleeps in the page until the machine is no more
 * than lead_ ahead of what is heard. Sound waits in heldSound_ until StartSound gives a rate, then
 * goes through the resampler into pending_ and on to the page. Present converts the picture that
 * is due, and Finish trims or pads the sound to the run's end.
 */
#include "frontends/web/web_frontend.h"

#include <algorithm>
#include <cmath>

namespace frontends::web {

WebFrontend::WebFrontend(platform::Machine& machine, Page& page, platform::Time lead)
    : machine_(machine), page_(page), lead_(lead) {}

void WebFrontend::Frame(const platform::ScannedFrame& frame) {
  pacer_.Hold(frame);
  // The clock, lead_ and stopping_ are looked at afresh after each sleep, as page calls may change
  // them meanwhile. A frame at 300 ms with 150 ms heard and a lead of 100 ms asks for a sleep of
  // 50 ms.
  for (;;) {
    SendDueKeys();
    const platform::Time heard = page_.Heard();
    TakeDue(heard);  // keeps the held frames few while the page draws nothing (a hidden tab)
    FlushSound();
    const platform::Time ahead = frame.time - heard;
    if (ahead <= lead_ || stopping_) return;
    page_.Sleep(ahead - lead_);
  }
}

void WebFrontend::Audio(const platform::AudioBlock& block) {
  if (block.frames == 0 || block.frameRate <= 0) return;
  page_.CardSound(block);
  soundRate_ = block.frameRate;
  // Finish appends its silence from here: 441 frames at 44,100 Hz from 20 ms end at 30 ms.
  soundEnd_ = block.start +
              static_cast<platform::Time>(
                  std::llround(static_cast<double>(block.frames) * platform::kSecond / soundRate_));
  if (resampler_ != nullptr) {
    resampler_->Add(block, pending_);
    return;
  }
  heldSound_.push_back(
      {{block.samples, block.samples + 2 * block.frames}, block.frameRate, block.start});
}

void WebFrontend::Event(const platform::MachineEvent& event) { page_.Note(event); }

void WebFrontend::Console(std::string_view text) { page_.Console(text); }

void WebFrontend::StartSound(int rate, platform::Time lead) {
  if (resampler_ != nullptr) return;
  lead_ = lead;
  resampler_ = std::make_unique<SoundResampler>(rate);
  // Replayed in order of arrival with their own rates and start times, so the stream still counts
  // from emulated time 0. The result stays in pending_ until the next flush.
  for (const HeldBlock& held : heldSound_) {
    platform::AudioBlock block;
    block.samples = held.samples.data();
    block.frames = held.samples.size() / 2;
    block.frameRate = held.frameRate;
    block.start = held.start;
    resampler_->Add(block, pending_);
  }
  heldSound_.clear();
}

void WebFrontend::Stop() {
  // Ends the wait in Frame, which would otherwise last until the clock caught up.
  stopping_ = true;
  machine_.RequestStop();
}

void WebFrontend::Finish(platform::Time end) {
  ended_ = true;
  if (resampler_ == nullptr) return;
  if (soundRate_ > 0) {
    // Silence after the last block, a few frames past the end, so the resampler lets go of the
    // frames it holds back for interpolation.
    const auto frames = static_cast<std::size_t>(
        std::ceil(platform::ToSeconds(std::max<platform::Time>(end - soundEnd_, 0)) * soundRate_) +
        4);
    const std::vector<std::int16_t> silence(2 * frames, 0);
    // Using the last block's rate continues the present run; a different rate would begin a new
    // one.
    resampler_->Add({silence.data(), frames, soundRate_, soundEnd_}, pending_);
  }
  // The stream ends with the run: its last frame is the sound of the end.
  const auto total =
      static_cast<std::uint64_t>(std::ceil(platform::ToSeconds(end) * resampler_->outputRate()));
  // With no sound at all, produced is 0 and the whole length becomes silence. Surplus frames can
  // be cut only from pending_, as those already sent are gone.
  const std::uint64_t produced = resampler_->produced();
  if (produced < total) {
    pending_.resize(pending_.size() + 2 * (total - produced), 0);
  } else {
    const auto over = std::min<std::uint64_t>(produced - total, pending_.size() / 2);
    pending_.resize(pending_.size() - 2 * static_cast<std::size_t>(over));
  }
  FlushSound();
}

void WebFrontend::FlushSound() {
  if (pending_.empty()) return;
  page_.Sound(pending_);
  pending_.clear();
}

// ---- Keys -----------------------------------------------------------------------------------

void WebFrontend::Key(int usage, bool down) {
  // Once the run has ended, no more key bytes go to the machine.
  if (ended_) return;
  std::vector<std::uint8_t> send;
  if (down) {
    keys_.Press(Set1FromUsb(usage), machine_.Now(), send);
  } else {
    keys_.Release(Set1FromUsb(usage), machine_.Now(), send);
  }
  SendKeys(send);
}

void WebFrontend::SendDueKeys() {
  std::vector<std::uint8_t> send;
  keys_.Due(machine_.Now(), send);
  SendKeys(send);
}

void WebFrontend::SendKeys(const std::vector<std::uint8_t>& bytes) {
  for (const std::uint8_t byte : bytes) machine_.KeyEvent(byte);
}

// ---- Pictures -------------------------------------------------------------------------------

void WebFrontend::TakeDue(platform::Time heard) {
  // When nothing new is due, due_ stays, so a picture taken during Frame is still there for
  // Present.
  if (const HeldFrame* frame = pacer_.TakeDue(heard)) due_ = frame;
}

bool WebFrontend::Present(platform::Time heard) {
  TakeDue(heard);
  if (due_ == nullptr || due_->index == presentedIndex_) return false;
  // Recorded before the conversion, so a picture that looks the same still counts as presented,
  // though the result is false and rgba_ is left alone.
  presentedIndex_ = due_->index;
  offsets_.Add(heard - due_->showAt);
  if (!pixels_.Convert(due_->View())) return false;  // looks like the picture up already
  const std::vector<std::uint32_t>& argb = pixels_.pixels();
  rgba_.resize(argb.size() * 4);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    // Reorders each pixel into bytes R, G, B, A: 0x112233 becomes 11 22 33 FF, always opaque.
    rgba_[4 * i] = static_cast<std::uint8_t>(argb[i] >> 16);
    rgba_[4 * i + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
    rgba_[4 * i + 2] = static_cast<std::uint8_t>(argb[i]);
    rgba_[4 * i + 3] = 0xFF;
  }
  return true;
}

PictureStats WebFrontend::Stats() const {
  PictureStats stats;
  stats.presented = offsets_.count();
  // With 100 shown, 5 dropped and 90 presented, 15 were skipped.
  stats.skipped = pacer_.shown() + pacer_.dropped() - offsets_.count();
  stats.offsetMeanMs = offsets_.MeanMs();
  stats.offsetMaxMs = offsets_.MaxMs();
  stats.late = offsets_.late();
  stats.held = static_cast<std::int64_t>(pacer_.held());
  return stats;
}

}  // namespace frontends::web

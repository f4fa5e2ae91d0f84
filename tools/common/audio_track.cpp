/*
 * Lays sound blocks down as one stream at a fixed rate. Until the first nonzero sample, blocks
 * only advance the track by their timestamps; from then on their samples are passed on or
 * resampled, and timestamps no longer count until Finish pads the end.
 */
#include "tools/common/audio_track.h"

#include <cmath>

namespace tools {

void AudioTrack::Emit(const std::int16_t* samples, std::size_t frames) {
  written_ += frames;
  if (frames != 0) output_(samples, frames);
}

void AudioTrack::Silence(std::uint64_t frames) {
  static const std::vector<std::int16_t> zeros(2 * 4096, 0);
  while (frames > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, 4096));
    Emit(zeros.data(), n);
    frames -= n;
  }
}

void AudioTrack::SilenceUntil(double seconds) {
  // Measured from time zero, so rounding does not add up over many blocks.
  const auto until = static_cast<std::uint64_t>(std::llround(seconds * rate_));
  if (until > written_) Silence(until - written_);
}

void AudioTrack::Add(const platform::AudioBlock& block) {
  if (block.frames == 0) return;
  if (!sounded_) {
    bool silent = true;
    for (std::size_t i = 0; i < block.frames * 2 && silent; ++i) silent = block.samples[i] == 0;
    const double start = platform::ToSeconds(block.start);
    if (silent) {  // counted in time, whatever its rate
      // From time 0, 441 silent frames at 44,100 Hz last 10 ms, so a 30,870 Hz track gets 309.
      SilenceUntil(start + static_cast<double>(block.frames) / block.frameRate);
      return;
    }
    sounded_ = true;
    SilenceUntil(start);
  }
  if (block.frameRate == rate_) {
    Emit(block.samples, block.frames);
    return;
  }
  // A change of rate with sound in it: resample linearly into the track's rate.
  const double step = block.frameRate / rate_;
  std::vector<std::int16_t> out;
  // Stops short of the last frame because each output blends frames i and i + 1: position 1.43
  // lies 0.43 of the way from frame 1 to 2.
  for (; resamplePosition_ < static_cast<double>(block.frames - 1); resamplePosition_ += step) {
    const auto i = static_cast<std::size_t>(resamplePosition_);
    const double f = resamplePosition_ - static_cast<double>(i);
    for (int c = 0; c < 2; ++c) {
      const double a = block.samples[2 * i + c], b = block.samples[2 * i + 2 + c];
      out.push_back(static_cast<std::int16_t>(std::lround(a + (b - a) * f)));
    }
  }
  resamplePosition_ -= static_cast<double>(block.frames - 1);
  Emit(out.data(), out.size() / 2);
}

void AudioTrack::Finish(platform::Time end) { SilenceUntil(platform::ToSeconds(end)); }

}  // namespace tools

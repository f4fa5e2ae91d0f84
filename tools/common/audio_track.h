// The machine's sound as one track at one rate, for files (WAV, video).
//
// The card's output rate follows its number of active voices, so the stream can change rate:
// the card powers up with 14 voices (44,100 Hz) and the program sets 20 (30,870 Hz). The
// track has one rate, given when it is made: the rate the program plays its music at, so a
// track stopped before the music starts has it too. Silence before the first sound is counted
// in time and laid down at that rate as it comes, so the track stays aligned with emulated
// time and flows from the start; a block at another rate with sound in it is resampled
// linearly to the track's rate.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio.h"

namespace tools {

// The files take the track's samples as little-endian 16-bit words just as they lie in memory
// (WAV data, ffmpeg's s16le input).
static_assert(std::endian::native == std::endian::little,
              "the sound files are written from the samples' bytes in memory");

class AudioTrack {
 public:
  // Receives the track's frames (interleaved stereo) as they are settled.
  using Output = std::function<void(const std::int16_t* samples, std::size_t frames)>;
  AudioTrack(double rate, Output output) : output_(std::move(output)), rate_(rate) {}

  void Add(const platform::AudioBlock& block);
  // Settle the track up to emulated time `end` (silence when no sound ever came).
  void Finish(platform::Time end);

  double rate() const { return rate_; }
  std::uint64_t frames() const { return written_; }

 private:
  void Silence(std::uint64_t frames);
  // Silence up to emulated time `seconds`, where the track has not reached it.
  void SilenceUntil(double seconds);
  void Emit(const std::int16_t* samples, std::size_t frames);

  Output output_;
  double rate_;                  // frames per second
  bool sounded_ = false;         // a block with sound in it has come
  std::uint64_t written_ = 0;    // frames handed to the output
  double resamplePosition_ = 0;  // for rate changes: position in the incoming stream
};

}  // namespace tools

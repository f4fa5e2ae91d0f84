// The machine's line output: the sound card's mix on its way to the frontend.
//
// The player's loudest volume leaves a full-scale voice 17 dB below the card's full scale, and
// the pan law takes some 5 dB more from each side, so the card's own mix of the show peaks
// near −19 dBFS at about −34 LUFS over the whole show. The line output raises it by a fixed
// 18 dB (× 8), saturating at 16 bits, as the card's output amplifier and a listener's volume
// knob would: the show then peaks near −1 dBFS at about −16 LUFS, the loudness of other
// music, and every frontend (window, WAV, video) hears the same stream. The card's mix itself
// is left exact; tests of the card read it there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace platform {

class LineOut final : public AudioSink {
 public:
  static constexpr int kGain = 8;  // +18 dB

  void SetSink(AudioSink* sink) { sink_ = sink; }
  void Audio(const AudioBlock& block) override;

 private:
  AudioSink* sink_ = nullptr;
  std::vector<std::int16_t> amplified_;
};

}  // namespace platform

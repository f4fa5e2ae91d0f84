/*
 * Turns the card's blocks into one stream of 16-bit stereo at the device's rate. Add opens a new
 * run whenever the input rate changes, then either copies the samples or sends them through the
 * converter. Closing a run flushes the converter and pads or trims the output to the frame count
 * its end time calls for. Within a run, blocks are taken to follow each other without gaps, as
 * their start times are not compared.
 */
#include "frontends/live/sinc_resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace frontends {
namespace {

// Samples keep their 16-bit scale as floats, so this only rounds. The clamp catches filter
// overshoot, which would otherwise wrap to the opposite sign.
std::int16_t ToSample(float value) {
  const long rounded = std::lround(value);
  return static_cast<std::int16_t>(std::clamp<long>(rounded, -32768, 32767));
}

}  // namespace

SincResampler::SincResampler(int outputRate, platform::Time origin)
    : outputRate_(outputRate), origin_(origin) {}

SincResampler::~SincResampler() {
  if (converter_ != nullptr) src_delete(converter_);
}

// Rounds up, since a frame that begins before t belongs before it: at 48,000 Hz, 1 ms gives 48
// frames and 1 ns gives 1.
std::uint64_t SincResampler::FramesBefore(platform::Time t) const {
  if (t <= origin_) return 0;
  const platform::Wide scaled = static_cast<platform::Wide>(t - origin_) * outputRate_;
  return static_cast<std::uint64_t>((scaled + platform::kSecond - 1) / platform::kSecond);
}

// Flushes the converter and holds the frame count to the mapping at `end`: silence up to it,
// or the converter's last frame or two past it taken back.
void SincResampler::EndRun(platform::Time end, std::vector<std::int16_t>& out) {
  const std::size_t before = out.size();
  if (converter_ != nullptr) {
    Convert(nullptr, 0, true, out);
    src_delete(converter_);
    converter_ = nullptr;
  }
  const std::uint64_t target = FramesBefore(end);
  if (produced_ < target) {
    out.resize(out.size() + 2 * (target - produced_), 0);
    produced_ = target;
  } else {
    // Only frames flushed by this call can be taken back; earlier ones in `out`, or already handed
    // over, stay.
    const std::uint64_t surplus =
        std::min<std::uint64_t>(produced_ - target, (out.size() - before) / 2);
    out.resize(out.size() - 2 * surplus);
    produced_ -= surplus;
  }
}

void SincResampler::BeginRun(double rate, platform::Time start, std::vector<std::int16_t>& out) {
  // Must come before runRate_ changes: the flush still converts at the old run's ratio.
  EndRun(start, out);
  runRate_ = rate;
  if (rate == outputRate_) return;
  int error = 0;
  converter_ = src_new(SRC_SINC_BEST_QUALITY, 2, &error);
  if (converter_ == nullptr) {
    throw std::runtime_error(std::string("libsamplerate: ") + src_strerror(error));
  }
}

void SincResampler::Convert(const float* input, std::size_t frames, bool last,
                             std::vector<std::int16_t>& out) {
  const double ratio = outputRate_ / runRate_;
  output_.resize(2 * (static_cast<std::size_t>(static_cast<double>(frames) * ratio) + 256));
  for (;;) {
    SRC_DATA data{};
    data.data_in = input;
    data.input_frames = static_cast<long>(frames);
    data.data_out = output_.data();
    data.output_frames = static_cast<long>(output_.size() / 2);
    data.end_of_input = last ? 1 : 0;
    data.src_ratio = ratio;
    if (const int error = src_process(converter_, &data); error != 0) {
      throw std::runtime_error(std::string("libsamplerate: ") + src_strerror(error));
    }
    for (long k = 0; k < 2 * data.output_frames_gen; ++k) out.push_back(ToSample(output_[k]));
    produced_ += static_cast<std::uint64_t>(data.output_frames_gen);
    input += 2 * data.input_frames_used;
    frames -= static_cast<std::size_t>(data.input_frames_used);
    // Ordinary input is done once it is all consumed; a flush goes on until a pass yields nothing.
    if (frames == 0 && (!last || data.output_frames_gen == 0)) return;
  }
}

void SincResampler::Add(const platform::AudioBlock& block, std::vector<std::int16_t>& out) {
  if (block.frames == 0 || block.frameRate <= 0) return;
  std::size_t first = 0;  // the first frame at or after the origin
  if (block.start < origin_) {
    // The 1e-9 keeps floating-point error from pushing a whole count up by one: 10 ms before the
    // origin at 44,100 Hz drops 441 frames, not 442.
    first = static_cast<std::size_t>(
        std::ceil(platform::ToSeconds(origin_ - block.start) * block.frameRate - 1e-9));
    if (first >= block.frames) return;
  }
  if (block.frameRate != runRate_) {
    const auto start = block.start + static_cast<platform::Time>(std::llround(
                                         static_cast<double>(first) / block.frameRate * 1e9));
    BeginRun(block.frameRate, start, out);
  }
  const std::int16_t* samples = block.samples + 2 * first;
  const std::size_t frames = block.frames - first;
  if (converter_ == nullptr) {  // the device runs at the card's rate
    out.insert(out.end(), samples, samples + 2 * frames);
    produced_ += frames;
    return;
  }
  input_.assign(samples, samples + 2 * frames);
  Convert(input_.data(), frames, false, out);
}

void SincResampler::Finish(platform::Time end, std::vector<std::int16_t>& out) {
  EndRun(end, out);
  // No valid block has rate 0, so a later Add starts a new run.
  runRate_ = 0;
}

}  // namespace frontends

#include "frontends/capture/video_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "platform/vga.h"

namespace tools {
namespace {

using platform::Vga;

// The refresh rate as a fraction in lowest terms: 25,175,000 / 359,200 = 125,875 / 1,796.
constexpr std::int64_t kRateGcd = std::gcd(Vga::kPixelClockHz, Vga::kClocksPerRefresh);
constexpr std::int64_t kRateNumerator = Vga::kPixelClockHz / kRateGcd;
constexpr std::int64_t kRateDenominator = Vga::kClocksPerRefresh / kRateGcd;

}  // namespace

VideoWriter::VideoWriter(VideoOptions options)
    : options_(std::move(options)),
      scaler_(options_.width, options_.height),
      track_([this](const std::int16_t* samples, std::size_t frames) {
        sound_.insert(sound_.end(), samples, samples + 2 * frames);
      }) {}

VideoWriter::~VideoWriter() {
  if (finished_) return;
  process_.reset();  // ffmpeg ends with its input; what it wrote is not the video
  // The temporary file removes itself.
}

bool VideoWriter::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
  return false;
}

std::uint64_t VideoWriter::SoundFramesFor(std::int64_t frames, double rate) {
  const long double seconds =
      static_cast<long double>(frames) * Vga::kClocksPerRefresh / Vga::kPixelClockHz;
  return static_cast<std::uint64_t>(std::llround(seconds * rate));
}

bool VideoWriter::Open() {
  if (std::filesystem::path(options_.path).extension().string().size() < 2) {
    return Fail(options_.path +
                ": the video's name needs an extension that names its container (.mp4, .mkv, …)");
  }
  ffmpeg_ = FindFfmpeg();
  if (ffmpeg_.empty()) {
    return Fail(
        "--video needs ffmpeg, which is not installed (no ffmpeg on PATH); install it, "
        "e.g. with: sudo apt-get install ffmpeg");
  }
  // ffmpeg writes the file by name (-y): it is made here, new and unique, beside the final one.
  std::string error;
  if (!temporary_.Create(options_.path, error) || !temporary_.Close(error)) return Fail(error);
  return true;
}

bool VideoWriter::Start(double rate) {
  FfmpegJob job;
  job.outputPath = temporary_.path();
  job.width = options_.width;
  job.height = options_.height;
  // The card's rates for the voice counts the program uses (14: 44,100 Hz, 20: 30,870 Hz) are
  // whole numbers, as ffmpeg needs.
  job.sampleRate = static_cast<int>(std::lround(rate));
  job.rateNumerator = kRateNumerator;
  job.rateDenominator = kRateDenominator;
  process_ = std::make_unique<FfmpegProcess>();
  std::string error;
  if (!process_->Start(ffmpeg_, job, error)) return Fail(error);
  return WriteSound() && EncodeKept(kVideoSoundLead);
}

void VideoWriter::Keep(const platform::ScannedFrame& frame) {
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  ++keptCount_;
  if (!kept_.empty()) {
    KeptFrame& last = kept_.back();
    if (last.mode == frame.mode &&
        std::equal(content.begin(), content.end(), last.content.begin(), last.content.end()) &&
        std::equal(frame.dac.begin(), frame.dac.end(), last.dac.begin())) {
      ++last.count;
      return;
    }
  }
  KeptFrame kept;
  kept.mode = frame.mode;
  kept.content.assign(content.begin(), content.end());
  std::copy_n(frame.dac.begin(), std::min<std::size_t>(frame.dac.size(), kept.dac.size()),
              kept.dac.begin());
  kept.index = frame.index;
  kept.count = 1;
  kept_.push_back(std::move(kept));
}

bool VideoWriter::EncodeKept(std::int64_t keep) {
  while (keptCount_ > keep) {
    KeptFrame& frame = kept_.front();
    platform::ScannedFrame view;
    view.index = frame.index;
    view.mode = frame.mode;
    (frame.mode == platform::kGraphicsMode ? view.pixels : view.text) = frame.content;
    view.dac = frame.dac;
    if (!Encode(view)) return false;
    --keptCount_;
    if (--frame.count == 0) kept_.pop_front();
  }
  return true;
}

bool VideoWriter::Encode(const platform::ScannedFrame& frame) {
  const std::vector<std::uint8_t>& rgb = scaler_.Scale(frame);
  std::string error;
  if (!process_->WriteVideo(rgb.data(), rgb.size(), error)) return Fail(error);
  ++framesWritten_;
  return WriteSound();
}

// Writes the settled sound as far as kVideoSoundLead frames past the pictures written, and
// never past the frames seen.
bool VideoWriter::WriteSound() {
  const std::int64_t frames = std::min(framesWritten_ + kVideoSoundLead, lastIndex_ + 1);
  const std::uint64_t until = SoundFramesFor(frames, track_.rate());
  if (until <= soundWritten_ || sound_.empty()) return true;
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(until - soundWritten_, sound_.size() / 2));
  std::string error;
  if (!process_->WriteAudio(sound_.data(), n * 2 * sizeof(std::int16_t), error)) {
    return Fail(error);
  }
  sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(n * 2));
  soundWritten_ += n;
  return true;
}

bool VideoWriter::Frame(const platform::ScannedFrame& frame) {
  if (!error_.empty()) return false;
  lastIndex_ = frame.index;
  Keep(frame);
  return !process_ || EncodeKept(kVideoSoundLead);
}

bool VideoWriter::Audio(const platform::AudioBlock& block) {
  if (!error_.empty()) return false;
  track_.Add(block);
  if (!process_ && track_.rate() > 0) return Start(track_.rate());
  return !process_ || WriteSound();
}

bool VideoWriter::Finish() {
  if (!error_.empty()) return false;
  if (lastIndex_ < 0) return Fail(options_.path + ": no frames to write");
  track_.Finish(Vga::RefreshEnd(lastIndex_));
  if (!process_ && !Start(track_.rate())) return false;
  const std::uint64_t total = SoundFramesFor(lastIndex_ + 1, track_.rate());
  if (soundWritten_ + sound_.size() / 2 < total) {  // the track's own rounding may be a frame short
    sound_.resize(static_cast<std::size_t>(total - soundWritten_) * 2, 0);
  }
  if (!EncodeKept(0) || !WriteSound()) return false;
  std::string error;
  if (!process_->Finish(error)) return Fail(options_.path + ": " + error);
  if (!temporary_.RenameInto(options_.path, error)) return Fail(error);
  finished_ = true;
  return true;
}

}  // namespace tools

#include "frontends/capture/video_writer.h"


#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "platform/vga.h"

namespace frontends {
namespace {

using platform::Vga;

// The refresh rate as a fraction in lowest terms: 25,175,000 / 359,200 = 125,875 / 1,796.
constexpr std::int64_t kRateGcd = std::gcd(Vga::kPixelClockHz, Vga::kClocksPerRefresh);
constexpr std::int64_t kRateNumerator = Vga::kPixelClockHz / kRateGcd;
constexpr std::int64_t kRateDenominator = Vga::kClocksPerRefresh / kRateGcd;
// How long ffmpeg may take to end by itself once it has stopped reading, before it is ended.
constexpr double kEndGraceSeconds = 0.5;

// 16-bit samples as the little-endian bytes the pipe carries.
FfmpegFeed::Buffer SoundBytes(const std::int16_t* samples, std::size_t count) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    (*bytes)[2 * i] = static_cast<std::uint8_t>(v);
    (*bytes)[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  return bytes;
}

}  // namespace

VideoWriter::VideoWriter(VideoOptions options)
    : options_(std::move(options)),
      scaler_(options_.width, options_.height),
      track_(options_.soundRate, [this](const std::int16_t* samples, std::size_t frames) {
        sound_.insert(sound_.end(), samples, samples + 2 * frames);
      }) {}

VideoWriter::~VideoWriter() {
  feed_.reset();     // stops writing
  process_.reset();  // ends ffmpeg: what it wrote is not the video (the temporary file goes)
}

bool VideoWriter::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
  if (feed_) feed_->Stop();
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
  FfmpegJob job;
  job.outputPath = temporary_.path();
  job.width = options_.width;
  job.height = options_.height;
  // The card's rates for the voice counts the program uses (14: 44,100 Hz, 20: 30,870 Hz) are
  // whole numbers, as ffmpeg needs.
  job.sampleRate = static_cast<int>(std::lround(track_.rate()));
  job.rateNumerator = kRateNumerator;
  job.rateDenominator = kRateDenominator;
  process_ = std::make_unique<FfmpegProcess>();
  if (!process_->Start(ffmpeg_, FfmpegArguments(job), error)) return Fail(error);
  const int video = process_->TakeVideoPipe(), audio = process_->TakeAudioPipe();
  feed_ = std::make_unique<FfmpegFeed>(video, audio, [this] { return !process_->Ended(); });
  return true;
}

bool VideoWriter::FfmpegFailed() {
  if (process_->Succeeded()) return Fail("ffmpeg ended before the video was complete");
  messages_ = Messages();
  if (!messages_.empty()) messages_.pop_back();  // the last is the failure
  return Fail(AsAsked(process_->Failure()));
}

std::vector<std::string> VideoWriter::Messages() {
  std::vector<std::string> lines = process_->Messages();
  for (std::string& line : lines) line = AsAsked(std::move(line));
  return lines;
}

std::string VideoWriter::AsAsked(std::string line) const {
  if (temporary_.path().empty()) return line;
  const std::string given = "file:" + temporary_.path();
  for (const std::string& name : {given, temporary_.path()}) {
    for (auto at = line.find(name); at != std::string::npos;
         at = line.find(name, at + options_.path.size())) {
      line.replace(at, name.size(), options_.path);
    }
  }
  return line;
}

bool VideoWriter::FeedFailed() {
  feed_->Stop();
  if (process_->WaitForEnd(kEndGraceSeconds)) return FfmpegFailed();
  process_->Kill();
  const std::string error = feed_->error();
  return Fail(error.empty() ? "ffmpeg stopped reading its input" : error);
}

// Queues the settled sound up to `until` frames of it.
bool VideoWriter::WriteSound(std::uint64_t until) {
  if (until <= soundWritten_ || sound_.empty()) return true;
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(until - soundWritten_, sound_.size() / 2));
  if (!feed_->Sound(SoundBytes(sound_.data(), n * 2))) return FeedFailed();
  sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(n * 2));
  soundWritten_ += n;
  return true;
}

bool VideoWriter::Frame(const platform::ScannedFrame& frame) {
  if (!error_.empty()) return false;
  lastIndex_ = frame.index;
  if (!feed_->Picture(scaler_.Picture(frame))) return FeedFailed();
  return WriteSound(SoundFramesFor(lastIndex_ + 1, track_.rate()));
}

bool VideoWriter::Audio(const platform::AudioBlock& block) {
  if (!error_.empty()) return false;
  track_.Add(block);
  return true;
}

bool VideoWriter::Finish() {
  if (!error_.empty()) return false;
  if (lastIndex_ < 0) return Fail(options_.path + ": no frames to write");
  track_.Finish(Vga::RefreshEnd(lastIndex_));
  const std::uint64_t total = SoundFramesFor(lastIndex_ + 1, track_.rate());
  if (soundWritten_ + sound_.size() / 2 < total) {  // the track's own rounding may be a frame short
    sound_.resize(static_cast<std::size_t>(total - soundWritten_) * 2, 0);
  }
  if (!WriteSound(total)) return false;
  if (!feed_->Finish()) return FeedFailed();
  while (!process_->WaitForEnd(1.0)) {
  }
  if (!process_->Succeeded()) return FfmpegFailed();
  messages_ = Messages();
  std::string error;
  if (!temporary_.RenameInto(options_.path, error)) return Fail(error);
  return true;
}

}  // namespace frontends

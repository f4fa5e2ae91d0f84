#include "tools/common/wav_file.h"

#include <algorithm>
#include <cstring>

namespace tools {
namespace {

constexpr std::uint16_t kChannels = 2, kBitsPerSample = 16;
constexpr std::uint32_t kFrameBytes = kChannels * kBitsPerSample / 8;
constexpr std::size_t kPlainHeader = 44, kRf64Header = 80;
constexpr std::uint32_t kUnknown32 = 0xFFFFFFFF;  // RF64: look in ds64

class HeaderWriter {
 public:
  void Tag(const char (&tag)[5]) { bytes_.insert(bytes_.end(), tag, tag + 4); }
  void Put16(std::uint16_t v) { PutLittle(v, 2); }
  void Put32(std::uint32_t v) { PutLittle(v, 4); }
  void Put64(std::uint64_t v) { PutLittle(v, 8); }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  void PutLittle(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> WavHeader(std::uint32_t rate, std::uint64_t frames,
                                    std::uint64_t largestPlain) {
  const std::uint64_t byteRate = std::uint64_t{rate} * kFrameBytes;
  if (byteRate > 0xFFFFFFFFull || frames > (~std::uint64_t{0} - kRf64Header) / kFrameBytes) {
    return {};
  }
  const std::uint64_t data = frames * kFrameBytes;
  const bool rf64 = data > std::min(largestPlain, kLargestPlainWavData);
  HeaderWriter h;
  h.Tag(rf64 ? "RF64" : "RIFF");
  h.Put32(rf64 ? kUnknown32 : static_cast<std::uint32_t>(kPlainHeader - 8 + data));
  h.Tag("WAVE");
  if (rf64) {
    h.Tag("ds64");
    h.Put32(28);
    h.Put64(kRf64Header - 8 + data);  // the RIFF size
    h.Put64(data);
    h.Put64(frames);  // the sample count: frames, as in a fact chunk
    h.Put32(0);       // no table of other chunks' sizes
  }
  h.Tag("fmt ");
  h.Put32(16);
  h.Put16(1);  // PCM
  h.Put16(kChannels);
  h.Put32(rate);
  h.Put32(static_cast<std::uint32_t>(byteRate));
  h.Put16(kFrameBytes);
  h.Put16(kBitsPerSample);
  h.Tag("data");
  h.Put32(rf64 ? kUnknown32 : static_cast<std::uint32_t>(data));
  return h.Take();
}

bool WavFile::Open(const std::string& path) {
  if (!file_.Open(path)) return false;
  if (file_.inPlace()) return true;  // everything goes out at Close
  const auto header = WavHeader(0, 0);
  return file_.Write(header.data(), header.size());
}

bool WavFile::Append(const std::int16_t* samples, std::size_t frames) {
  frames_ += frames;
  // Little-endian hosts write the samples as they are.
  if (file_.inPlace()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
    held_.insert(held_.end(), bytes, bytes + frames * kFrameBytes);
    return true;
  }
  return file_.Write(samples, frames * kFrameBytes);
}

// Moves the samples, which follow the plain header, `by` bytes further into the file, from the
// last block to the first so that none is overwritten before it has moved.
bool WavFile::MoveSamplesDown(std::uint64_t by) {
  std::vector<std::uint8_t> block(1 << 20);
  for (std::uint64_t end = frames_ * kFrameBytes; end > 0;) {
    const std::uint64_t size = std::min<std::uint64_t>(end, block.size());
    end -= size;
    if (!file_.ReadAt(kPlainHeader + end, block.data(), size) ||
        !file_.WriteAt(kPlainHeader + end + by, block.data(), size)) {
      return false;
    }
  }
  return true;
}

bool WavFile::Close(std::uint32_t sampleRate) {
  const auto header = WavHeader(sampleRate, frames_, largestPlain_);
  if (header.empty()) {
    error_ = file_.path() + ": the sound's byte rate does not fit a WAV header";
    return false;
  }
  if (file_.inPlace()) {
    return file_.Write(header.data(), header.size()) && file_.Write(held_.data(), held_.size()) &&
           file_.Commit();
  }
  if (header.size() > kPlainHeader && !MoveSamplesDown(header.size() - kPlainHeader)) return false;
  return file_.WriteAt(0, header.data(), header.size()) && file_.Commit();
}

}  // namespace tools

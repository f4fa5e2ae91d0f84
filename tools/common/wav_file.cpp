#include "tools/common/wav_file.h"

#include <array>

namespace tools {
namespace {

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, static_cast<std::uint16_t>(v));
  Put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

std::array<std::uint8_t, 44> Header(std::uint32_t rate, std::uint32_t dataBytes) {
  std::array<std::uint8_t, 44> h{'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                                 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
  Put32(&h[4], 36 + dataBytes);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], 2);  // stereo
  Put32(&h[24], rate);
  Put32(&h[28], rate * 4);
  Put16(&h[32], 4);
  Put16(&h[34], 16);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  Put32(&h[40], dataBytes);
  return h;
}

}  // namespace

bool WavFile::Open(const std::string& path) {
  if (!file_.Open(path)) return false;
  const auto header = Header(0, 0);
  return file_.Write(header.data(), header.size());
}

bool WavFile::Append(const std::int16_t* samples, std::size_t frames) {
  frames_ += frames;
  // Little-endian hosts write the samples as they are.
  return file_.Write(samples, frames * 4);
}

bool WavFile::Close(std::uint32_t sampleRate) {
  const auto header = Header(sampleRate, static_cast<std::uint32_t>(frames_ * 4));
  return file_.WriteAt(0, header.data(), header.size()) && file_.Commit();
}

}  // namespace tools

// The WAV writer's header for every length, plain up to 4 GiB and RF64 past it, and the move
// to RF64 on a file written for real.
#include "tools/common/wav_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace {

std::uint64_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

std::string Tag(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// The sizes a reader takes from a header: RIFF size, data size, and where the data begins.
struct Sizes {
  std::uint64_t riff = 0, data = 0, dataStart = 0, frames = 0;
};

Sizes Read(const std::vector<std::uint8_t>& h) {
  EXPECT_EQ(Tag(h, 8), "WAVE");
  if (Tag(h, 0) == "RIFF") {
    EXPECT_EQ(h.size(), 44u);
    EXPECT_EQ(Tag(h, 36), "data");
    return {Little(h, 4, 4), Little(h, 40, 4), 44, Little(h, 40, 4) / 4};
  }
  EXPECT_EQ(Tag(h, 0), "RF64");
  EXPECT_EQ(h.size(), 80u);
  EXPECT_EQ(Little(h, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Tag(h, 12), "ds64");
  EXPECT_EQ(Little(h, 16, 4), 28u);
  EXPECT_EQ(Tag(h, 48), "fmt ");
  EXPECT_EQ(Tag(h, 72), "data");
  EXPECT_EQ(Little(h, 76, 4), 0xFFFFFFFFu);
  return {Little(h, 20, 8), Little(h, 28, 8), 80, Little(h, 36, 8)};
}

TEST(WavHeader, EverySizeFieldHoldsTheTrueLength) {
  constexpr std::uint64_t kLargestPlainFrames = tools::kLargestPlainWavData / 4;
  const std::uint64_t lengths[] = {
      0,
      1,
      4'843'125,                // nothing, one frame, the whole show
      kLargestPlainFrames,      // the last plain one: RIFF size 2^32 - 4
      kLargestPlainFrames + 1,  // the first RF64 one
      std::uint64_t{1} << 30,   // data of exactly 4 GiB
      1'330'000'000,            // 4.96 GiB, 12 hours at 30,870 Hz
      std::uint64_t{1} << 40,   // 4 TiB
  };
  for (std::uint64_t frames : lengths) {
    const std::vector<std::uint8_t> h = tools::WavHeader(30870, frames);
    const Sizes sizes = Read(h);
    EXPECT_EQ(sizes.data, frames * 4) << frames;
    EXPECT_EQ(sizes.riff, sizes.dataStart - 8 + frames * 4) << frames;
    EXPECT_EQ(sizes.frames, frames) << frames;
    EXPECT_EQ(Tag(h, 0), frames <= kLargestPlainFrames ? "RIFF" : "RF64") << frames;
    const std::size_t fmt = h.size() == 44 ? 12 : 48;
    EXPECT_EQ(Little(h, fmt + 4, 4), 16u);           // PCM's format chunk
    EXPECT_EQ(Little(h, fmt + 8, 2), 1u);            // PCM
    EXPECT_EQ(Little(h, fmt + 10, 2), 2u);           // stereo
    EXPECT_EQ(Little(h, fmt + 12, 4), 30870u);       // rate
    EXPECT_EQ(Little(h, fmt + 16, 4), 30870u * 4u);  // bytes a second
    EXPECT_EQ(Little(h, fmt + 20, 2), 4u);           // bytes a frame
    EXPECT_EQ(Little(h, fmt + 22, 2), 16u);          // bits a sample
  }
  // A rate whose byte rate passes 32 bits has no header.
  EXPECT_TRUE(tools::WavHeader(0x40000000, 1).empty());
  EXPECT_FALSE(tools::WavHeader(0x3FFFFFFF, 1).empty());
}

class WavFileTest : public test_support::ScratchFolderTest {};

// With the plain limit lowered to 1,000 bytes, 2,000 frames make an RF64 file: the samples
// moved behind the longer header intact, and the file exactly as long as the header says.
TEST_F(WavFileTest, PastThePlainLimitTheFileBecomesRf64WithItsSamplesIntact) {
  std::vector<std::int16_t> samples(2 * 2000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7919);
  for (const std::uint64_t limit : {std::uint64_t{1000}, tools::kLargestPlainWavData}) {
    const std::string path = Path("limit-" + std::to_string(limit) + ".wav");
    tools::WavFile wav(limit);
    ASSERT_TRUE(wav.Open(path)) << wav.error();
    for (std::size_t at = 0; at < samples.size(); at += 2 * 500) {
      ASSERT_TRUE(wav.Append(samples.data() + at, 500)) << wav.error();
    }
    ASSERT_TRUE(wav.Close(30870)) << wav.error();
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::size_t header = limit == 1000 ? 80 : 44;
    ASSERT_EQ(bytes.size(), header + samples.size() * 2);
    const Sizes sizes = Read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + header));
    EXPECT_EQ(sizes.riff + 8, bytes.size());
    EXPECT_EQ(sizes.data, samples.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data() + header, samples.data(), samples.size() * 2), 0);
  }
}

}  // namespace

// The sound track of the files: one rate from the start, silence counted in time as it comes,
// and a WAV stopped before the music at the same rate as any other.
#include "tools/common/audio_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace tools {
namespace {

constexpr double kTrackRate = 30'870;
constexpr double kPowerOnRate = 44'100;

struct Recorder {
  std::vector<std::int16_t> samples;
  AudioTrack track{kTrackRate, [this](const std::int16_t* s, std::size_t frames) {
                     samples.insert(samples.end(), s, s + 2 * frames);
                   }};
  // A block of `frames` frames at `rate` from emulated time `seconds`, all `value`.
  void Add(double seconds, std::size_t frames, double rate, std::int16_t value) {
    const std::vector<std::int16_t> data(frames * 2, value);
    platform::AudioBlock block;
    block.samples = data.data();
    block.frames = frames;
    block.frameRate = rate;
    block.start = static_cast<platform::Time>(std::llround(seconds * platform::kSecond));
    track.Add(block);
  }
  std::size_t frames() const { return samples.size() / 2; }
};

// Silence at the power-on rate is laid down at the track's rate as it comes, so the track
// keeps up with emulated time before the music; the first sound lands at its own time.
TEST(AudioTrack, SilenceBeforeTheMusicFlowsAtTheTracksRate) {
  Recorder r;
  r.Add(0.0, 44'100, kPowerOnRate, 0);  // one second of silence
  EXPECT_EQ(r.frames(), 30'870u);
  r.Add(1.0, 22'050, kPowerOnRate, 0);
  EXPECT_EQ(r.frames(), 46'305u);
  r.Add(2.0, 100, kTrackRate, 7);  // sound, half a second after the last silence
  ASSERT_EQ(r.frames(), 61'740u + 100u);
  EXPECT_EQ(r.samples[2 * 61'739], 0);
  EXPECT_EQ(r.samples[2 * 61'740], 7);
  EXPECT_DOUBLE_EQ(r.track.rate(), kTrackRate);
}

TEST(AudioTrack, ATrackWithoutSoundHasItsRateAndItsLength) {
  Recorder r;
  r.Add(0.0, 4410, kPowerOnRate, 0);
  r.track.Finish(5 * platform::kSecond);
  EXPECT_EQ(r.frames(), 5u * 30'870u);
  EXPECT_DOUBLE_EQ(r.track.rate(), kTrackRate);
}

class WavBeforeTheMusic : public test_support::ScratchFolderTest {};

// The music starts at 7.9 s, when the program sets the card to 20 voices; a run stopped
// before it has that rate all the same.
TEST_F(WavBeforeTheMusic, HasTheCardsRateForTheProgramsVoices) {
  const std::string wav = Path("early.wav");
  const test_support::ShellResult r =
      test_support::Shell(std::string(TREFOIL_CAPTURE) + " --wav '" + wav + "' --until 5");
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(wav, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 44u);
  const auto word = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(word(24), 30'870u);                                     // frames a second
  EXPECT_EQ(word(40), 5u * 30'870u * 4u);                           // five seconds of 16-bit stereo
  EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos);  // silent
}

}  // namespace
}  // namespace tools

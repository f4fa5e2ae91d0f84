// The stored module: the layout the player reads, the structure the show's timing rests on,
// and that the generator reproduces the committed bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/gen_music/music.h"

namespace {

constexpr std::size_t kMaxModuleBytes = 64384;
constexpr int kOrders = 41;
constexpr int kPatterns = 15;
constexpr std::size_t kPatternBytes = 64 * 8 * 4;
constexpr std::size_t kHeaderBytes = 1084;

std::vector<std::uint8_t> Committed() {
  std::ifstream in(TREFOIL_SOURCE_DIR "/assets/music.mod", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Word(const std::vector<std::uint8_t>& m, std::size_t at) { return (m[at] << 8) | m[at + 1]; }

struct Note {
  int sample, period, effect, param;
};

Note NoteAt(const std::vector<std::uint8_t>& m, int pattern, int row, int channel) {
  const std::size_t at = kHeaderBytes + kPatternBytes * static_cast<std::size_t>(pattern) +
                         static_cast<std::size_t>((row * 8 + channel) * 4);
  return {(m[at] & 0xF0) | (m[at + 2] >> 4), ((m[at] & 15) << 8) | m[at + 1], m[at + 2] & 15,
          m[at + 3]};
}

class StoredModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = new std::vector<std::uint8_t>(Committed()); }
  static void TearDownTestSuite() { delete module_; }
  const std::vector<std::uint8_t>& m() const { return *module_; }

  template <typename Check>
  void ForEachNote(Check check) const {
    for (int p = 0; p < kPatterns; ++p) {
      for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 8; ++c) check(p, r, c, NoteAt(m(), p, r, c));
      }
    }
  }

 private:
  static std::vector<std::uint8_t>* module_;
};
std::vector<std::uint8_t>* StoredModule::module_ = nullptr;

TEST_F(StoredModule, HeaderOrdersAndSize) {
  ASSERT_GE(m().size(), kHeaderBytes + kPatterns * kPatternBytes);
  EXPECT_LE(m().size(), kMaxModuleBytes);
  EXPECT_EQ(std::string(m().begin() + 1080, m().begin() + 1084), "8CHN");
  EXPECT_EQ(m()[950], kOrders);
  EXPECT_EQ(m()[951], 127);
  // Every one of the 128 entries counts for the number of patterns the player loads.
  EXPECT_EQ(*std::max_element(m().begin() + 952, m().begin() + 1080), kPatterns - 1);
  std::set<int> played(m().begin() + 952, m().begin() + 952 + kOrders);
  EXPECT_EQ(played.size(), static_cast<std::size_t>(kPatterns)) << "a pattern is never played";
}

TEST_F(StoredModule, SampleDataFillsTheRestExactly) {
  std::size_t total = 0;
  for (int i = 0; i < 31; ++i) {
    const std::size_t record = 20 + 30 * static_cast<std::size_t>(i);
    const int words = Word(m(), record + 22);
    const int loopStart = Word(m(), record + 26), loopLength = Word(m(), record + 28);
    total += 2 * static_cast<std::size_t>(words);
    EXPECT_LE(m()[record + 25], 64) << "sample " << i + 1;
    EXPECT_EQ(m()[record + 24], 0) << "sample " << i + 1 << " finetune";
    if (loopLength > 1) {
      EXPECT_LE(loopStart + loopLength, words) << "sample " << i + 1 << " loop";
    }
  }
  EXPECT_EQ(m().size(), kHeaderBytes + kPatterns * kPatternBytes + total);
}

TEST_F(StoredModule, EveryPatternSetsSpeedThreeOnItsFirstRowAndNothingBreaksTheOrder) {
  for (int p = 0; p < kPatterns; ++p) {
    int speedCommands = 0;
    for (int c = 0; c < 8; ++c) {
      const Note n = NoteAt(m(), p, 0, c);
      speedCommands += n.effect == 0xF && n.param == 3;
    }
    EXPECT_EQ(speedCommands, 1) << "pattern " << p;
  }
  ForEachNote([](int p, int r, int c, const Note& n) {
    EXPECT_NE(n.effect, 0xB) << p << ":" << r << ":" << c << " position jump";
    EXPECT_NE(n.effect, 0xD) << p << ":" << r << ":" << c << " pattern break";
    if (n.effect == 0xF) {
      EXPECT_TRUE(r == 0 && n.param == 3) << p << ":" << r << ":" << c << " speed or tempo";
    }
  });
}

TEST_F(StoredModule, NotesUseTheThreeOctavesAndSamplesThatHaveData) {
  constexpr std::array<int, 36> kPeriods = {
      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
      302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  std::array<bool, 8> channelPlays{};
  ForEachNote([&](int p, int r, int c, const Note& n) {
    if (n.period != 0) {
      EXPECT_NE(std::find(kPeriods.begin(), kPeriods.end(), n.period), kPeriods.end())
          << p << ":" << r << ":" << c << " period " << n.period;
      channelPlays[static_cast<std::size_t>(c)] = true;
    }
    if (n.sample != 0) {
      ASSERT_LE(n.sample, 31);
      EXPECT_GT(Word(m(), 20 + 30 * static_cast<std::size_t>(n.sample - 1) + 22), 2)
          << p << ":" << r << ":" << c << " sample " << n.sample << " has no data";
    }
  });
  for (int c = 0; c < 8; ++c) EXPECT_TRUE(channelPlays[static_cast<std::size_t>(c)]) << c;
}

// The card plays a looped sample through to its last byte and then the byte stored after it
// (the next sample's first, or silence after the last sample) before it returns to the loop
// start. Both are heard, each after the player's filter: they must agree, or every pass of the
// loop clicks.
TEST_F(StoredModule, EveryLoopMeetsItsStartOnTheCard) {
  auto filtered = [this](std::size_t p) {
    auto x = [this](std::size_t q) { return static_cast<int>(static_cast<std::int8_t>(m()[q])); };
    return (29 * x(p) + 17 * x(p - 11) + 11 * x(p - 18) + 7 * x(p - 23)) >> 6;
  };
  std::size_t at = kHeaderBytes + kPatterns * kPatternBytes;
  for (int i = 0; i < 31; ++i) {
    const std::size_t record = 20 + 30 * static_cast<std::size_t>(i);
    const std::size_t bytes = 2 * static_cast<std::size_t>(Word(m(), record + 22));
    const std::size_t loopStart = 2 * static_cast<std::size_t>(Word(m(), record + 26));
    if (bytes > 4 && Word(m(), record + 28) > 1) {
      const std::size_t after = at + bytes;
      const int next = after < m().size() ? filtered(after) : 0;
      EXPECT_LE(std::abs(next - filtered(at + loopStart)), 3)
          << "sample " << i + 1 << ": the loop start plays " << filtered(at + loopStart)
          << ", the byte after the sample " << next;
    }
    at += bytes;
  }
}

// In the hook, colour and climax patterns the lead, echo and arpeggios fill the backbeat's
// band, so its stroke plays on two channels at once. The pair only adds up if both start
// together on the same sample and pitch (no note delay), and together they must be well
// louder than one stroke at full volume.
TEST_F(StoredModule, TheBusySectionsDoubleTheirBackbeatInPhase) {
  auto volume = [this](const Note& n) {
    return n.effect == 0xC ? n.param : m()[20 + 30 * static_cast<std::size_t>(n.sample - 1) + 25];
  };
  for (int p : {6, 7, 10, 11, 12, 13}) {
    for (int r = 8; r < 64; r += 16) {
      const Note stroke = NoteAt(m(), p, r, 1);
      ASSERT_NE(stroke.sample, 0) << p << ":" << r << " has no backbeat";
      int together = 0;
      for (int c = 0; c < 8; ++c) {
        const Note n = NoteAt(m(), p, r, c);
        const bool delayed = n.effect == 0xE && (n.param >> 4) == 0xD;
        if (n.sample == stroke.sample && n.period == stroke.period && !delayed)
          together += volume(n);
      }
      EXPECT_GE(together, 64 + 32) << p << ":" << r;
    }
  }
}

TEST_F(StoredModule, TheGeneratorReproducesTheCommittedFile) {
  const std::vector<std::uint8_t> generated =
      tools::music::WriteModule(tools::music::ComposeSong());
  ASSERT_EQ(generated.size(), m().size());
  const auto diff = std::mismatch(generated.begin(), generated.end(), m().begin());
  EXPECT_EQ(diff.first, generated.end())
      << "first difference at byte " << (diff.first - generated.begin())
      << "; run gen_music assets/music.mod and commit the result";
}

// The preview the generator writes for other trackers carries exactly the player's filter.
TEST(FilteredCopy, MixesEachByteWithTheRawBytesBeforeIt) {
  tools::music::Module module;
  module.patterns.resize(1);
  tools::music::SampleData s;
  s.bytes.assign(40, 0);
  s.bytes[30] = 127;
  s.bytes[31] = -1;
  module.samples.push_back(s);
  module.orders = {0};
  const std::vector<std::uint8_t> file = tools::music::WriteModule(module);
  const std::vector<std::uint8_t> filtered = tools::music::FilteredCopy(file, module);
  const std::size_t at = kHeaderBytes + kPatternBytes;
  auto y = [&](std::size_t i) {
    return static_cast<int>(static_cast<std::int8_t>(filtered[at + i]));
  };
  EXPECT_EQ(y(30), 57);  // floor(29 * 127 / 64)
  EXPECT_EQ(y(31), -1);  // the shift rounds toward minus infinity
  EXPECT_EQ(y(29), 0);
  ASSERT_EQ(filtered.size(), file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<long>(at), filtered.begin()));
}

}  // namespace

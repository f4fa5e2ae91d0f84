// Malformed modules: whatever their bytes say, loading and playing them stays inside the
// player's tables and memory (the sanitizers and checked containers watch every access) and
// within the limits of its state.
#include <gtest/gtest.h>

#include <random>

#include "platform/machine.h"
#include "player/player.h"
#include "tests/player/module_play.h"

namespace player {
namespace {

using test::ModuleBuilder;
using test::PlayModule;

constexpr int kModules = 2000;
constexpr int kInterrupts = 3000;  // three seconds of music each

std::uint16_t SampleWords(std::mt19937& rng) {
  const int kind = static_cast<int>(rng() % 100);
  if (kind < 2) return static_cast<std::uint16_t>(rng());  // now and then any length at all
  if (kind < 20) return static_cast<std::uint16_t>(rng() % 3);
  return static_cast<std::uint16_t>(rng() % 1500);
}

// Random bytes everywhere, with sample lengths and order entries drawn so that most modules
// load, and one of the signatures (or none) in place.
std::vector<std::uint8_t> RandomModule(std::mt19937& rng) {
  std::vector<std::uint8_t> image(65536);
  for (auto& b : image) b = static_cast<std::uint8_t>(rng());
  for (int i = 0; i < 31; ++i) {
    const std::uint16_t words = SampleWords(rng);
    image[20 + 30 * i + 22] = static_cast<std::uint8_t>(words >> 8);
    image[20 + 30 * i + 23] = static_cast<std::uint8_t>(words);
  }
  const int orderRange = rng() % 4 == 0 ? 256 : 1 + static_cast<int>(rng() % 16);
  for (int k = 0; k < 128; ++k) {
    image[952 + k] = static_cast<std::uint8_t>(rng() % orderRange);
    image[472 + k] = static_cast<std::uint8_t>(rng() % orderRange);
  }
  static const char* kSignatures[] = {"M.K.", "FLT4", "6CHN", "8CHN", "OCTA"};
  if (rng() % 6 != 0) std::memcpy(&image[1080], kSignatures[rng() % 5], 4);
  return image;
}

// A well-formed song with every command on every channel, then a few bytes changed.
std::vector<std::uint8_t> MutatedModule(std::mt19937& rng) {
  ModuleBuilder builder;
  builder.Orders({0, 1, 2, 1}, 4, 0);
  for (int s = 1; s <= 8; ++s) {
    builder.SetSample(s, {.words = static_cast<std::uint16_t>(50 + 40 * s),
                          .finetune = static_cast<std::uint8_t>(s),
                          .volume = static_cast<std::uint8_t>(8 * s),
                          .loopStart = static_cast<std::uint16_t>(5 * s),
                          .loopLength = static_cast<std::uint16_t>(s % 2 == 0 ? 30 : 1)});
  }
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < 64; ++r) {
      const int c = static_cast<int>(rng() % 8);
      const auto period = static_cast<std::uint16_t>(PeriodTable[0][rng() % 36]);
      builder.Note(p, r, c, period, static_cast<std::uint8_t>(rng() % 9),
                   static_cast<std::uint8_t>(rng() % 16), static_cast<std::uint8_t>(rng()));
    }
  }
  std::vector<std::uint8_t> image = builder.Build();
  const int changes = 1 + static_cast<int>(rng() % 40);
  for (int i = 0; i < changes; ++i) {
    const std::size_t at = rng() % 8 == 0 ? rng() % 1084 : rng() % (1084 + 3 * 2048);
    image[at] = static_cast<std::uint8_t>(rng());
  }
  return image;
}

TEST(Robustness, RandomAndMutatedModulesLoadAndPlayWithinTheirLimits) {
  std::mt19937 rng(20261222);
  int loaded = 0, rows = 0;
  for (int m = 0; m < kModules; ++m) {
    const auto image = m % 2 == 0 ? RandomModule(rng) : MutatedModule(rng);
    const test::PlayResult result = PlayModule(image, kInterrupts);
    ASSERT_EQ(result.broken, "") << "module " << m;
    loaded += result.loaded ? 1 : 0;
    rows += result.rows;
  }
  // Most modules load and play their rows; the rest run out of DOS memory, as they may.
  EXPECT_GT(loaded, kModules * 9 / 10);
  EXPECT_GT(rows, loaded * 5);
}

// The same kinds of modules through the whole machine: the player's writes reach the card, which
// renders every voice they set up.
TEST(Robustness, MalformedModulesPlayThroughTheCard) {
  std::mt19937 rng(1222);
  int started = 0;
  for (int m = 0; m < 100; ++m) {
    const auto image = m % 2 == 0 ? RandomModule(rng) : MutatedModule(rng);
    platform::Machine pc;
    Player player(pc);
    pc.Run([&](platform::Pc&) {
      player.StartMusic(pc.ProgramSegment(), image.data());
      ++started;
      pc.AdvanceTo(pc.Now() + 2 * platform::kSecond);
      player.StopPlaying();
      player.FreePatterns();
    });
    ASSERT_EQ(pc.ReturnCode(), 0) << "module " << m;
    ASSERT_EQ(test::BrokenLimit(player.state()), "") << "module " << m;
  }
  EXPECT_GT(started, 50);  // the others need more DOS memory than the machine has, and say so
}

}  // namespace
}  // namespace player

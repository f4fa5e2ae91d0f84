// The three stored pictures: their size, values, background and bounds, the proportions of the
// trefoil, the logo's survival of the start-up softening, and that gen_pictures still makes
// exactly the committed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/common/png.h"
#include "tools/gen_pictures/previews.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPixels = kWidth * kHeight;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

tools::IndexedImage Load(const std::string& name) {
  tools::IndexedImage image;
  std::string error;
  EXPECT_TRUE(tools::DecodeIndexedPng(ReadFile(TREFOIL_SOURCE_DIR "/assets/" + name), image, error))
      << name << ": " << error;
  return image;
}

std::set<int> Values(const std::vector<std::uint8_t>& pixels) {
  return std::set<int>(pixels.begin(), pixels.end());
}

// Pixels reachable from `start` through 4-neighbours for which `member` holds.
template <typename Member>
std::vector<bool> Flood(const std::vector<int>& starts, Member member) {
  std::vector<bool> seen(kPixels, false);
  std::vector<int> stack;
  for (const int s : starts) {
    if (member(s) && !seen[s]) seen[s] = true, stack.push_back(s);
  }
  while (!stack.empty()) {
    const int p = stack.back();
    stack.pop_back();
    const int x = p % kWidth, y = p / kWidth;
    const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= kWidth || n[1] >= kHeight) continue;
      const int q = n[1] * kWidth + n[0];
      if (!seen[q] && member(q)) seen[q] = true, stack.push_back(q);
    }
  }
  return seen;
}

std::vector<int> Border() {
  std::vector<int> border;
  for (int x = 0; x < kWidth; ++x)
    border.push_back(x), border.push_back((kHeight - 1) * kWidth + x);
  for (int y = 0; y < kHeight; ++y)
    border.push_back(y * kWidth), border.push_back(y * kWidth + kWidth - 1);
  return border;
}

int Count(const std::vector<bool>& flags) {
  int n = 0;
  for (const bool f : flags) n += f;
  return n;
}

TEST(Pictures, AllThreeAre320By200IndexedWithAViewingPalette) {
  for (const char* name : {"portrait.png", "trefoil.png", "logo.png"}) {
    const tools::IndexedImage image = Load(name);
    EXPECT_EQ(image.width, kWidth) << name;
    EXPECT_EQ(image.height, kHeight) << name;
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(kPixels)) << name;
    ASSERT_EQ(image.palette.size(), 256u) << name;
    EXPECT_EQ(image.palette[0], (std::array<std::uint8_t, 3>{0, 0, 0})) << name;
  }
  // The portrait's and trefoil's palette is the ripple scenes' grey ramp: 91 almost white, pink
  // from 153; the logo's is the opening grey ramp, white from 64.
  const tools::IndexedImage portrait = Load("portrait.png"), logo = Load("logo.png");
  EXPECT_GE(portrait.palette[91][0], 240);
  EXPECT_EQ(portrait.palette[120], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(portrait.palette[153], (std::array<std::uint8_t, 3>{255, 101, 255}));
  EXPECT_EQ(logo.palette[63][0], 251);
  EXPECT_EQ(logo.palette[64], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(logo.palette[91], (std::array<std::uint8_t, 3>{255, 255, 255}));
}

TEST(Portrait, HasExactly58ValuesZeroAndSixToNinetyOne) {
  const std::set<int> values = Values(Load("portrait.png").pixels);
  EXPECT_EQ(values.size(), 58u);
  EXPECT_EQ(*values.begin(), 0);
  EXPECT_EQ(*std::next(values.begin()), 6);
  EXPECT_EQ(*values.rbegin(), 91);
}

TEST(Portrait, BackgroundIsAboutFortyThreePercentAndCleanAroundOneFigure) {
  const std::vector<std::uint8_t> p = Load("portrait.png").pixels;
  int background = 0;
  for (const std::uint8_t v : p) background += v == 0;
  EXPECT_NEAR(background / static_cast<double>(kPixels), 0.43, 0.01);
  // Every 0 is reached from the picture's edge: no holes of background inside the figure.
  const auto outside = Flood(Border(), [&](int i) { return p[i] == 0; });
  EXPECT_EQ(Count(outside), background);
  // Every other pixel belongs to one figure: no specks in the background.
  int first = 0;
  while (p[first] == 0) ++first;
  const auto figure = Flood({first}, [&](int i) { return p[i] != 0; });
  EXPECT_EQ(Count(figure), kPixels - background);
}

// A close head-and-shoulders portrait: the crown at the top, narrower than the head; the head a
// good third of the picture's width at the eyes and in its middle; the shoulders running out of
// both sides at the bottom.
TEST(Portrait, IsAHeadAndShouldersCentredInThePicture) {
  const std::vector<std::uint8_t> p = Load("portrait.png").pixels;
  auto span = [&](int y, int& left, int& right) {
    left = kWidth, right = -1;
    for (int x = 0; x < kWidth; ++x) {
      if (p[y * kWidth + x] != 0) left = std::min(left, x), right = std::max(right, x);
    }
  };
  int left = 0, right = 0;
  span(60, left, right);  // the head at the eyes
  const int head = right - left;
  EXPECT_GT(head, 100);
  EXPECT_LT(head, 160);
  EXPECT_NEAR((left + right) / 2.0, 160.0, 20.0);
  span(4, left, right);  // the crown
  EXPECT_GE(right, left);
  EXPECT_LT(right - left, head * 3 / 4);
  EXPECT_NEAR((left + right) / 2.0, 160.0, 25.0);
  span(199, left, right);  // the shoulders
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, kWidth - 1);
}

// Shoulders fall from the base of the neck and leave the picture's sides low: toward each side
// the figure's top edge only ever comes lower, by a good part of the head's height in all, and
// never runs along one row for long as a shelf would.
TEST(Portrait, ShouldersSlopeDownToBothSides) {
  const std::vector<std::uint8_t> p = Load("portrait.png").pixels;
  auto top = [&](int x) {
    int y = 0;
    while (y < kHeight && p[y * kWidth + x] == 0) ++y;
    return y;
  };
  for (const int side : {0, kWidth - 1}) {
    const int step = side == 0 ? 1 : -1, inner = side + step * 70;
    EXPECT_GE(top(side) - top(inner), 20) << "side " << side;
    int run = 0;
    for (int x = inner; x != side; x -= step) {
      EXPECT_GE(top(x - step), top(x)) << "column " << x - step;
      run = top(x - step) == top(x) ? run + 1 : 0;
      EXPECT_LT(run, 12) << "column " << x - step;
    }
  }
}

// A head's outline against the black is curved all the way: forehead, temple, cheekbone, the
// hollow under it and the jaw. From the crown to the chin neither side holds one column for more
// than about a centimetre and a half, as a ruled edge would.
TEST(Portrait, HeadsOutlineNeverRunsStraightDown) {
  const std::vector<std::uint8_t> p = Load("portrait.png").pixels;
  auto edge = [&](int y, bool left) {
    int x = left ? 0 : kWidth - 1;
    while (p[y * kWidth + x] == 0) x += left ? 1 : -1;
    return x;
  };
  for (const bool left : {true, false}) {
    int run = 0;
    for (int y = 11; y < 136; ++y) {
      run = edge(y, left) == edge(y - 1, left) ? run + 1 : 0;
      EXPECT_LE(run, 10) << (left ? "left" : "right") << " side, row " << y;
    }
  }
}

// A photograph has grain and continuous tone: nowhere inside the figure is a patch of one flat
// value, and neighbouring pixels differ by a few levels, not by large steps.
TEST(Portrait, HasPhotographicGrainWithoutFlatPatches) {
  const std::vector<std::uint8_t> p = Load("portrait.png").pixels;
  int blocks = 0, textured = 0;
  for (int by = 0; by + 8 <= kHeight; by += 8) {
    for (int bx = 0; bx + 8 <= kWidth; bx += 8) {
      std::set<int> values;
      for (int y = by; y < by + 8; ++y) {
        for (int x = bx; x < bx + 8; ++x) values.insert(p[y * kWidth + x]);
      }
      if (values.count(0) != 0) continue;
      ++blocks;
      textured += values.size() >= 5;
    }
  }
  ASSERT_GT(blocks, 300);
  EXPECT_GT(textured, blocks * 95 / 100);
  double steps = 0;
  int pairs = 0;
  for (int i = 0; i + 1 < kPixels; ++i) {
    if ((i + 1) % kWidth == 0 || p[i] == 0 || p[i + 1] == 0) continue;
    steps += std::abs(p[i] - p[i + 1]);
    ++pairs;
  }
  EXPECT_GT(steps / pairs, 1.0);
  EXPECT_LT(steps / pairs, 6.0);
}

// The trefoil measured from the picture, in units of the disc's radius R, with rows stretched
// by 6/5 so that the symbol is round on the 4:3 screen.
class Trefoil : public ::testing::Test {
 protected:
  void SetUp() override {
    p_ = Load("trefoil.png").pixels;
    int top = 100;
    while (At(160, top - 1) == 0) --top;
    radius_ = 100 - top;  // rows from the centre to the disc's edge, upward
  }
  int At(int x, int y) const { return p_[y * kWidth + x]; }
  // Value at angle `degrees` (0 = right, 90 = down) and distance r × R from the centre.
  int Polar(double degrees, double r) const {
    const double a = degrees * 3.14159265358979 / 180.0;
    const double x = 160.0 + r * radius_ * 1.2 * std::cos(a), y = 100.0 + r * radius_ * std::sin(a);
    return At(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  }
  std::vector<std::uint8_t> p_;
  int radius_ = 0;
};

TEST_F(Trefoil, HoldsOnlySymbolAndBackgroundValues) {
  EXPECT_EQ(Values(p_), (std::set<int>{0, 63}));
  EXPECT_GE(radius_, 15);  // large: the lower blade reaches 5 R below the centre
}

TEST_F(Trefoil, HasTheSignsProportions) {
  for (double degrees = 0; degrees < 360; degrees += 5) {
    EXPECT_EQ(Polar(degrees, 0.85), 0) << "disc at " << degrees;
    EXPECT_EQ(Polar(degrees, 1.25), 63) << "ring at " << degrees;
    EXPECT_EQ(Polar(degrees, 5.2), 63) << "outside at " << degrees;
    // Blades centred at 90° (down), 210° and 330°, each 60° wide; gaps between them.
    const double offset = std::fmod(degrees - 90.0 + 360.0 + 60.0, 120.0) - 60.0;
    if (std::abs(offset) <= 26.0) {
      for (const double r : {1.65, 3.0, 4.85})
        EXPECT_EQ(Polar(degrees, r), 0) << degrees << " " << r;
    } else if (std::abs(offset) >= 34.0) {
      for (const double r : {1.65, 3.0, 4.85})
        EXPECT_EQ(Polar(degrees, r), 63) << degrees << " " << r;
    }
  }
}

TEST_F(Trefoil, IsCentredMirroredAndClearOfTheLaterBand) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth / 2; ++x)
      ASSERT_EQ(At(x, y), At(kWidth - 1 - x, y)) << x << "," << y;
  }
  int top = kHeight, bottom = -1;
  for (int i = 0; i < kPixels; ++i) {
    if (p_[i] == 0) top = std::min(top, i / kWidth), bottom = std::max(bottom, i / kWidth);
  }
  EXPECT_NEAR(bottom - 100, 5 * radius_, 1);  // the lower blade ends at 5 R
  EXPECT_GE(top, 14);                         // rows 0..13 and from 187 are filled later
  EXPECT_LE(bottom, 186);
  EXPECT_GT(bottom - top, 150);
}

TEST(Logo, Is91OnZeroInsideItsBox) {
  const std::vector<std::uint8_t> p = Load("logo.png").pixels;
  EXPECT_EQ(Values(p), (std::set<int>{0, 91}));
  int top = kHeight, bottom = -1, left = kWidth, right = -1;
  for (int i = 0; i < kPixels; ++i) {
    if (p[i] == 0) continue;
    top = std::min(top, i / kWidth), bottom = std::max(bottom, i / kWidth);
    left = std::min(left, i % kWidth), right = std::max(right, i % kWidth);
  }
  EXPECT_GE(top, 27);
  EXPECT_LE(bottom, 169);
  EXPECT_GE(left, 73);
  EXPECT_LE(right, 243);
  EXPECT_GT(right - left, 150);  // it uses its width
}

// The name is ten letters, each one piece, standing apart; after the softening the opening
// palette shows index 64 and above as white: the letters keep a white core and the gaps
// between them stay grey or black.
TEST(Logo, NameSurvivesTheSoftening) {
  const std::vector<std::uint8_t> p = Load("logo.png").pixels;
  const std::vector<std::uint8_t> soft = tools::pictures::SoftenedLogo(p);
  constexpr int kNameTop = 125;
  int letters = 0;
  std::vector<bool> counted(kPixels, false);
  for (int i = kNameTop * kWidth; i < kPixels; ++i) {
    if (p[i] == 0 || counted[i]) continue;
    const auto letter = Flood({i}, [&](int q) { return q >= kNameTop * kWidth && p[q] != 0; });
    int ink = 0, white = 0;
    for (int q = 0; q < kPixels; ++q) {
      if (!letter[q]) continue;
      counted[q] = true;
      ++ink;
      white += soft[q] >= 64;
    }
    ++letters;
    EXPECT_GT(white, ink / 3) << "letter " << letters;
  }
  EXPECT_EQ(letters, 10);
  for (int x = 73; x <= 243; ++x) {
    bool ink = false;
    for (int y = kNameTop; y < 170; ++y) ink = ink || p[y * kWidth + x] != 0;
    if (ink) continue;
    for (int y = kNameTop; y < 170; ++y) EXPECT_LT(soft[y * kWidth + x], 64) << x << "," << y;
  }
}

TEST(Logo, EmblemAboveTheNameKeepsAWhiteCore) {
  const std::vector<std::uint8_t> p = Load("logo.png").pixels;
  const std::vector<std::uint8_t> soft = tools::pictures::SoftenedLogo(p);
  int ink = 0, white = 0;
  for (int i = 27 * kWidth; i < 120 * kWidth; ++i) {
    ink += p[i] != 0;
    white += p[i] != 0 && soft[i] >= 64;
  }
  EXPECT_GT(ink, 2000);
  EXPECT_GT(white, ink / 3);
}

TEST(Pictures, GeneratorReproducesTheCommittedFiles) {
  const std::filesystem::path folder = std::filesystem::current_path() / "pictures_regenerated";
  std::filesystem::create_directories(folder);
  const std::string command =
      std::string("'") + TREFOIL_GEN_PICTURES + "' '" + folder.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"portrait.png", "trefoil.png", "logo.png"}) {
    EXPECT_EQ(ReadFile((folder / name).string()),
              ReadFile(TREFOIL_SOURCE_DIR "/assets/" + std::string(name)))
        << name << " differs from what gen_pictures makes";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

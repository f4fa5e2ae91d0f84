// The seven stored palettes as the program image carries them: every entry the show's looks
// depend on, the shape of every run, and that the committed files are what the generator
// makes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "assets/assets.h"
#include "tools/common/frame_image.h"
#include "tools/embed/palette_file.h"
#include "tools/gen_palettes/palette_design.h"

namespace {

// The enumerators double as the numbers passed to assets::Palette, so their order must stay that
// of the embedded palettes, 0 to 6.
enum Palette { kPicture, kStored1, kStored2, kStored3, kStored4, kStored5, kStored6 };
// The order is that of the bytes within an entry, since Value adds the enumerator to the entry's
// offset.
enum Component { kRed, kGreen, kBlue };

// Entries lie one after another, three components each: entry 64's blue is element 64 × 3 + 2 =
// 194. Nothing is range-checked here, so callers must stay within palettes 0..6 and entries
// 0..255.
int Value(int palette, int entry, int component) {
  return assets::Palette(palette)[static_cast<std::size_t>(entry * 3 + component)];
}

// The colours are the expected six-bit levels, 0..63, not the 8-bit values of the palette files.
struct Entry {
  int palette, entry, red, green, blue;
};

// Entries the looks depend on: run ends and the named values inside runs.
constexpr Entry kTellingEntries[] = {
    {kPicture, 0, 0, 0, 0},      {kPicture, 1, 0, 0, 0},      {kPicture, 32, 20, 20, 20},
    {kPicture, 64, 42, 42, 42},  {kPicture, 95, 63, 63, 63},  {kPicture, 153, 63, 25, 63},
    {kPicture, 200, 63, 30, 63}, {kPicture, 254, 63, 36, 63}, {kPicture, 255, 63, 36, 63},
    {kStored1, 64, 31, 6, 6},    {kStored1, 127, 63, 14, 14}, {kStored1, 128, 63, 13, 13},
    {kStored1, 170, 63, 1, 1},   {kStored1, 194, 63, 1, 1},   {kStored1, 253, 63, 61, 61},
    {kStored1, 254, 63, 63, 63}, {kStored1, 255, 63, 36, 63}, {kStored2, 64, 0, 0, 31},
    {kStored2, 127, 0, 0, 63},   {kStored2, 194, 1, 1, 63},   {kStored2, 253, 61, 61, 63},
    {kStored2, 254, 63, 63, 63}, {kStored2, 255, 0, 63, 0},   {kStored3, 63, 0, 0, 63},
    {kStored3, 119, 0, 54, 63},  {kStored3, 120, 0, 56, 63},  {kStored3, 127, 0, 63, 63},
    {kStored3, 190, 61, 63, 63}, {kStored3, 191, 63, 63, 63}, {kStored3, 192, 63, 63, 61},
    {kStored3, 224, 46, 63, 29}, {kStored3, 255, 0, 63, 0},   {kStored4, 63, 0, 63, 0},
    {kStored4, 64, 0, 63, 0},    {kStored4, 95, 0, 63, 62},   {kStored4, 96, 0, 62, 63},
    {kStored4, 127, 0, 0, 63},   {kStored4, 128, 0, 0, 63},   {kStored4, 144, 0, 17, 63},
    {kStored4, 145, 0, 15, 63},  {kStored4, 157, 0, 0, 63},   {kStored4, 158, 0, 0, 63},
    {kStored4, 207, 63, 0, 63},  {kStored4, 208, 63, 0, 61},  {kStored4, 254, 63, 0, 0},
    {kStored4, 255, 63, 0, 0},   {kStored5, 63, 0, 63, 63},   {kStored5, 64, 0, 62, 63},
    {kStored5, 127, 63, 63, 63}, {kStored5, 255, 63, 0, 63},  {kStored6, 63, 63, 29, 0},
    {kStored6, 64, 63, 29, 0},   {kStored6, 127, 63, 63, 0},  {kStored6, 128, 63, 61, 0},
    {kStored6, 174, 63, 0, 0},   {kStored6, 179, 63, 0, 1},   {kStored6, 254, 63, 0, 32},
    {kStored6, 255, 63, 63, 63},
};

TEST(StoredPalettes, TellingEntriesAndBlackEntryZero) {
  for (int p = 0; p < 7; ++p) {
    // 256 entries of three components make 768. The assertion ends the test on a wrong size,
    // before Value indexes that palette; the whole loop runs before the table below is looked up.
    ASSERT_EQ(assets::Palette(p).size(), 768u) << p;
    EXPECT_EQ(Value(p, 0, kRed) + Value(p, 0, kGreen) + Value(p, 0, kBlue), 0) << p;
  }
  for (const Entry& e : kTellingEntries) {
    EXPECT_EQ(Value(e.palette, e.entry, kRed), e.red) << e.palette << ":" << e.entry;
    EXPECT_EQ(Value(e.palette, e.entry, kGreen), e.green) << e.palette << ":" << e.entry;
    EXPECT_EQ(Value(e.palette, e.entry, kBlue), e.blue) << e.palette << ":" << e.entry;
  }
  // A number just outside 0..6 on either side must give an empty result.
  EXPECT_TRUE(assets::Palette(7).empty());
  EXPECT_TRUE(assets::Palette(-1).empty());
}

// A component given by a formula over entries first..last: value = slope × n + offset.
struct Formula {
  // Both ends are included, and n is the entry's own number, not its position in the run. The
  // offset therefore also cancels the run's start: slope 1 and offset -193 give 1 at entry 194.
  int palette, first, last, component, slope, offset;
};

// Slope 0 states a constant. A ramp that skips a level needs two rows: kStored1's green reaches
// 222 - 193 = 29 at entry 222 and goes on with 223 - 192 = 31 at entry 223, so 30 never occurs.
constexpr Formula kFormulas[] = {
    // constant runs
    {kPicture, 96, 152, kRed, 0, 63},
    {kPicture, 96, 152, kGreen, 0, 63},
    {kPicture, 96, 152, kBlue, 0, 63},
    {kPicture, 153, 255, kRed, 0, 63},
    {kPicture, 153, 255, kBlue, 0, 63},
    {kStored1, 171, 193, kRed, 0, 63},
    {kStored1, 171, 193, kGreen, 0, 0},
    {kStored1, 171, 193, kBlue, 0, 0},
    {kStored2, 128, 193, kRed, 0, 0},
    {kStored2, 128, 193, kGreen, 0, 0},
    {kStored2, 128, 193, kBlue, 0, 63},
    {kStored3, 64, 65, kGreen, 0, 0},
    {kStored3, 128, 129, kRed, 0, 0},
    {kStored5, 128, 254, kRed, 0, 63},
    {kStored5, 128, 254, kGreen, 0, 63},
    {kStored5, 128, 254, kBlue, 0, 63},
    {kStored5, 64, 65, kRed, 0, 0},
    {kStored5, 64, 119, kGreen, 0, 62},
    {kStored5, 120, 127, kGreen, 0, 63},
    {kStored6, 175, 178, kRed, 0, 63},
    {kStored6, 175, 178, kGreen, 0, 0},
    {kStored6, 175, 178, kBlue, 0, 0},
    {kStored4, 64, 95, kGreen, 0, 63},
    {kStored4, 96, 127, kBlue, 0, 63},
    // exact ramps
    {kStored1, 194, 222, kGreen, 1, -193},
    {kStored1, 194, 222, kBlue, 1, -193},
    {kStored1, 223, 253, kGreen, 1, -192},
    {kStored1, 223, 253, kBlue, 1, -192},
    {kStored2, 194, 222, kRed, 1, -193},
    {kStored2, 194, 222, kGreen, 1, -193},
    {kStored2, 223, 253, kRed, 1, -192},
    {kStored2, 223, 253, kGreen, 1, -192},
    {kStored3, 1, 52, kBlue, 1, -1},
    {kStored3, 53, 63, kBlue, 1, 0},
    {kStored3, 66, 119, kGreen, 1, -65},
    {kStored3, 120, 127, kGreen, 1, -64},
    {kStored3, 130, 190, kRed, 1, -129},
    {kStored4, 1, 52, kGreen, 1, -1},
    {kStored4, 53, 63, kGreen, 1, 0},
    {kStored4, 64, 95, kBlue, 2, -128},
    {kStored4, 96, 127, kGreen, -2, 254},
    {kStored5, 1, 52, kGreen, 1, -1},
    {kStored5, 1, 52, kBlue, 1, -1},
    {kStored5, 53, 63, kGreen, 1, 0},
    {kStored5, 53, 63, kBlue, 1, 0},
    {kStored5, 66, 126, kRed, 1, -65},
    {kStored6, 1, 52, kRed, 1, -1},
    {kStored6, 53, 63, kRed, 1, 0},
};

// Equality is exact here; runs that only come close to a line belong in the slope table or the
// approximate test below.
TEST(StoredPalettes, RunsGivenByFormulaHoldAtEveryEntry) {
  for (const Formula& f : kFormulas) {
    for (int n = f.first; n <= f.last; ++n) {
      EXPECT_EQ(Value(f.palette, n, f.component), f.slope * n + f.offset)
          << "palette " << f.palette << " entry " << n << " component " << f.component;
    }
  }
}

// A run described only by its ends: every step goes one way, by at most maxStep.
struct Slope {
  // Both ends are included; maxStep is a size in levels without sign, whichever way the run goes.
  int palette, first, last, component, maxStep;
};

// A run that turns has to be split at the turn, because each row has a single direction:
// kStored4's green climbs to 17 at entry 144 and is back at 15 at entry 145, where the next row
// starts. A limit of 2 is needed where the range exceeds the number of steps, as in kStored4's
// red, 0 to 63 between entries 158 and 207, which is 63 levels in 49 steps.
constexpr Slope kSlopes[] = {
    {kPicture, 0, 95, kRed, 1},      {kPicture, 0, 95, kGreen, 1},
    {kPicture, 0, 95, kBlue, 1},     {kPicture, 153, 255, kGreen, 1},
    {kStored1, 0, 127, kRed, 1},     {kStored1, 0, 127, kGreen, 1},
    {kStored1, 0, 127, kBlue, 1},    {kStored1, 128, 170, kGreen, 1},
    {kStored1, 128, 170, kBlue, 1},  {kStored2, 0, 127, kBlue, 1},
    {kStored3, 192, 255, kRed, 2},   {kStored3, 192, 255, kBlue, 1},
    {kStored4, 128, 144, kGreen, 2}, {kStored4, 145, 157, kGreen, 2},
    {kStored4, 158, 207, kRed, 2},   {kStored4, 208, 255, kBlue, 2},
    {kStored6, 0, 63, kGreen, 1},    {kStored6, 64, 127, kGreen, 1},
    {kStored6, 128, 174, kGreen, 2}, {kStored6, 179, 254, kBlue, 1},
};

TEST(StoredPalettes, RunsBetweenTheirEndsAreSmoothAndOneWay) {
  for (const Slope& s : kSlopes) {
    // The two ends decide the direction. Equal ends count as falling, and then only a completely
    // flat run can pass.
    const int direction =
        Value(s.palette, s.last, s.component) > Value(s.palette, s.first, s.component) ? 1 : -1;
    // Starting at the second entry keeps the jump from the preceding run out of the check.
    for (int n = s.first + 1; n <= s.last; ++n) {
      const int step = Value(s.palette, n, s.component) - Value(s.palette, n - 1, s.component);
      // Multiplying by the direction makes a step the right way positive: a fall of 2 in a falling
      // run becomes 2. Steps of 0 pass, so a level may repeat.
      EXPECT_GE(step * direction, 0) << "palette " << s.palette << " entry " << n << " turns back";
      EXPECT_LE(step * direction, s.maxStep) << "palette " << s.palette << " entry " << n;
    }
  }
}

// The slope table allows any one-way fall, so the bend is pinned here. With the ends from the
// entry table, red loses 63 - 46 = 17 levels up to entry 224 and the other 46 after it.
TEST(StoredPalettes, RedOfTheLastBandOfStoredPalette3FallsSlowlyFirstThenFaster) {
  EXPECT_EQ(Value(kStored3, 195, kRed), 62);
  EXPECT_EQ(Value(kStored3, 240, kRed), 25);
  EXPECT_EQ(Value(kStored3, 254, kBlue), 0);
  // The fall over the first 32 entries is smaller than over the last 31.
  EXPECT_LT(Value(kStored3, 192, kRed) - Value(kStored3, 224, kRed),
            Value(kStored3, 224, kRed) - Value(kStored3, 255, kRed));
}

// These ramps were not laid on a whole-number formula, so each gets a tolerance in levels. Entry
// 64 of kStored1 has red 31 against 64 / 2 = 32, which uses up the full 1.0 allowed.
TEST(StoredPalettes, ApproximateRampsStayNearTheirLines) {
  for (int n = 0; n <= 127; ++n) {
    EXPECT_NEAR(Value(kStored1, n, kRed), n / 2.0, 1.0) << n;
    EXPECT_NEAR(Value(kStored2, n, kBlue), n / 2.0, 1.0) << n;
    // Entry 64's green, 6, already lies 1.1 below n / 9.
    EXPECT_NEAR(Value(kStored1, n, kGreen), n / 9.0, 1.5) << n;
  }
  for (int n = 0; n <= 63; ++n) EXPECT_NEAR(Value(kStored6, n, kGreen), 0.46 * n, 1.0) << n;
  // The line joins 0 at entry 0 to 63 at entry 95. Entry 32 holds 20 where the line gives 21.2, so
  // a tolerance of 1.0 would be too tight.
  for (int n = 0; n <= 95; ++n) EXPECT_NEAR(Value(kPicture, n, kRed), 63.0 * n / 95, 1.35) << n;
}

// Binary mode keeps line ends as stored, so the comparison is byte for byte. A file that can't be
// opened comes back as an empty string, which the caller has to check for.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed text is the link between two comparisons: it must equal what the generator
// formats, and once parsed it must equal the embedded values. Changing a design therefore means
// writing the palette file again and rebuilding.
TEST(StoredPalettes, CommittedFilesAreWhatTheGeneratorWritesAndWhatIsEmbedded) {
  for (int p = 0; p < tools::kStoredPaletteCount; ++p) {
    const std::string path =
        std::string(TREFOIL_SOURCE_DIR "/assets/palettes/") + tools::StoredPaletteFileName(p);
    const std::string committed = ReadText(path);
    // Stops at a missing file, so that it is reported by its path and not as a difference in
    // content.
    ASSERT_FALSE(committed.empty()) << path;
    const tools::PaletteValues designed = tools::DesignedPalette(p);
    EXPECT_EQ(tools::FormatGimpPalette(tools::StoredPaletteName(p), designed), committed) << path;
    tools::DacPalette parsed{};
    ASSERT_FALSE(tools::ParseGimpPalette(committed, parsed)) << path;
    const auto embedded = assets::Palette(p);
    // Passing both end iterators makes a difference in length a mismatch too, instead of reading
    // past the shorter range.
    EXPECT_TRUE(std::equal(parsed.begin(), parsed.end(), embedded.begin(), embedded.end())) << path;
  }
}

// The first loop shows that no six-bit level is lost on its way through a palette file. The second
// takes all 256 file values, including those that widening never produces, such as a colour edited
// by hand.
TEST(PaletteFile, EightBitFormRoundTripsEverySixBitValueAndNarrowsToTheNearest) {
  for (int v = 0; v < 64; ++v) {
    EXPECT_EQ(tools::NarrowComponent(tools::WidenComponent(static_cast<std::uint8_t>(v))), v);
  }
  for (int c = 0; c < 256; ++c) {
    // Neighbouring levels lie 255 / 63 ≈ 4.05 apart in 8-bit terms, so the nearest is at most half
    // of that, 255 / 126 ≈ 2.02, away. For c = 2, level 0 is 2 away and passes, while level 1 is
    // 2.05 away and would fail. The 1e-9 only absorbs floating-point rounding.
    EXPECT_LE(std::abs(tools::NarrowComponent(c) * 255.0 / 63 - c), 255.0 / 126 + 1e-9) << c;
  }
}

}  // namespace

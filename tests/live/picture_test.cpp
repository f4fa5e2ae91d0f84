// Where the picture goes in the window and how it is scaled; the frame as pixels.
#include "frontends/live/picture.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace frontends {
namespace {

struct LayoutCase {
  int windowW, windowH, sourceW, sourceH;
  PictureLayout want;
};

void ExpectLayouts(std::span<const LayoutCase> cases, Scaling scaling) {
  for (const LayoutCase& c : cases) {
    const PictureLayout got = LayoutPicture(c.windowW, c.windowH, c.sourceW, c.sourceH, scaling);
    SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH << " " << c.sourceW);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_EQ(got.prescaleX, c.want.prescaleX);
    EXPECT_EQ(got.prescaleY, c.want.prescaleY);
    EXPECT_EQ(got.exact, c.want.exact);
  }
}

TEST(Picture, LayoutIsFourByThreeIntegerWhereItFitsElseSharpBilinear) {
  const LayoutCase cases[] = {
      // Graphics: 1600×1200 is 5 × 6 exactly; a larger window centres the largest multiple.
      {1600, 1200, 320, 200, {0, 0, 1600, 1200, 5, 6, true}},
      {1920, 1200, 320, 200, {160, 0, 1600, 1200, 5, 6, true}},
      {3300, 2500, 320, 200, {50, 50, 3200, 2400, 10, 12, true}},
      // Smaller windows: the largest 4:3 rectangle, prescaled by whole factors, then filtered.
      {1920, 1080, 320, 200, {240, 0, 1440, 1080, 4, 5, false}},
      {1120, 840, 320, 200, {0, 0, 1120, 840, 3, 4, false}},
      {800, 900, 320, 200, {0, 150, 800, 600, 2, 3, false}},
      // The text page fills the same rectangle as the graphics in every window.
      {1600, 1200, 720, 400, {0, 0, 1600, 1200, 2, 3, false}},
      {1920, 1080, 720, 400, {240, 0, 1440, 1080, 2, 2, false}},
      // Below the source size no prescale, just filtering down.
      {300, 200, 720, 400, {17, 0, 266, 200, 1, 1, false}},
  };
  ExpectLayouts(cases, Scaling::Sharp);
}

TEST(Picture, IntegerScalingTakesWholeMultiplesNearestFourByThree) {
  const LayoutCase cases[] = {
      // Exactly 4:3 where 5 × 6 fits, centred with black borders.
      {1600, 1200, 320, 200, {0, 0, 1600, 1200, 5, 6, true}},
      {1920, 1200, 320, 200, {160, 0, 1600, 1200, 5, 6, true}},
      {3300, 2500, 320, 200, {50, 50, 3200, 2400, 10, 12, true}},
      // Smaller: the largest multiple within 12.5 % of 4:3 (1.28 and 1.2) ...
      {1920, 1080, 320, 200, {320, 40, 1280, 1000, 4, 5, true}},
      {1280, 960, 320, 200, {160, 80, 960, 800, 3, 4, true}},
      // ... or, where none is that near, the nearest shape, the larger of equals.
      {640, 480, 320, 200, {0, 40, 640, 400, 2, 2, true}},
      {1024, 768, 320, 200, {32, 84, 960, 600, 3, 3, true}},
      // The text page: 1440×1200 is 1.2, the nearest whole multiples come to 4:3.
      {1600, 1200, 720, 400, {80, 0, 1440, 1200, 2, 3, true}},
      // Too small for the page at 1×: scaled sharply.
      {640, 480, 720, 400, {0, 0, 640, 480, 1, 1, false}},
  };
  ExpectLayouts(cases, Scaling::Integer);
}

TEST(Picture, ANoteIsTheTextFontWhiteOnATranslucentBox) {
  const NoteImage note = DrawNote("Hi");
  ASSERT_EQ(note.width, 2 * 8 + 8);
  ASSERT_EQ(note.height, 16 + 8);
  const auto at = [&note](int x, int y) { return note.pixels[y * note.width + x]; };
  int inked = 0;
  for (const std::uint32_t pixel : note.pixels) {
    EXPECT_TRUE(pixel == 0xFFFFFFFFu || pixel == 0xB0000000u);
    inked += pixel == 0xFFFFFFFFu;
  }
  EXPECT_GT(inked, 20);
  // The H's two stems on the cell's rows of capitals, nothing in the padding.
  EXPECT_EQ(at(4 + 0, 4 + 6), 0xFFFFFFFFu);
  EXPECT_EQ(at(0, 0), 0xB0000000u);
  EXPECT_EQ(at(note.width - 1, note.height - 1), 0xB0000000u);
  EXPECT_EQ(NoteScale(480), 1);
  EXPECT_EQ(NoteScale(1200), 2);
}

TEST(Picture, DefaultWindowIsExactWhereTheDisplayAllowsElseFourByThree) {
  EXPECT_EQ(DefaultWindowSize(2560, 1400), (std::pair{1600, 1200}));
  EXPECT_EQ(DefaultWindowSize(1920, 1040), (std::pair{1212, 910}));
  EXPECT_EQ(DefaultWindowSize(1280, 1024), (std::pair{1120, 840}));
  EXPECT_EQ(DefaultWindowSize(800, 1200), (std::pair{700, 524}));  // a portrait display
}

platform::ScannedFrame FrameOf(std::uint8_t mode, const std::vector<std::uint8_t>& content,
                               const std::vector<std::uint8_t>& dac) {
  platform::ScannedFrame frame;
  frame.mode = mode;
  (mode == platform::kGraphicsMode ? frame.pixels : frame.text) = content;
  frame.dac = dac;
  return frame;
}

TEST(Picture, GraphicsPixelsGoThroughTheDac) {
  std::vector<std::uint8_t> pixels(platform::kScreenBytes, 0), dac(768, 0);
  pixels[1] = 5;
  pixels[platform::kScreenBytes - 1] = 255;
  dac[5 * 3] = 63;        // entry 5: bright red
  dac[255 * 3 + 2] = 32;  // entry 255: mid blue
  const platform::ScannedFrame frame = FrameOf(platform::kGraphicsMode, pixels, dac);
  FramePixels converted;
  EXPECT_TRUE(converted.Convert(frame));
  ASSERT_EQ(converted.width(), 320);
  ASSERT_EQ(converted.height(), 200);
  EXPECT_EQ(converted.pixels()[0], 0xFF000000u);
  EXPECT_EQ(converted.pixels()[1], 0xFFFF0000u);
  EXPECT_EQ(converted.pixels().back(), 0xFF000082u);  // 32 × 255 / 63 = 129.5 -> 130
  EXPECT_FALSE(converted.Convert(frame));             // the same frame again: nothing to present
  dac[5 * 3] = 0;  // only the palette changes: it is a new picture
  EXPECT_TRUE(converted.Convert(frame));
  EXPECT_EQ(converted.pixels()[1], 0xFF000000u);
}

TEST(Picture, TextPagesAre720By400InTheTextColours) {
  std::vector<std::uint8_t> text(platform::kTextBytes, 0), dac(768, 0);
  for (int i = 0; i < 2000; ++i) text[2 * i + 1] = 0x0F;
  text[0] = 0xDB;  // a full block in the top left cell, bright white
  for (int c = 0; c < 3; ++c) dac[63 * 3 + c] = 63;  // text colour 15 is DAC entry 63
  FramePixels converted;
  EXPECT_TRUE(converted.Convert(FrameOf(platform::kTextMode, text, dac)));
  ASSERT_EQ(converted.width(), 720);
  ASSERT_EQ(converted.height(), 400);
  EXPECT_EQ(converted.pixels()[0], 0xFFFFFFFFu);
  EXPECT_EQ(converted.pixels()[8], 0xFFFFFFFFu);  // C0h-DFh fill the ninth column too
  EXPECT_EQ(converted.pixels()[9], 0xFF000000u);
  EXPECT_EQ(converted.pixels()[15 * 720 + 7], 0xFFFFFFFFu);
  EXPECT_EQ(converted.pixels()[16 * 720], 0xFF000000u);
}

}  // namespace
}  // namespace frontends

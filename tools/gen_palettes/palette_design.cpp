#include "tools/gen_palettes/palette_design.h"

#include <vector>

namespace tools {
namespace {

// A point a component passes through: at `entry` it has `value`.
struct Knot {
  int entry;
  int value;
};
// One component over a run: linear between neighbouring knots, rounded to the nearest (halves
// away from zero), and held at the first or last knot's value outside them. One knot is a
// constant.
using Curve = std::vector<Knot>;

// Entries first..last, each component following its curve.
struct Run {
  int first, last;
  Curve red, green, blue;
};

const Curve kZero{{0, 0}};
const Curve kFull{{0, 63}};

int DivideRounded(int numerator, int denominator) {
  const int half = denominator / 2;
  return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

int CurveValue(const Curve& curve, int entry) {
  if (entry <= curve.front().entry) return curve.front().value;
  for (std::size_t k = 1; k < curve.size(); ++k) {
    const Knot& a = curve[k - 1];
    const Knot& b = curve[k];
    if (entry <= b.entry) {
      return a.value + DivideRounded((b.value - a.value) * (entry - a.entry), b.entry - a.entry);
    }
  }
  return curve.back().value;
}

PaletteValues Render(const std::vector<Run>& runs) {
  PaletteValues values{};
  for (const Run& run : runs) {
    for (int n = run.first; n <= run.last; ++n) {
      values[n * 3] = static_cast<std::uint8_t>(CurveValue(run.red, n));
      values[n * 3 + 1] = static_cast<std::uint8_t>(CurveValue(run.green, n));
      values[n * 3 + 2] = static_cast<std::uint8_t>(CurveValue(run.blue, n));
    }
  }
  return values;
}

// The opening ramp of StoredPalette3 to 6: n − 1 for entries 1 to 52, n for 53 to 63.
const Curve kRampLow{{1, 0}, {52, 51}};
const Curve kRampHigh{{53, 53}, {63, 63}};

// The grey of PicturePalette: 63 × (n − 1) / 94 rounded down, black at entries 0 and 1 and
// white at 95, one knot an entry.
Curve PictureGrey() {
  Curve grey;
  for (int n = 1; n <= 95; ++n) grey.push_back({n, 63 * (n - 1) / 94});
  return grey;
}

// Grey ramp over 0..95, then white, then a pink band whose green rises from 25 to 36.
std::vector<Run> PicturePaletteRuns() {
  const Curve grey = PictureGrey();
  return {{0, 0, kZero, kZero, kZero},
          {1, 95, grey, grey, grey},
          {96, 152, kFull, kFull, kFull},
          {153, 255, kFull, {{153, 25}, {200, 30}, {254, 36}}, kFull}};
}

// Red: a dark red ramp, a fall to pure red, a rise towards white.
std::vector<Run> StoredPalette1Runs() {
  const Curve dim{{0, 0}, {64, 6}, {127, 14}};
  const Curve fall{{128, 13}, {170, 1}};
  const Curve riseLow{{194, 1}, {222, 29}};
  const Curve riseHigh{{223, 31}, {253, 61}};
  return {{0, 127, {{0, 0}, {64, 31}, {127, 63}}, dim, dim},
          {128, 170, kFull, fall, fall},
          {171, 193, kFull, kZero, kZero},
          {194, 222, kFull, riseLow, riseLow},
          {223, 253, kFull, riseHigh, riseHigh},
          {254, 254, kFull, kFull, kFull},
          {255, 255, kFull, {{0, 36}}, kFull}};
}

// Blue: a ramp to pure blue, pure blue, a rise towards white; a green last entry.
std::vector<Run> StoredPalette2Runs() {
  const Curve riseLow{{194, 1}, {222, 29}};
  const Curve riseHigh{{223, 31}, {253, 61}};
  return {{0, 127, kZero, kZero, {{0, 0}, {64, 31}, {127, 63}}},
          {128, 193, kZero, kZero, kFull},
          {194, 222, riseLow, riseLow, kFull},
          {223, 253, riseHigh, riseHigh, kFull},
          {254, 254, kFull, kFull, kFull},
          {255, 255, kZero, kFull, kZero}};
}

// Blue, cyan, white, green: the red of the last band falls slowly first, then faster.
std::vector<Run> StoredPalette3Runs() {
  const Curve lastRed{{192, 63}, {195, 62}, {224, 46}, {240, 25}, {255, 0}};
  return {{0, 0, kZero, kZero, kZero},
          {1, 52, kZero, kZero, kRampLow},
          {53, 63, kZero, kZero, kRampHigh},
          {64, 65, kZero, kZero, kFull},
          {66, 119, kZero, {{66, 1}, {119, 54}}, kFull},
          {120, 127, kZero, {{120, 56}, {127, 63}}, kFull},
          {128, 129, kZero, kFull, kFull},
          {130, 190, {{130, 1}, {190, 61}}, kFull, kFull},
          {191, 191, kFull, kFull, kFull},
          {192, 255, lastRed, kFull, {{192, 61}, {253, 0}}}};
}

// Green, cyan, blue, magenta, red.
std::vector<Run> StoredPalette4Runs() {
  return {{0, 0, kZero, kZero, kZero},
          {1, 52, kZero, kRampLow, kZero},
          {53, 63, kZero, kRampHigh, kZero},
          {64, 95, kZero, kFull, {{64, 0}, {95, 62}}},
          {96, 127, kZero, {{96, 62}, {127, 0}}, kFull},
          {128, 144, kZero, {{128, 0}, {144, 17}}, kFull},
          {145, 157, kZero, {{145, 15}, {157, 0}}, kFull},
          {158, 207, {{158, 0}, {207, 63}}, kZero, kFull},
          {208, 255, kFull, kZero, {{208, 61}, {254, 0}}}};
}

// Cyan and white, with a magenta last entry.
std::vector<Run> StoredPalette5Runs() {
  const Curve red{{66, 1}, {126, 61}};
  return {{0, 0, kZero, kZero, kZero},           {1, 52, kZero, kRampLow, kRampLow},
          {53, 63, kZero, kRampHigh, kRampHigh}, {64, 65, kZero, {{0, 62}}, kFull},
          {66, 119, red, {{0, 62}}, kFull},      {120, 126, red, kFull, kFull},
          {127, 254, kFull, kFull, kFull},       {255, 255, kFull, kZero, kFull}};
}

// Fire: red to orange to yellow, back to red, then a faint violet; a white last entry.
std::vector<Run> StoredPalette6Runs() {
  const Curve orange{{0, 0}, {63, 29}};
  return {{0, 0, kZero, kZero, kZero},
          {1, 52, kRampLow, orange, kZero},
          {53, 63, kRampHigh, orange, kZero},
          {64, 127, kFull, {{64, 29}, {127, 63}}, kZero},
          {128, 174, kFull, {{128, 61}, {174, 0}}, kZero},
          {175, 178, kFull, kZero, kZero},
          {179, 254, kFull, kZero, {{179, 1}, {254, 32}}},
          {255, 255, kFull, kFull, kFull}};
}

}  // namespace

PaletteValues DesignedPalette(int index) {
  switch (index) {
    case 0: return Render(PicturePaletteRuns());
    case 1: return Render(StoredPalette1Runs());
    case 2: return Render(StoredPalette2Runs());
    case 3: return Render(StoredPalette3Runs());
    case 4: return Render(StoredPalette4Runs());
    case 5: return Render(StoredPalette5Runs());
    default: return Render(StoredPalette6Runs());
  }
}

std::string StoredPaletteName(int index) {
  return index == 0 ? "PicturePalette" : "StoredPalette" + std::to_string(index);
}

std::string StoredPaletteFileName(int index) {
  return index == 0 ? "picture_palette.gpl" : "stored_palette_" + std::to_string(index) + ".gpl";
}

}  // namespace tools

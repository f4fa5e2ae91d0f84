// The group's logo: an atom (three orbits round a nucleus, an electron on each) over the name
// "dORVASTIlE" in heavy condensed letters, 91 on 0, inside rows 27..169 and columns 73..243.
//
// The show softens the logo before it shows it: every pixel becomes (sum of its four
// neighbours − 10) / 4, in one forward pass that sees the already softened left and upper
// neighbours. A stroke of four or more pixels keeps a core at index 64 or above, which the
// opening palette shows as white, with a grey rim; a stroke of one or two pixels sinks to a dim
// grey. So every stroke here is at least four pixels across (four columns for upright strokes, four
// rows for level ones) and the letters stand three columns apart, so that the glow between them
// stays dark.
#include "tools/gen_pictures/numeric.h"
#include "tools/gen_pictures/pictures.h"

namespace tools::pictures {
namespace {

constexpr std::uint8_t kInk = 91;
constexpr int kSamples = 4;  // per axis; a pixel is ink when most of its area is

// Letters: columns across, rows down, relative to the letter's top-left at cap height.
constexpr double kCapTop = 134.0;    // first row of the capitals
constexpr double kCapHeight = 30.0;  // rows
constexpr double kAscender = 6.0;    // rows by which d and l rise above the capitals
constexpr double kBowl = 20.0;       // rows of the bowl of d
constexpr double kStem = 4.0;        // columns of an upright stroke
constexpr double kBar = 4.0;         // rows of a level stroke
constexpr double kGap = 3.0;         // columns between letters
constexpr double kFirstColumn = 74.0;

// The atom, in columns with rows scaled by the pixel aspect so that it is round on the screen.
constexpr double kAtomX = 158.5;
constexpr double kAtomRow = 76.0;
constexpr double kOrbitLong = 50.0;
constexpr double kOrbitShort = 15.5;
constexpr double kOrbitStroke = 5.0;
constexpr double kNucleus = 8.5;
constexpr double kElectron = 5.0;

bool InBox(double x, double y, double left, double top, double right, double bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// A rounded rectangle (a superellipse of degree 4) with its box.
bool InRounded(double x, double y, double left, double top, double right, double bottom) {
  const double a = (right - left) / 2, b = (bottom - top) / 2;
  const double u = (x - left - a) / a, v = (y - top - b) / b;
  return u * u * u * u + v * v * v * v <= 1.0;
}

// The ring between a rounded box and the same box set in by one stroke on every side.
bool InRoundedRing(double x, double y, double left, double top, double right, double bottom) {
  return InRounded(x, y, left, top, right, bottom) &&
         !InRounded(x, y, left + kStem, top + kBar, right - kStem, bottom - kBar);
}

// A straight stroke from (x0, y0) to (x1, y1), kStem columns wide measured across the columns,
// with level ends at the two rows.
bool InSlant(double x, double y, double x0, double y0, double x1, double y1) {
  if (y < y0 || y >= y1) return false;
  const double centre = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
  return x >= centre - kStem / 2 && x < centre + kStem / 2;
}

bool LetterD(double x, double y, double w) {
  return InRoundedRing(x, y, 0, kCapHeight - kBowl, w, kCapHeight) ||
         InBox(x, y, w - kStem, -kAscender, w, kCapHeight);
}

bool LetterO(double x, double y, double w) { return InRoundedRing(x, y, 0, 0, w, kCapHeight); }

bool LetterR(double x, double y, double w) {
  const double bowlBottom = 17.0;
  const bool bowl = x >= kStem / 2 && InRoundedRing(x, y, 0, 0, w, bowlBottom);
  return bowl || InBox(x, y, 0, 0, kStem, kCapHeight) ||
         InSlant(x, y, w / 2, bowlBottom - kBar, w - kStem / 2, kCapHeight);
}

bool LetterV(double x, double y, double w) {
  return InSlant(x, y, kStem / 2, 0, w / 2, kCapHeight) ||
         InSlant(x, y, w - kStem / 2, 0, w / 2, kCapHeight);
}

bool LetterA(double x, double y, double w) {
  return InSlant(x, y, w / 2, 0, kStem / 2, kCapHeight) ||
         InSlant(x, y, w / 2, 0, w - kStem / 2, kCapHeight) || InBox(x, y, 3, 18, w - 3, 18 + kBar);
}

bool LetterS(double x, double y, double w) {
  const double middle = kCapHeight / 2;
  const double upperBottom = middle + kBar / 2, lowerTop = middle - kBar / 2;
  const bool upper = InRoundedRing(x, y, 0, 0, w, upperBottom) &&
                     !(x > w / 2 && y > upperBottom / 2 && y < lowerTop);
  const bool lower = InRoundedRing(x, y, 0, lowerTop, w, kCapHeight) &&
                     !(x < w / 2 && y < (lowerTop + kCapHeight) / 2 && y > upperBottom);
  return upper || lower;
}

bool LetterT(double x, double y, double w) {
  return InBox(x, y, 0, 0, w, kBar) || InBox(x, y, (w - kStem) / 2, 0, (w + kStem) / 2, kCapHeight);
}

bool LetterI(double x, double y, double w) {
  return InBox(x, y, 0, 0, w, kBar) || InBox(x, y, 0, kCapHeight - kBar, w, kCapHeight) ||
         InBox(x, y, (w - kStem) / 2, 0, (w + kStem) / 2, kCapHeight);
}

// A lowercase l: a stem that rises with the ascender, its foot turned to the right.
bool LetterL(double x, double y, double w) {
  return InBox(x, y, 0, -kAscender, kStem, kCapHeight) ||
         (InRounded(x, y, -w, kCapHeight - 2 * kBar, w, kCapHeight) && x >= kStem / 2 &&
          y >= kCapHeight - kBar);
}

bool LetterE(double x, double y, double w) {
  const double middle = (kCapHeight - kBar) / 2;
  return InBox(x, y, 0, 0, kStem, kCapHeight) || InBox(x, y, 0, 0, w, kBar) ||
         InBox(x, y, 0, middle, w - 2, middle + kBar) ||
         InBox(x, y, 0, kCapHeight - kBar, w, kCapHeight);
}

struct Letter {
  bool (*shape)(double x, double y, double width);
  double width;
};

constexpr Letter kName[] = {{LetterD, 16}, {LetterO, 17}, {LetterR, 16}, {LetterV, 17},
                            {LetterA, 17}, {LetterS, 15}, {LetterT, 15}, {LetterI, 8},
                            {LetterL, 7},  {LetterE, 14}};

bool InName(double x, double y) {
  double left = kFirstColumn;
  for (const Letter& letter : kName) {
    if (x >= left && x < left + letter.width) {
      return letter.shape(x - left, y - kCapTop, letter.width);
    }
    left += letter.width + kGap;
  }
  return false;
}

// Distance (roughly, near the curve) from a point to an ellipse with half-axes a and b.
double EllipseDistance(double u, double v, double a, double b) {
  const double f = Sqrt(u * u / (a * a) + v * v / (b * b));
  if (f <= 0.0) return b;
  const double gu = u / (a * a * f), gv = v / (b * b * f);
  return (f - 1.0) / Sqrt(gu * gu + gv * gv);
}

bool InAtom(double x, double y) {
  const double px = x - kAtomX, py = (y - kAtomRow) * kPixelAspect;
  if (px * px + py * py <= kNucleus * kNucleus) return true;
  // Orbits at 90°, 30° and 150°; the electron of each sits on its long axis, beyond the end.
  const double axes[3][2] = {{0.0, 1.0}, {0.86602540378443865, 0.5}, {-0.86602540378443865, 0.5}};
  const double electronAt[3] = {-1.0, 1.0, -1.0};
  for (int i = 0; i < 3; ++i) {
    const double u = px * axes[i][0] + py * axes[i][1];
    const double v = -px * axes[i][1] + py * axes[i][0];
    const double d = EllipseDistance(u, v, kOrbitLong, kOrbitShort);
    if (d < kOrbitStroke / 2 && d > -kOrbitStroke / 2) return true;
    const double eu = u - electronAt[i] * kOrbitLong * 0.70710678,
                 ev = v + kOrbitShort * 0.70710678;
    if (eu * eu + ev * ev <= kElectron * kElectron) return true;
  }
  return false;
}

double Coverage(int px, int py) {
  int inside = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const double x = px + (sx + 0.5) / kSamples, y = py + (sy + 0.5) / kSamples;
      if (InName(x, y) || InAtom(x, y)) ++inside;
    }
  }
  return static_cast<double>(inside) / (kSamples * kSamples);
}

}  // namespace

Picture MakeLogo() {
  Picture picture(kPixels, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (Coverage(x, y) > 0.5) picture[y * kWidth + x] = kInk;
    }
  }
  return picture;
}

}  // namespace tools::pictures

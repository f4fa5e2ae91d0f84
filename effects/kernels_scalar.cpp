// The portable kernels: plain C++ over plain pointers, no wrap arithmetic (kernels.h).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "effects/kernels.h"

namespace effects::kernels {
namespace {

// With a byte shift of 0 to 255, pixel i reads source from i − 30 to i + 225, so those bytes must
// be readable around the run.
constexpr int kRipplePull = 30;

// One wrapped sum both picks the source byte and brightens it: rowShift 250 and a table value of
// 10 give 4, so the pixel is source[i − 26] + 4. Each byte is addressed singly, so maxShift has no
// window to choose here.
void RippleRun(const std::uint8_t* table, std::uint8_t rowShift, const std::uint8_t* source,
               std::uint8_t* dest, int count, int /*maxShift*/) {
  for (int i = 0; i < count; ++i) {
    const auto shift = static_cast<std::uint8_t>(rowShift + table[i]);
    dest[i] = static_cast<std::uint8_t>(source[i + shift - kRipplePull] + shift);
  }
}

void BlitRun(const BlitColumns& columns, const std::uint8_t* source, std::uint8_t* dest,
             bool transparent) {
  if (transparent) {
    for (int j = 0; j < columns.width; ++j) {
      const std::uint8_t pixel = source[columns.column[j]];
      if (pixel != 0) dest[j] = pixel;
    }
  } else {
    for (int j = 0; j < columns.width; ++j) dest[j] = source[columns.column[j]];
  }
}

// The AND adds a bit only where both odd parts have it, the carry two separately halved numbers
// would lose; the sum wraps to a byte.
std::uint8_t Lift(const WarpColumns& columns, int j, WarpLift lift) {
  return static_cast<std::uint8_t>(lift.half + columns.liftHalf[j] +
                                   (columns.liftOdd[j] & lift.odd));
}

// The row is chosen anew for each pixel and read at the same j, so sources needs a row for every
// number in columns.value.
void WarpRun(const WarpColumns& columns, const std::uint8_t* const* sources, std::uint8_t* dest,
             WarpLift lift) {
  for (int j = 0; j < columns.pixels; ++j) {
    const std::uint8_t pixel = sources[columns.value[j]][j];
    dest[j] = lift.on ? static_cast<std::uint8_t>(pixel + Lift(columns, j, lift)) : pixel;
  }
}

// Here each run has one source base, and pixelOffset leads from it to the pixel; the same columns
// serve every run, while the lift changes per run.
void WarpRuns(const WarpColumns& columns, const WarpRunList& runs) {
  for (int r = 0; r < runs.count; ++r) {
    const std::uint8_t* source = runs.source[r];
    std::uint8_t* dest = runs.dest[r];
    const WarpLift lift = runs.lift[r];
    for (int j = 0; j < columns.pixels; ++j) {
      const std::uint8_t pixel = source[columns.pixelOffset[j]];
      dest[j] = lift.on ? static_cast<std::uint8_t>(pixel + Lift(columns, j, lift)) : pixel;
    }
  }
}

// ⌊factor × amplitude / 512⌋ + centre: a 32-bit product, an arithmetic shift, a 16-bit sum.
int DotCoordinate(int factor, std::int16_t amplitude, std::int16_t centre) {
  // The shift rounds down, not towards zero: −100 × 300 = −30000 gives −59, where a division would
  // give −58.
  return static_cast<std::int16_t>(((factor * amplitude) >> 9) + centre);
}

// A stamp reaches two pixels each way, so these limits keep it within columns 0 to 319 and rows 0
// to 199.
constexpr int kDotMinX = 2, kDotMaxX = 317, kDotMinY = 2, kDotMaxY = 197;

// The ys are read backwards from their end while the xs go forwards. If no dot is drawn, the range
// comes back with lowest above highest.
DotRange DotOffsets(const DotCurve& curve, int count, std::uint16_t* offsets) {
  DotRange range{0xFFFF, 0};
  for (int i = 0; i < count; ++i) {
    int sx = curve.xs[i];
    int fy = ~curve.ysEnd[-i];  // −sy − 1
    if (curve.xs2 != nullptr) {
      sx += curve.xs2[i];
      fy += curve.ysEnd2[-i];
    }
    const int x = DotCoordinate(sx, curve.ampX, curve.centreX);
    const int y = DotCoordinate(fy, curve.ampY, curve.centreY);
    const bool drawn = x >= kDotMinX && x <= kDotMaxX && y >= kDotMinY && y <= kDotMaxY;
    // Consecutive skipped dots get different numbers, so they never look like a repeated position.
    // The highest drawn offset is 320 × 197 + 317 = 63357.
    offsets[i] = static_cast<std::uint16_t>(drawn ? 320 * y + x : kDotSkipped + (i & 0xFF));
    if (drawn) {
      range.lowest = std::min(range.lowest, offsets[i]);
      range.highest = std::max(range.highest, offsets[i]);
    }
  }
  return range;
}

// The counts around p by ring: the dot itself, its four neighbours, the diagonals, two out.
int RingSum(const std::uint8_t* counts, int p, int ring) {
  switch (ring) {
    case 0: return counts[p];
    case 1: return counts[p - 1] + counts[p + 1] + counts[p - 320] + counts[p + 320];
    case 2: return counts[p - 321] + counts[p - 319] + counts[p + 319] + counts[p + 321];
    default: return counts[p - 2] + counts[p + 2] + counts[p - 640] + counts[p + 640];
  }
}

void DotPassRun(const DotPass& pass) {
  for (int p = pass.first; p < pass.end; ++p) {
    int sum = pass.base != nullptr ? pass.base[p] : 0;
    for (int ring = 0; ring < 4; ++ring) {
      sum += kDotAddRings[ring] * RingSum(pass.counts, p, ring);
      if (pass.bright != nullptr) sum += kDotBrightExtraRings[ring] * RingSum(pass.bright, p, ring);
    }
    pass.dest[p] = static_cast<std::uint8_t>(sum);
    if (pass.screen != nullptr) pass.screen[p] = pass.dest[p];
  }  // The rows done with: from two above the first to three above the end.
  // Two rows before the end keep their counts, because a pass starting at the end still reads
  // them: for rows 10 up to 20, rows 8 to 17 are cleared.
  const int doneFirst = (pass.first / kDotRow - 2) * kDotRow,
            doneEnd = (pass.end / kDotRow - 2) * kDotRow;
  for (std::uint8_t* counts : {pass.counts, pass.bright}) {
    // Without the range test, a short pass would turn a negative length into a huge size.
    if (counts != nullptr && doneFirst < doneEnd) {
      std::memset(counts + doneFirst, 0, static_cast<std::size_t>(doneEnd - doneFirst));
    }
  }
}

// A set stamp's pixels as the runs they form in its five rows: the middle row's five (columns
// −2..2), the three of the rows above and below (−1..1), the one two rows above and below.
void DotSetStamps(std::uint8_t* back, const std::uint16_t* offsets, int count,
                  const std::uint8_t* rings) {
  const std::uint8_t middle[4] = {rings[3], rings[1], rings[0], rings[1]};  // column 2 apart
  const std::uint8_t near[2] = {rings[2], rings[1]};                        // column 1 apart
  // Going backwards lets the dot earliest in the list win where stamps overlap.
  for (int i = count - 1; i >= 0; --i) {
    // A skipped number is no place in the buffer, so it must be dropped before the pointer is
    // formed.
    if (offsets[i] >= kDotSkipped) continue;
    std::uint8_t* at = back + offsets[i];
    std::memcpy(at - 2, middle, sizeof middle);
    at[2] = rings[3];
    std::memcpy(at - kDotRow - 1, near, sizeof near);
    at[-kDotRow + 1] = rings[2];
    std::memcpy(at + kDotRow - 1, near, sizeof near);
    at[kDotRow + 1] = rings[2];
    at[-2 * kDotRow] = rings[3];
    at[2 * kDotRow] = rings[3];
  }
}

}  // namespace

const Table kScalar = {RippleRun,  BlitRun,    WarpRun,      WarpRuns, 0,
                       DotOffsets, DotPassRun, DotSetStamps, false};

}  // namespace effects::kernels

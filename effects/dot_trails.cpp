#include "effects/dot_trails.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace effects {
namespace {

constexpr int kRow = memory::kPictureWidth;
constexpr std::uint16_t kYIndexBase = 5000;
constexpr int kMinX = 2, kMaxX = 317;  // the stamp then reaches columns 0..319
constexpr int kMinY = 2, kMaxY = 197;  // and rows 0..199

// The stamp's 13 values in DotStamp order.
using StampValues = std::array<std::uint8_t, DotStamp.size()>;

StampValues ExpandStamp(const DotStampValues& stamp) {
  StampValues values{};
  for (std::size_t i = 0; i < DotStamp.size(); ++i) values[i] = stamp.rings[DotStamp[i].ring];
  return values;
}

// The reference rule, every index and offset wrapped.

int Sample(memory::AreaView wave, std::uint16_t index) {
  return static_cast<std::int8_t>(wave[index]);
}

// ⌊factor × amplitude / 512⌋ + centre: a 32-bit product, an arithmetic shift, a 16-bit sum.
int Coordinate(int factor, std::int16_t amplitude, std::int16_t centre) {
  return static_cast<std::int16_t>(((factor * amplitude) >> 9) + centre);
}

template <StampKind kKind>
void ReferenceStamp(memory::AreaView back, std::uint16_t at, const StampValues& values) {
  for (std::size_t i = 0; i < DotStamp.size(); ++i) {
    std::uint8_t& target = back[static_cast<std::uint16_t>(at + DotStamp[i].offset)];
    target = kKind == StampKind::Set ? values[i] : static_cast<std::uint8_t>(target + values[i]);
  }
}

template <StampKind kKind, bool kTwoSamples>
void ReferenceDots(memory::AreaView back, memory::AreaView wave, std::uint16_t q,
                   std::uint16_t yPhase, const CurveParameters& parameters,
                   const StampValues& values) {
  const auto q2 = static_cast<std::uint16_t>(2 * q);
  for (int c = kernels::kDots; c >= 1; --c) {
    // Curve 5's second sample is added at full width (x −200..200, y −201..199), not wrapped
    // at 8 bits: the curve stays the sum of two sines, with no jumps where the sum passes 127.
    int sx = Sample(wave, static_cast<std::uint16_t>(c + q));
    if (kTwoSamples) sx += Sample(wave, static_cast<std::uint16_t>(c + q2));
    const int x = Coordinate(sx, parameters.ampX, parameters.centreX);
    if (x < kMinX || x > kMaxX) continue;
    int fy = ~Sample(wave, static_cast<std::uint16_t>(kYIndexBase - c + yPhase));  // −sy − 1
    if (kTwoSamples) fy += Sample(wave, static_cast<std::uint16_t>(kYIndexBase - c + q2));
    const int y = Coordinate(fy, parameters.ampY, parameters.centreY);
    if (y < kMinY || y > kMaxY) continue;
    ReferenceStamp<kKind>(back, static_cast<std::uint16_t>(kRow * y + x), values);
  }
}

std::uint16_t YPhase(const CurveRow& row, std::uint16_t q) {
  return static_cast<std::uint16_t>(row.yIndex == YIndex::PlusQ ? q : -q);
}

void ReferenceCurve(memory::AreaView back, memory::AreaView wave, const CurveRow& row,
                    std::uint16_t q, const CurveParameters& parameters) {
  const std::uint16_t yPhase = YPhase(row, q);
  const StampValues values = ExpandStamp(row.stamp);
  const bool set = row.stamp.kind == StampKind::Set;
  if (row.twoSamples) {
    if (set) {
      ReferenceDots<StampKind::Set, true>(back, wave, q, yPhase, parameters, values);
    } else {
      ReferenceDots<StampKind::Add, true>(back, wave, q, yPhase, parameters, values);
    }
  } else if (set) {
    ReferenceDots<StampKind::Set, false>(back, wave, q, yPhase, parameters, values);
  } else {
    ReferenceDots<StampKind::Add, false>(back, wave, q, yPhase, parameters, values);
  }
}

// The samples laid out straight: a curve's 1,000 samples of one stream, as a pointer into
// WaveBuffer where their indices do not wrap, else copied in order.
struct StraightSamples {
  std::array<std::int8_t, kernels::kDots> bytes;

  // wave[first + i] at [i], for i = 0..999.
  const std::int8_t* Rising(memory::AreaView wave, std::uint16_t first) {
    const auto* area = reinterpret_cast<const std::int8_t*>(wave.data());
    if (first + kernels::kDots <= 0x10000) return area + first;
    const int head = 0x10000 - first;
    std::memcpy(bytes.data(), area + first, static_cast<std::size_t>(head));
    std::memcpy(bytes.data() + head, area, static_cast<std::size_t>(kernels::kDots - head));
    return bytes.data();
  }

  // wave[last − i] at [−i], for i = 0..999.
  const std::int8_t* Falling(memory::AreaView wave, std::uint16_t last) {
    const auto first = static_cast<std::uint16_t>(last - (kernels::kDots - 1));
    if (last >= kernels::kDots - 1) return reinterpret_cast<const std::int8_t*>(wave.data()) + last;
    return Rising(wave, first) + (kernels::kDots - 1);
  }
};

// The dot offsets of one curve through the active kernels (the scalar ones on the reference
// path's behalf where there are none).
struct CurveDots {
  std::array<std::uint16_t, kernels::kDots> offsets;
  kernels::DotRange range;

  CurveDots(memory::AreaView wave, const CurveRow& row, std::uint16_t q,
            const CurveParameters& parameters, const kernels::Table& kernels) {
    StraightSamples x, y, x2, y2;
    const auto q2 = static_cast<std::uint16_t>(2 * q);
    kernels::DotCurve curve{
        x.Rising(wave, static_cast<std::uint16_t>(q + 1)),
        y.Falling(wave, static_cast<std::uint16_t>(kYIndexBase - 1 + YPhase(row, q))),
        nullptr,
        nullptr,
        parameters.ampX,
        parameters.ampY,
        parameters.centreX,
        parameters.centreY};
    if (row.twoSamples) {
      curve.xs2 = x2.Rising(wave, static_cast<std::uint16_t>(q2 + 1));
      curve.ysEnd2 = y2.Falling(wave, static_cast<std::uint16_t>(kYIndexBase - 1 + q2));
    }
    range = kernels.dotOffsets(curve, kernels::kDots, offsets.data());
  }
};

// Dot by dot, in the rule's order (c = 1,000 first, that is the last offset first).
void AddDots(std::uint8_t* back, const std::uint16_t* offsets, const StampValues& values) {
  for (int i = kernels::kDots - 1; i >= 0; --i) {
    if (offsets[i] >= kernels::kDotSkipped) continue;
    std::uint8_t* at = back + offsets[i];
    for (std::size_t k = 0; k < DotStamp.size(); ++k) {
      at[DotStamp[k].offset] = static_cast<std::uint8_t>(at[DotStamp[k].offset] + values[k]);
    }
  }
}

void StampCurve(std::uint8_t* back, const std::uint16_t* offsets, const DotStampValues& stamp,
                const kernels::Table& kernels) {
  if (stamp.kind == StampKind::Set) {
    kernels.dotSetStamps(back, offsets, kernels::kDots, stamp.rings.data());
  } else {
    AddDots(back, offsets, ExpandStamp(stamp));
  }
}

// The set stamp kernels' rows are DotStamp's pixels.
static_assert(DotStamp[0].offset == 0 && DotStamp[1].offset == -1 && DotStamp[2].offset == 1 &&
              DotStamp[3].offset == -320 && DotStamp[4].offset == 320 &&
              DotStamp[5].offset == -321 && DotStamp[6].offset == -319 &&
              DotStamp[7].offset == 319 && DotStamp[8].offset == 321 && DotStamp[9].offset == -2 &&
              DotStamp[10].offset == 2 && DotStamp[11].offset == -640 &&
              DotStamp[12].offset == 640);

// The counts, per thread, allocated at the first call that counts and all 0 between calls.
struct DotCounts {
  alignas(64) std::array<std::uint8_t, kCountsBytes> all{};
  alignas(64) std::array<std::uint8_t, kCountsBytes> bright{};
};

DotCounts& Counts() {
  thread_local std::unique_ptr<DotCounts> counts = std::make_unique<DotCounts>();
  return *counts;
}

std::uint8_t* Offset0(std::array<std::uint8_t, kCountsBytes>& counts) {
  return counts.data() + kCountsMargin;
}

// The stamps the pass weighs are the ones the tables give.
static_assert(kAddStamp.rings[0] == kernels::kDotAddRings[0] &&
              kAddStamp.rings[1] == kernels::kDotAddRings[1] &&
              kAddStamp.rings[2] == kernels::kDotAddRings[2] &&
              kAddStamp.rings[3] == kernels::kDotAddRings[3]);
static_assert(
    kBrightAddStamp.rings[0] == kernels::kDotAddRings[0] + kernels::kDotBrightExtraRings[0] &&
    kBrightAddStamp.rings[1] == kernels::kDotAddRings[1] + kernels::kDotBrightExtraRings[1] &&
    kBrightAddStamp.rings[2] == kernels::kDotAddRings[2] + kernels::kDotBrightExtraRings[2] &&
    kBrightAddStamp.rings[3] == kernels::kDotAddRings[3] + kernels::kDotBrightExtraRings[3]);

bool IsBright(const DotStampValues& stamp) { return stamp.rings == kBrightAddStamp.rings; }

// More than half of a few dots spread over the curve stand where the dot two before them does.
bool MostlyRepeatTwoBefore(const std::uint16_t* offsets) {
  constexpr int kSamples = 16, kStep = (kernels::kDots - 2) / kSamples;
  int repeats = 0;
  for (int k = 0; k < kSamples; ++k) {
    const int i = 2 + k * kStep;
    repeats += offsets[i] == offsets[i - 2];
  }
  return 2 * repeats > kSamples;
}

// The even dots and the odd dots each as runs of one offset: a run's length is kept in a
// register and added to its count (modulo 256) when the run ends.
void CountRuns(const std::uint16_t* offsets, std::uint8_t* at) {
  unsigned evenOffset = offsets[0], oddOffset = offsets[1], evenRun = 1, oddRun = 1;
  for (int i = 2; i < kernels::kDots; i += 2) {
    const unsigned even = offsets[i], odd = offsets[i + 1];
    if (even == evenOffset) {
      ++evenRun;
    } else {
      at[evenOffset] = static_cast<std::uint8_t>(at[evenOffset] + evenRun);
      evenOffset = even, evenRun = 1;
    }
    if (odd == oddOffset) {
      ++oddRun;
    } else {
      at[oddOffset] = static_cast<std::uint8_t>(at[oddOffset] + oddRun);
      oddOffset = odd, oddRun = 1;
    }
  }
  at[evenOffset] = static_cast<std::uint8_t>(at[evenOffset] + evenRun);
  at[oddOffset] = static_cast<std::uint8_t>(at[oddOffset] + oddRun);
}

static_assert(kernels::kDots % 2 == 0);

}  // namespace

DotTrails::DotTrails(memory::Arena& arena, memory::AreaView background)
    : arena_(arena), background_(background), kernels_(kernels::Active()) {
  counting_ = kernels_ != nullptr && kernels_->dotsByCounts;
  if (counting_) return;  // the pass lays the background
  std::uint8_t* back = arena.BackBuffer().data();
  if (!background.valid()) {
    std::memset(back, 0, memory::kPictureBytes);
  } else {
    std::memmove(back, background.data(), memory::kPictureBytes);  // BackBuffer onto itself
  }
}

DotTrails::~DotTrails() = default;

void DotTrails::Curve(const CurveRow& row, std::uint16_t q, const CurveParameters& parameters) {
  memory::AreaView back = arena_.BackBuffer();
  if (kernels_ == nullptr) {
    ReferenceCurve(back, arena_.WaveBuffer(), row, q, parameters);
    return;
  }
  const CurveDots dots(arena_.WaveBuffer(), row, q, parameters, *kernels_);
  if (!counting_ || row.stamp.kind == StampKind::Set) {
    StampCurve(back.data(), dots.offsets.data(), row.stamp, *kernels_);
    return;
  }
  Count(dots.offsets.data(), Counts().all);
  counted_.Take(dots.range);
  if (IsBright(row.stamp)) {
    Count(dots.offsets.data(), Counts().bright);
    brightCounted_.Take(dots.range);
  }
}

// Four offsets a load, each count taken from the register: where dots repeat an offset one or
// two places before them, a count whose offset was loaded from memory waits on the count
// before it; taken from a register it does not, and where the dots spread out it is the faster
// too. Where most dots fall on the offset of the dot two before (the word form's odd samples
// put every other dot of a curve on or next to its centre), each increment would still wait on
// the one two before it, to the same count: such a curve is counted run by run instead.
void DotTrails::Count(const std::uint16_t* offsets,
                      std::array<std::uint8_t, kCountsBytes>& counts) {
  std::uint8_t* at = Offset0(counts);
  if (MostlyRepeatTwoBefore(offsets)) {
    CountRuns(offsets, at);
    return;
  }
  for (int i = 0; i < kernels::kDots; i += 4) {
    std::uint64_t four;
    std::memcpy(&four, offsets + i, sizeof four);
    for (int k = 0; k < 4; ++k, four >>= 16) ++at[four & 0xFFFF];
  }
}

static_assert(kernels::kDots % 4 == 0);

void DotTrails::Finish(bool toScreen) {
  if (!counting_) {
    if (toScreen) memory::CopyBackBufferToScreen(arena_);
    return;
  }
  // The pass covers the rows the counted stamps reach (two rows either way), the bright
  // stamps' part of it the rows they reach (one); above and below it the background is laid
  // and the screen copied as they are.
  const int firstRow = counted_.FirstRow(2), endRow = counted_.EndRow(2);
  const int brightFirst = std::clamp(brightCounted_.FirstRow(1), firstRow, endRow);
  const int brightEnd = std::clamp(brightCounted_.EndRow(1), brightFirst, endRow);
  Lay(0, firstRow, toScreen);
  Pass(firstRow, brightFirst, false, toScreen);
  Pass(brightFirst, brightEnd, true, toScreen);
  Pass(brightEnd, endRow, false, toScreen);
  Lay(endRow, memory::kPictureHeight, toScreen);
  // The passes leave the counts at 0 down to three rows above their end: all the counted dots'
  // rows, and the bright dots' but for the last, two above the bright rows' end.
  if (brightFirst < brightEnd)
    std::memset(Offset0(Counts().bright) + kRow * (brightEnd - 2), 0, kRow);
}

// Rows first..end − 1 by the kernel's pass.
void DotTrails::Pass(int firstRow, int endRow, bool bright, bool toScreen) {
  if (firstRow >= endRow) return;
  DotCounts& counts = Counts();
  kernels_->dotPass({Offset0(counts.all), bright ? Offset0(counts.bright) : nullptr,
                     background_.valid() ? background_.data() : nullptr, arena_.BackBuffer().data(),
                     toScreen ? arena_.VideoMemory().data() : nullptr, kRow * firstRow,
                     kRow * endRow});
}

// Rows first..end − 1 without stamps: the background, and the screen's copy.
void DotTrails::Lay(int firstRow, int endRow, bool toScreen) {
  if (firstRow >= endRow) return;
  std::uint8_t* back = arena_.BackBuffer().data() + kRow * firstRow;
  const auto bytes = static_cast<std::size_t>(kRow * (endRow - firstRow));
  if (!background_.valid()) {
    std::memset(back, 0, bytes);
  } else if (background_.data() != arena_.BackBuffer().data()) {
    std::memcpy(back, background_.data() + kRow * firstRow, bytes);
  }
  if (toScreen) std::memcpy(arena_.VideoMemory().data() + kRow * firstRow, back, bytes);
}

void DotTrails::CountedRange::Take(kernels::DotRange range) {
  if (range.lowest > range.highest) return;
  lowest = std::min<int>(lowest, range.lowest);
  highest = std::max<int>(highest, range.highest);
}

// The first row the counted dots' stamps reach, `reach` rows above the highest dot (the end
// row likewise below the lowest), or 0 for both where no dot was counted.
int DotTrails::CountedRange::FirstRow(int reach) const {
  return highest < 0 ? 0 : std::max(0, lowest / kRow - reach);
}

int DotTrails::CountedRange::EndRow(int reach) const {
  return highest < 0 ? 0 : std::min(memory::kPictureHeight, highest / kRow + reach + 1);
}

void DrawCurve(memory::AreaView back, memory::AreaView wave, const CurveRow& row, std::uint16_t q,
               const CurveParameters& parameters) {
  const kernels::Table* kernels = kernels::Active();
  if (kernels == nullptr) {
    ReferenceCurve(back, wave, row, q, parameters);
    return;
  }
  const CurveDots dots(wave, row, q, parameters, *kernels);
  StampCurve(back.data(), dots.offsets.data(), row.stamp, *kernels);
}

}  // namespace effects

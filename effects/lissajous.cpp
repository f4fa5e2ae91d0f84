#include "effects/lissajous.h"

#include <array>
#include <cstring>

namespace effects {
namespace {

constexpr int kDots = 1000;
constexpr std::uint16_t kYIndexBase = 5000;
constexpr int kMinX = 2, kMaxX = 317;  // the stamp then reaches columns 0..319
constexpr int kMinY = 2, kMaxY = 197;  // and rows 0..199

memory::Point AnchorPoint(const memory::ShowState& state, CurveAnchor anchor) {
  switch (anchor) {
    case CurveAnchor::Anchor0: return state.anchors[0];
    case CurveAnchor::Anchor1: return state.anchors[1];
    case CurveAnchor::Anchor2: return state.anchors[2];
    case CurveAnchor::Anchor3: return state.anchors[3];
    case CurveAnchor::Centre0: return state.centreAnchors[0];
    case CurveAnchor::Centre1: return state.centreAnchors[1];
  }
  return {};
}

std::int16_t Term(const CurveTerm& term, std::int16_t phase, std::int16_t offset = 0) {
  return static_cast<std::int16_t>(gfx::SineTerm(term, phase, offset));
}

int Sample(memory::AreaView wave, std::uint16_t index) {
  return static_cast<std::int8_t>(wave[index]);
}

// ⌊factor × amplitude / 512⌋ + centre: a 32-bit product, an arithmetic shift, a 16-bit sum.
int Coordinate(int factor, std::int16_t amplitude, std::int16_t centre) {
  return static_cast<std::int16_t>(((factor * amplitude) >> 9) + centre);
}

// The stamp's 13 values in DotStamp order.
using StampValues = std::array<std::uint8_t, DotStamp.size()>;

StampValues ExpandStamp(const DotStampValues& stamp) {
  StampValues values{};
  for (std::size_t i = 0; i < DotStamp.size(); ++i) values[i] = stamp.rings[DotStamp[i].ring];
  return values;
}

template <StampKind kKind>
void Stamp(memory::AreaView back, std::uint16_t at, const StampValues& values) {
  for (std::size_t i = 0; i < DotStamp.size(); ++i) {
    std::uint8_t& target = back[static_cast<std::uint16_t>(at + DotStamp[i].offset)];
    target = kKind == StampKind::Set ? values[i] : static_cast<std::uint8_t>(target + values[i]);
  }
}

// The dot rule over c = 1,000 down to 1 (see the header).
template <StampKind kKind, bool kTwoSamples>
void DrawDots(memory::AreaView back, memory::AreaView wave, std::uint16_t q, std::uint16_t yPhase,
              const CurveParameters& parameters, const StampValues& values) {
  const auto q2 = static_cast<std::uint16_t>(2 * q);
  for (int c = kDots; c >= 1; --c) {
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
    Stamp<kKind>(back, static_cast<std::uint16_t>(memory::kPictureWidth * y + x), values);
  }
}

void StoreParameters(memory::ShowState& state, const CurveParameters& parameters) {
  state.curveAmpX = parameters.ampX;
  state.curveAmpY = parameters.ampY;
  state.curveCentreX = parameters.centreX;
  state.curveCentreY = parameters.centreY;
}

std::uint16_t CurvePhase(const memory::ShowState& state, const CurveRow& row) {
  return static_cast<std::uint16_t>(state.phaseA + row.phaseOffset);
}

void CurvesAB(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  for (const CurveRow& row : CurveTableAB) {
    const std::uint16_t q = CurvePhase(state, row);
    const CurveParameters parameters = CurveParametersAB(row, state, q);
    StoreParameters(state, parameters);
    DrawCurve(arena.BackBuffer(), arena.WaveBuffer(), row, q, parameters);
  }
}

void CurvesCD(memory::Arena& arena) {
  memory::ShowState& state = arena.state();
  for (std::size_t i = 0; i < CurveTableCD.size(); ++i) {
    const CurveRow& row = CurveTableCD[i];
    const std::uint16_t q = CurvePhase(state, row);
    CurveParameters parameters = CurveCentre(row, state, q);
    parameters.ampX = parameters.ampY = state.orbitPhases[i];
    StoreParameters(state, parameters);
    DrawCurve(arena.BackBuffer(), arena.WaveBuffer(), row, q, parameters);
  }
}

// BackBuffer 0..63,999 from sourcePicture, or black when it names none; 64,000.. untouched.
void Background(memory::Arena& arena) {
  std::uint8_t* back = arena.BackBuffer().data();
  const memory::AreaView source = arena.PictureArea(arena.state().sourcePicture);
  if (!source.valid()) {
    std::memset(back, 0, memory::kPictureBytes);
  } else {
    std::memmove(back, source.data(), memory::kPictureBytes);  // BackBuffer onto itself is legal
  }
}

}  // namespace

CurveParameters CurveCentre(const CurveRow& row, const memory::ShowState& state, std::uint16_t q) {
  const auto phase = static_cast<std::int16_t>(q);
  const memory::Point anchor = AnchorPoint(state, row.centre.anchor);
  CurveParameters parameters;
  parameters.centreX = Term(row.centre.x, phase, anchor.x);
  parameters.centreY = Term(row.centre.y, phase, anchor.y);
  return parameters;
}

CurveParameters CurveParametersAB(const CurveRow& row, const memory::ShowState& state,
                                  std::uint16_t q) {
  const auto phase = static_cast<std::int16_t>(q);
  CurveParameters parameters = CurveCentre(row, state, q);
  parameters.ampX = Term(row.ampX, phase);
  parameters.ampY = Term(row.ampY, phase);
  return parameters;
}

void DrawCurve(memory::AreaView back, memory::AreaView wave, const CurveRow& row, std::uint16_t q,
               const CurveParameters& parameters) {
  const auto yPhase = static_cast<std::uint16_t>(row.yIndex == YIndex::PlusQ ? q : -q);
  const StampValues values = ExpandStamp(row.stamp);
  const bool set = row.stamp.kind == StampKind::Set;
  if (row.twoSamples) {
    if (set) {
      DrawDots<StampKind::Set, true>(back, wave, q, yPhase, parameters, values);
    } else {
      DrawDots<StampKind::Add, true>(back, wave, q, yPhase, parameters, values);
    }
  } else if (set) {
    DrawDots<StampKind::Set, false>(back, wave, q, yPhase, parameters, values);
  } else {
    DrawDots<StampKind::Add, false>(back, wave, q, yPhase, parameters, values);
  }
}

void LissajousDotsA(memory::Arena& arena) {
  CurvesAB(arena);
  memory::CopyBackBufferToScreen(arena);
}

void LissajousDotsB(memory::Arena& arena) {
  std::memcpy(arena.BackBuffer().data(), arena.SymbolImage().data(), memory::kPictureBytes);
  CurvesAB(arena);
}

void LissajousDotsC(memory::Arena& arena) {
  Background(arena);
  CurvesCD(arena);
  memory::CopyBackBufferToScreen(arena);
}

void LissajousDotsD(memory::Arena& arena) {
  Background(arena);
  CurvesCD(arena);
}

}  // namespace effects

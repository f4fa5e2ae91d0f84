/*
 * Draws the Lissajous dot curves in four variants that share two loops. Each variant opens a
 * DotTrails over its background, runs CurvesAB or CurvesCD on it and ends with Finish, whose flag
 * alone separates C from D. For each table row the loops derive a phase from phaseA, work out the
 * parameters, store them in ShowState and pass the same values to Curve, so the state ends up
 * holding the last row's values.
 */
#include "effects/lissajous.h"

#include <cstring>

#include "effects/dot_trails.h"

namespace effects {
namespace {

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

// The offset goes into SineTerm rather than onto the result, because adding it after the rounding
// could give a coordinate one off.
std::int16_t Term(const CurveTerm& term, std::int16_t phase, std::int16_t offset = 0) {
  return static_cast<std::int16_t>(gfx::SineTerm(term, phase, offset));
}

void StoreParameters(memory::ShowState& state, const CurveParameters& parameters) {
  state.curveAmpX = parameters.ampX;
  state.curveAmpY = parameters.ampY;
  state.curveCentreX = parameters.centreX;
  state.curveCentreY = parameters.centreY;
}

std::uint16_t CurvePhase(const memory::ShowState& state, const CurveRow& row) {
  // The cast wraps the sum modulo 65,536: phaseA 100 with offset −12,878 gives −12,778, kept as
  // 52,758. CurveCentre and CurveParametersAB read it back as −12,778.
  return static_cast<std::uint16_t>(state.phaseA + row.phaseOffset);
}

void CurvesAB(memory::Arena& arena, DotTrails& trails) {
  memory::ShowState& state = arena.state();
  for (const CurveRow& row : CurveTableAB) {
    const std::uint16_t q = CurvePhase(state, row);
    const CurveParameters parameters = CurveParametersAB(row, state, q);
    StoreParameters(state, parameters);
    trails.Curve(row, q, parameters);
  }
}

void CurvesCD(memory::Arena& arena, DotTrails& trails) {
  memory::ShowState& state = arena.state();
  for (std::size_t i = 0; i < CurveTableCD.size(); ++i) {
    const CurveRow& row = CurveTableCD[i];
    const std::uint16_t q = CurvePhase(state, row);
    CurveParameters parameters = CurveCentre(row, state, q);
    // The row number also picks the orbitPhases entry, hence the indexed loop. One value serves
    // both axes, and the row's own amplitude terms stay unread.
    parameters.ampX = parameters.ampY = state.orbitPhases[i];
    StoreParameters(state, parameters);
    trails.Curve(row, q, parameters);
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
  // CurveCentre leaves both amplitudes at 0, so they are filled in here.
  CurveParameters parameters = CurveCentre(row, state, q);
  parameters.ampX = Term(row.ampX, phase);
  parameters.ampY = Term(row.ampY, phase);
  return parameters;
}

void LissajousDotsA(memory::Arena& arena) {
  DotTrails trails(arena, arena.BackBuffer());
  CurvesAB(arena, trails);
  trails.Finish(true);
}

void LissajousDotsB(memory::Arena& arena) {
  // The picture has to be in place before the trails are drawn; copied afterwards, it would
  // overwrite the dots.
  std::memcpy(arena.BackBuffer().data(), arena.SymbolImage().data(), memory::kPictureBytes);
  DotTrails trails(arena, arena.BackBuffer());
  CurvesAB(arena, trails);
  trails.Finish(false);
}

// The dots stand on sourcePicture's bytes 0..63,999, or on black when it names none.
void LissajousDotsC(memory::Arena& arena) {
  DotTrails trails(arena, arena.PictureArea(arena.state().sourcePicture));
  CurvesCD(arena, trails);
  trails.Finish(true);
}

void LissajousDotsD(memory::Arena& arena) {
  DotTrails trails(arena, arena.PictureArea(arena.state().sourcePicture));
  CurvesCD(arena, trails);
  trails.Finish(false);
}

}  // namespace effects

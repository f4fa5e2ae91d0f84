// Lissajous dot trails: curves of 1,000 dots drawn into BackBuffer. A dot's x comes from one
// signed byte of WaveBuffer and its y from another taken where the index runs the other way;
// the curve's amplitudes and centre follow sines of phaseA.
//
//   LissajousDotsA  five curves of CurveTableAB over whatever BackBuffer holds, then
//                   BackBuffer 0..63,999 to the screen
//   LissajousDotsB  SymbolImage 0..63,999 into BackBuffer, then the five curves
//   LissajousDotsC  background from sourcePicture (black for none), six curves of
//                   CurveTableCD with the amplitudes from orbitPhases, then to the screen
//   LissajousDotsD  as C without the screen copy (its picture is shown by WarpToScreenB)
//
// Dot rule, for dot c = 1,000 down to 1 of a curve with phase q = phaseA + phase offset:
//   x = ⌊sx × curveAmpX / 512⌋ + curveCentreX     sx = sample (c + q); skipped unless 2..317
//   y = ⌊(−sy − 1) × curveAmpY / 512⌋ + curveCentreY   sy = sample (5,000 − c ± q); skipped
//                                                      unless 2..197
// then the curve's stamp at 320y + x. Samples are signed bytes at indices modulo 65,536; the
// products are 32-bit and ⌊ / 512⌋ is an arithmetic shift. The y factor is the bitwise
// complement of sy (−sy − 1, not −sy): intended. Curve 5 of A and B adds a second sample per
// coordinate, at (c + 2q) and (5,000 − c + 2q).
//
// The routines write curveAmpX/Y and curveCentreX/Y (left at the last curve's values) and
// give phaseA back unchanged. They write BackBuffer only in bytes 0..63,999.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/float_formulas.h"
#include "memory/arena.h"

namespace effects {

// One formula f(Q / divisor) × amplitude; Q is the curve phase read as signed.
using CurveTerm = gfx::TrigTerm;

enum class CurveAnchor : std::uint8_t { Anchor0, Anchor1, Anchor2, Anchor3, Centre0, Centre1 };
enum class YIndex : std::uint8_t { PlusQ, MinusQ };  // 5,000 − c + q, or 5,000 − c − q
enum class StampKind : std::uint8_t { Set, Add };

// A curve's centre: the two terms with the anchor's x and y added before the rounding.
struct CurveCentreTerms {
  CurveTerm x;
  CurveTerm y;
  CurveAnchor anchor;
};

// The values a curve's DotStamp writes (Set) or adds modulo 256 (Add), rings 0..3.
struct DotStampValues {
  StampKind kind;
  std::array<std::uint8_t, 4> rings;
};

struct CurveRow {
  std::int16_t phaseOffset;  // added to phaseA modulo 65,536
  CurveTerm ampX;            // CurveTableAB only: C and D take orbitPhases
  CurveTerm ampY;
  CurveCentreTerms centre;
  YIndex yIndex;
  bool twoSamples;  // curve 5 of A and B
  DotStampValues stamp;
};

using gfx::Trig;
inline constexpr CurveTerm kNoTerm{Trig::Sine, 1.0f, 0.0f};
inline constexpr DotStampValues kSetStamp{StampKind::Set, {0xC0, 0xA0, 0x90, 0x88}};
inline constexpr DotStampValues kAddStamp{StampKind::Add, {8, 6, 4, 2}};
inline constexpr DotStampValues kBrightAddStamp{StampKind::Add, {16, 8, 4, 2}};

// The centres of curves 1 to 6; A and B use the first five, C and D all six.
// clang-format off
inline constexpr std::array<CurveCentreTerms, 6> kCurveCentres{{
    {{Trig::Sine, 48.9f, 20.0f}, {Trig::Cosine, 42.23487f, 31.18902f}, CurveAnchor::Anchor0},
    {{Trig::Sine, 45.9f, 21.8f}, {Trig::Cosine, -32.23487f, 21.18902f}, CurveAnchor::Anchor1},
    {{Trig::Sine, -65.23487f, 18.18902f}, {Trig::Cosine, 65.23487f, 18.18902f},
     CurveAnchor::Anchor2},
    {{Trig::Sine, 32.23487f, 21.18902f}, {Trig::Cosine, -45.9f, 21.8f}, CurveAnchor::Anchor3},
    {{Trig::Sine, -42.23487f, 31.18902f}, {Trig::Cosine, -48.9f, 20.0f}, CurveAnchor::Centre0},
    {{Trig::Sine, 45.23487f, 30.18902f}, {Trig::Cosine, 15.23487f, 62.18902f},
     CurveAnchor::Centre1},
}};

inline constexpr std::array<CurveRow, 5> CurveTableAB{{
    {0,      {Trig::Sine, 180.5f, 310.8f},     {Trig::Cosine, -40.0f, 420.9f},
     kCurveCentres[0], YIndex::PlusQ,  false, kSetStamp},
    {68,     {Trig::Sine, 52.9f, 510.8f},      {Trig::Cosine, -32.6f, 420.9f},
     kCurveCentres[1], YIndex::PlusQ,  false, kAddStamp},
    {-12878, {Trig::Sine, 15.2f, 610.8f},      {Trig::Cosine, 24.1f, 520.9f},
     kCurveCentres[2], YIndex::PlusQ,  false, kAddStamp},
    {14528,  {Trig::Sine, -26.12387f, 610.8f}, {Trig::Cosine, -37.2387f, 520.9f},
     kCurveCentres[3], YIndex::MinusQ, false, kAddStamp},
    {-1872,  {Trig::Sine, 26.12387f, 610.8f},  {Trig::Cosine, 37.2387f, 520.9f},
     kCurveCentres[4], YIndex::PlusQ,  true,  kAddStamp},
}};

// Amplitudes come from orbitPhases; every stamp adds. The fifth phase offset differs from
// CurveTableAB's (−14,528 here, −1,872 there); +51,428 is stored as its 16-bit equal −14,108.
inline constexpr std::array<CurveRow, 6> CurveTableCD{{
    {0,      kNoTerm, kNoTerm, kCurveCentres[0], YIndex::PlusQ,  false, kBrightAddStamp},
    {68,     kNoTerm, kNoTerm, kCurveCentres[1], YIndex::PlusQ,  false, kAddStamp},
    {-12878, kNoTerm, kNoTerm, kCurveCentres[2], YIndex::PlusQ,  false, kAddStamp},
    {14528,  kNoTerm, kNoTerm, kCurveCentres[3], YIndex::MinusQ, false, kAddStamp},
    {-14528, kNoTerm, kNoTerm, kCurveCentres[4], YIndex::MinusQ, false, kAddStamp},
    {-14108, kNoTerm, kNoTerm, kCurveCentres[5], YIndex::MinusQ, false, kAddStamp},
}};
// clang-format on

// The 13-pixel diamond of a dot, in the order it is written: ring 0 the dot itself, ring 1
// its four neighbours, ring 2 the diagonals, ring 3 two pixels out.
struct StampPixel {
  std::int16_t offset;
  std::uint8_t ring;
};
// clang-format off
inline constexpr std::array<StampPixel, 13> DotStamp{{
    {0, 0},
    {-1, 1},   {1, 1},   {-320, 1}, {320, 1},
    {-321, 2}, {-319, 2}, {319, 2}, {321, 2},
    {-2, 3},   {2, 3},   {-640, 3}, {640, 3},
}};
// clang-format on

struct CurveParameters {
  std::int16_t ampX = 0, ampY = 0, centreX = 0, centreY = 0;
};

// The curve's centre (and, for CurveTableAB, its amplitudes) at curve phase q.
CurveParameters CurveCentre(const CurveRow& row, const memory::ShowState& state, std::uint16_t q);
CurveParameters CurveParametersAB(const CurveRow& row, const memory::ShowState& state,
                                  std::uint16_t q);

// The dot rule for c = 1,000 down to 1, stamping into `back`.
void DrawCurve(memory::AreaView back, memory::AreaView wave, const CurveRow& row, std::uint16_t q,
               const CurveParameters& parameters);

void LissajousDotsA(memory::Arena& arena);
void LissajousDotsB(memory::Arena& arena);
void LissajousDotsC(memory::Arena& arena);
void LissajousDotsD(memory::Arena& arena);

}  // namespace effects

/*
 * The steps work on ShowState and keep nothing of their own between calls. The rectangle steps
 * turn phaseA or phaseB into edge positions through Swing but advance neither phase, so the caller
 * must have them set first. All three write the same view edges, so one rectangle has to be used
 * before the next is set.
 */
#include "show/timeline_steps.h"

namespace show {
namespace {

std::int16_t Add(std::int16_t a, int b) { return static_cast<std::int16_t>(a + b); }

// The credit scene's swing value: (f(phase / divisor) + 1) × amplitude, rounded; 0..2a.
std::int16_t Swing(const gfx::TrigTerm& term, std::int16_t phase) {
  return static_cast<std::int16_t>(gfx::SwingTerm(term, phase));
}

}  // namespace

void SetZoomRectangle(memory::ShowState& s) {
  s.zoomInset = Swing(kZoomSwing, s.phaseA);
  s.viewLeft = s.zoomInset;
  s.viewTop = s.zoomInset;
  s.viewRight = static_cast<std::int16_t>(320 - s.zoomInset);
  s.viewBottom = static_cast<std::int16_t>(200 - s.zoomInset);
}

// The stop is an exact match, so anchors 0 and 1 must start at or above their target and anchors 2
// and 3 at or below it; from the other side a coordinate would move away.
void GlideAnchors(memory::ShowState& s) {
  if (s.anchors[0].x != 159) s.anchors[0].x = Add(s.anchors[0].x, -1);
  if (s.anchors[1].y != 99) s.anchors[1].y = Add(s.anchors[1].y, -1);
  if (s.anchors[2].x != 159) s.anchors[2].x = Add(s.anchors[2].x, 1);
  if (s.anchors[3].y != 99) s.anchors[3].y = Add(s.anchors[3].y, 1);
}

void StepOrbits(memory::ShowState& s) {
  for (int i = 0; i < 6; ++i) {
    // The sum is compared as an int before it is narrowed: 1980 + 30 = 2010 stores 0.
    const int next = s.orbitPhases[i] + kOrbitSteps[i];
    // Back to exactly 0, not to the remainder.
    s.orbitPhases[i] = next >= kOrbitLimit ? std::int16_t{0} : static_cast<std::int16_t>(next);
  }
}

void SetPortraitRectangle(memory::ShowState& s) {
  // Each edge goes through scratchInt, the one float-to-integer conversion at a time.
  s.scratchInt = Swing(kPortraitSwings.left, s.phaseB);
  s.viewLeft = Add(68, s.scratchInt);
  s.scratchInt = Swing(kPortraitSwings.top, s.phaseB);
  s.viewTop = Add(6, s.scratchInt);
  s.scratchInt = Swing(kPortraitSwings.right, s.phaseB);
  s.viewRight = Add(205, s.scratchInt);
  s.scratchInt = Swing(kPortraitSwings.bottom, s.phaseB);
  s.viewBottom = Add(145, s.scratchInt);
  s.viewWidth = 320;  // BlitZoomedFrom takes 120 off before it uses it
  s.viewHeight = 198;
}

void SetStripRectangle(memory::ShowState& s) {
  s.scratchInt = Swing(kStripSwings.left, s.phaseB);
  s.viewLeft = Add(8, s.scratchInt);
  s.scratchInt = Swing(kStripSwings.top, s.phaseB);
  s.viewTop = Add(32, s.scratchInt);
  s.scratchInt = Swing(kStripSwings.right, s.phaseA);  // the one edge on phaseA
  s.viewRight = Add(247, s.scratchInt);
  s.scratchInt = Swing(kStripSwings.bottom, s.phaseB);
  s.viewBottom = Add(103, s.scratchInt);
  s.viewWidth = 250;
  s.viewHeight = 31;
}

// A latch of 1 means the current multiple is already counted: rows 31, 32, 32, 33 add the spacing
// once, at the first 32.
void StepCreditRoll(memory::ShowState& s, std::uint16_t patternRow) {
  const bool onMultiple = patternRow % 32 == 0;
  if (s.creditLatch == 1) {
    if (!onMultiple) s.creditLatch = 0;
  } else if (onMultiple) {
    s.creditLatch = 1;
    s.creditOffset = Add(s.creditOffset, kCreditLineSpacing);
  }
}

// The fade's progress lives in the DAC itself; fadeColour is only a scratch copy, left holding
// entry 0.
void FadeStep(platform::Io& io, memory::ShowState& s) {
  for (int i = 255; i >= 0; --i) {
    io.Out8(0x3C7, static_cast<std::uint8_t>(i));
    for (std::uint8_t& c : s.fadeColour) c = io.In8(0x3C9);
    for (std::uint8_t& c : s.fadeColour) {
      if (c != 0) --c;  // a component at 0 stays 0; it never wraps to 63
    }
    io.Out8(0x3C8, static_cast<std::uint8_t>(i));
    for (std::uint8_t c : s.fadeColour) io.Out8(0x3C9, c);
  }
}

}  // namespace show

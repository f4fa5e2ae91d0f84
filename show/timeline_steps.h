// The timeline's own arithmetic, as small pure steps over ShowState: the zoom rectangle, the
// anchor glide, the orbit step, the credit scene's rectangles and roll, one step of the fade.
#pragma once

#include <cstdint>

#include "gfx/float_formulas.h"
#include "memory/show_state.h"
#include "platform/pc.h"

namespace show {

inline constexpr std::int16_t kCreditLineSpacing = 33;  // pixel rows between credit lines
inline constexpr std::int16_t kLastStripOffset = 168;   // the strip is drawn up to this offset
inline constexpr std::int32_t kFadeSteps = 64;
inline constexpr int kFadeRetraceWaits = 4;
inline constexpr std::int16_t kOrbitLimit = 2000;
inline constexpr std::int16_t kOrbitSteps[6] = {20, 30, 40, 10, 50, 25};

// The swings: (f(phase / divisor) + 1) × amplitude, rounded (gfx/float_formulas.h), 0..2a.
inline constexpr gfx::TrigTerm kZoomSwing{gfx::Trig::Sine, 10.5f, 30.0f};  // on phaseA
struct RectangleSwings {
  gfx::TrigTerm left, top, right, bottom;
};
// The credit scene's rectangles; the strip's right edge follows phaseA, the rest phaseB.
inline constexpr RectangleSwings kPortraitSwings{{gfx::Trig::Sine, 15.0f, 16.0f},
                                                 {gfx::Trig::Cosine, 22.1762f, 16.0f},
                                                 {gfx::Trig::Cosine, 18.1276f, 16.0f},
                                                 {gfx::Trig::Sine, 28.187237f, 16.0f}};
inline constexpr RectangleSwings kStripSwings{{gfx::Trig::Cosine, 8.0f, 20.0f},
                                              {gfx::Trig::Cosine, 9.1762f, 20.0f},
                                              {gfx::Trig::Cosine, 15.1276f, 20.0f},
                                              {gfx::Trig::Sine, 12.187236f, 20.0f}};

// zoomInset = (sin(phaseA / 10.5) + 1) × 30, rounded to nearest, ties to even (0..60); the
// view rectangle is inset by it on every side of the 320×200 picture.
void SetZoomRectangle(memory::ShowState& s);

// One frame of the anchor glide toward (159, 99): four single steps, each on one coordinate.
void GlideAnchors(memory::ShowState& s);

// One orbit step: each phase advances by its step and starts again at exactly 0 once it
// reaches 2000.
void StepOrbits(memory::ShowState& s);

// The credit scene's two rectangles: the portrait's (following phaseB) and the strip's (its
// right edge following phaseA, the rest phaseB), with their source sizes.
void SetPortraitRectangle(memory::ShowState& s);
void SetStripRectangle(memory::ShowState& s);

// The roll steps once each time the low five bits of patternRow are 0, however many frames
// see that row; the latch opens again when the row moves on.
void StepCreditRoll(memory::ShowState& s, std::uint16_t patternRow);

// One fade step: every DAC entry, 255 down to 0, read back through 3C7h/3C9h, each of its
// components that is not 0 lowered by 1, written back through 3C8h/3C9h.
void FadeStep(platform::Io& io, memory::ShowState& s);

}  // namespace show

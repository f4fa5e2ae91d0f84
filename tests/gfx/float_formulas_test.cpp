#include "gfx/float_formulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "effects/lissajous.h"
#include "gfx/tables.h"
#include "show/timeline_steps.h"

namespace {

using gfx::Trig;
using gfx::TrigTerm;

// The reference: the formulas as the x87 FPU evaluates them, every intermediate in extended
// precision, the C library's extended sine and cosine. Only meaningful where long double is
// the x87 format (64-bit mantissa).
constexpr bool kX87 = std::numeric_limits<long double>::digits == 64;

long double X87Evaluate(Trig f, long double argument) {
  return f == Trig::Sine ? std::sin(argument) : std::cos(argument);
}
long double X87Argument(const TrigTerm& term, std::int16_t phase) {
  return static_cast<long double>(phase) / term.divisor;
}
long double X87Term(const TrigTerm& term, std::int16_t phase) {
  return X87Evaluate(term.f, X87Argument(term, phase)) * term.amplitude;
}
long double X87Swing(const TrigTerm& term, std::int16_t phase) {
  return (X87Evaluate(term.f, X87Argument(term, phase)) + 1) * term.amplitude;
}
// As the FPU's integer store rounds by default: to nearest, ties to even. Adding 1.5 × 2^63
// puts |x| < 2^62 in the binade whose unit in the last place is 1, so the sum is rounded to an
// integer, ties to even, in the default rounding mode.
std::int32_t X87Round(long double x) {
  constexpr long double kShift = 0x1.8p63L;
  const long double shifted = x + kShift;  // rounded here: (x + k) − k is not folded to x
  return static_cast<std::int32_t>(shifted - kShift);
}

TEST(RoundHalfEven, NearestWithTiesToEven) {
  const struct {
    double x;
    std::int32_t rounded;
  } cases[] = {{0.5, 0},         {1.5, 2},          {2.5, 2},           {-0.5, 0},
               {-1.5, -2},       {-2.5, -2},        {2.4999999, 2},     {2.5000001, 3},
               {-2.5000001, -3}, {64880.64, 64881}, {65126.4, 65126},   {-0.2, 0},
               {-1e-300, 0},     {1 - 0x1p-53, 1},  {0.5 - 0x1p-54, 0}, {0.5 + 0x1p-53, 1}};
  for (const auto& c : cases) EXPECT_EQ(gfx::RoundHalfEven(c.x), c.rounded) << c.x;
}

TEST(RoundedQuotient, ExactNearestWithTiesToEven) {
  const struct {
    std::int64_t n;
    std::int32_t d;
    std::int32_t q;
  } cases[] = {{5, 2, 2},
               {7, 2, 4},
               {-5, 2, -2},
               {-7, 2, -4},
               {5, -2, -2},
               {-5, -2, 2},
               {2, 3, 1},
               {-2, 3, -1},
               {1, 3, 0},
               {-1, 3, 0},
               {0, 7, 0},
               {320 * 65536, 320, 65536},
               {1, 2, 0},
               {3, 2, 2},
               {318LL * 65536, 320, 65126},
               {198LL * 65536, 200, 64881},
               {-32768LL * 65536, 1, -32768 * 65536},
               {32767LL * 65536, -32768, -65534}};
  for (const auto& c : cases) {
    EXPECT_EQ(gfx::RoundedQuotient(c.n, c.d), c.q) << c.n << " / " << c.d;
  }
}

// The blit steps: every pair of signed sizes up to 512 (the show's are 31 to 320), against the
// extended-precision quotient.
TEST(RoundedQuotient, AgreesWithTheExtendedPrecisionQuotientForEveryBlitSize) {
  if (!kX87) GTEST_SKIP() << "long double is not the x87 format here: nothing to compare with";
  int mismatches = 0;
  for (int source = -512; source <= 512; ++source) {
    for (int dest = -512; dest <= 512; ++dest) {
      if (dest == 0) continue;
      const std::int64_t numerator = std::int64_t{source} * 65536;
      const long double x87 = static_cast<long double>(source) * 65536 / dest;
      if (gfx::RoundedQuotient(numerator, dest) != X87Round(x87) && ++mismatches <= 5) {
        ADD_FAILURE() << source << " × 65,536 / " << dest;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Evaluate, ExactAtZeroAndOddEvenBySymmetry) {
  EXPECT_EQ(gfx::Evaluate(Trig::Sine, 0.0), 0.0);
  EXPECT_EQ(gfx::Evaluate(Trig::Cosine, 0.0), 1.0);
  for (double a : {0.3, 1.0, 2.5, 100.25, 2047.0, 4095.5}) {
    EXPECT_EQ(gfx::Evaluate(Trig::Sine, -a), -gfx::Evaluate(Trig::Sine, a)) << a;
    EXPECT_EQ(gfx::Evaluate(Trig::Cosine, -a), gfx::Evaluate(Trig::Cosine, a)) << a;
  }
  // Across the quadrants, against values known to far more digits than a double holds.
  EXPECT_NEAR(gfx::Evaluate(Trig::Sine, 1.0), 0.8414709848078965, 1e-16);
  EXPECT_NEAR(gfx::Evaluate(Trig::Cosine, 2.0), -0.4161468365471424, 1e-16);
  EXPECT_NEAR(gfx::Evaluate(Trig::Sine, 4.0), -0.7568024953079282, 1e-16);
  EXPECT_NEAR(gfx::Evaluate(Trig::Sine, 1000.0), 0.8268795405320025, 1e-13);
}

TEST(FloatFormulas, SwingAndSineTerms) {
  // The zoom inset's swing: 30 at phase 0, 60 at the top, 0 at the bottom.
  EXPECT_EQ(gfx::SwingTerm(show::kZoomSwing, 0), 30);
  EXPECT_EQ(gfx::SwingTerm(show::kZoomSwing, 16), 60);  // 16 / 10.5 ≈ π / 2
  EXPECT_EQ(gfx::SwingTerm(show::kZoomSwing, -16), 0);
  // The offset is added before the rounding: cos(0) × 31.18902 + 99 = 130.18902.
  EXPECT_EQ(gfx::SineTerm({Trig::Cosine, 42.23487f, 31.18902f}, 0, 99), 130);
  EXPECT_EQ(gfx::SineTerm({Trig::Cosine, 42.23487f, 0.5f}, 0), 0);  // a tie, to even
  EXPECT_EQ(gfx::SineTerm({Trig::Cosine, 42.23487f, 1.5f}, 0), 2);
  EXPECT_EQ(gfx::SineTerm({Trig::Cosine, 42.23487f, 0.5f}, 0, 1), 1);
}

// ---- Every formula of the show, at every phase it can be given ----

// A formula as the program uses it: its shape, swing or term, and the integer offsets (anchor
// coordinates) added before the rounding.
struct Formula {
  std::string name;
  TrigTerm term;
  bool swing = false;
  int lowOffset = 0, highOffset = 0;
};

struct Range {
  int low = std::numeric_limits<int>::max();
  int high = std::numeric_limits<int>::min();
  void Take(int v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

// The coordinates each anchor takes over the show: from the initial ShowState, along the glide
// (one unit a frame until it reaches (159, 99), where some scenes also put it directly).
std::array<std::array<Range, 2>, 6> AnchorRanges() {
  memory::ShowState s;
  std::array<std::array<Range, 2>, 6> ranges;
  auto take = [&] {
    for (int i = 0; i < 4; ++i) {
      ranges[i][0].Take(s.anchors[i].x);
      ranges[i][1].Take(s.anchors[i].y);
    }
    for (int i = 0; i < 2; ++i) {
      ranges[4 + i][0].Take(s.centreAnchors[i].x);
      ranges[4 + i][1].Take(s.centreAnchors[i].y);
    }
  };
  take();
  for (int frame = 0; frame < 4096; ++frame) {
    show::GlideAnchors(s);
    take();
  }
  return ranges;
}

std::vector<Formula> ShowFormulas() {
  std::vector<Formula> formulas = {
      {"sine bytes", gfx::kSineByteTerm},
      {"sine words", gfx::kSineWordTerm},
      {"ripple", gfx::kRippleTerm, true},
      {"zoom inset", show::kZoomSwing, true},
  };
  const std::pair<const char*, show::RectangleSwings> rectangles[] = {
      {"portrait", show::kPortraitSwings}, {"strip", show::kStripSwings}};
  for (const auto& [name, r] : rectangles) {
    const std::pair<const char*, TrigTerm> edges[] = {
        {"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
    for (const auto& [edge, term] : edges) {
      formulas.push_back({std::string(name) + " " + edge, term, true});
    }
  }
  for (std::size_t i = 0; i < effects::CurveTableAB.size(); ++i) {
    const std::string curve = "curve " + std::to_string(i + 1);
    formulas.push_back({curve + " ampX", effects::CurveTableAB[i].ampX});
    formulas.push_back({curve + " ampY", effects::CurveTableAB[i].ampY});
  }
  // The centres of CurveTableAB are the first five of CurveTableCD's.
  const auto anchors = AnchorRanges();
  for (std::size_t i = 0; i < effects::CurveTableCD.size(); ++i) {
    const effects::CurveCentreTerms& centre = effects::CurveTableCD[i].centre;
    const auto& range = anchors[static_cast<std::size_t>(centre.anchor)];
    const std::string curve = "curve " + std::to_string(i + 1);
    formulas.push_back({curve + " centreX", centre.x, false, range[0].low, range[0].high});
    formulas.push_back({curve + " centreY", centre.y, false, range[1].low, range[1].high});
  }
  return formulas;
}

// What the walk of one formula found.
struct Walk {
  double closestToTie = 1;  // of the double values, distance from n + ½
  int closestPhase = 0;
  double largestTrigError = 0;  // |Evaluate − the extended sine or cosine| of the same argument
  double largestGap = 0;        // |double value − extended value|
  long mismatches = 0;          // integers that differ from the extended evaluation's
  std::string firstMismatch;
};

// Folds another walk of the same formula into this one.
void Merge(Walk& into, const Walk& from) {
  if (from.closestToTie < into.closestToTie) {
    into.closestToTie = from.closestToTie;
    into.closestPhase = from.closestPhase;
  }
  into.largestTrigError = std::max(into.largestTrigError, from.largestTrigError);
  into.largestGap = std::max(into.largestGap, from.largestGap);
  if (into.mismatches == 0) into.firstMismatch = from.firstMismatch;
  into.mismatches += from.mismatches;
}

// Phases first to last of one formula.
Walk WalkPhases(const Formula& formula, int first, int last) {
  Walk walk;
  for (int p = first; p <= last; ++p) {
    const auto phase = static_cast<std::int16_t>(p);
    const double value =
        formula.swing ? gfx::SwingValue(formula.term, phase) : gfx::TermValue(formula.term, phase);
    const double distance = std::fabs(value - std::floor(value) - 0.5);
    if (distance < walk.closestToTie) {
      walk.closestToTie = distance;
      walk.closestPhase = p;
    }
    if (!kX87) continue;
    const double argument = static_cast<double>(phase) / static_cast<double>(formula.term.divisor);
    walk.largestTrigError =
        std::max(walk.largestTrigError,
                 static_cast<double>(std::fabs(gfx::Evaluate(formula.term.f, argument) -
                                               X87Evaluate(formula.term.f, argument))));
    const long double x87 =
        formula.swing ? X87Swing(formula.term, phase) : X87Term(formula.term, phase);
    walk.largestGap = std::max(walk.largestGap, static_cast<double>(std::fabs(value - x87)));
    // SineTerm adds its integer offset after rounding; the x87 rounds the sum.
    const std::int32_t portable =
        formula.swing ? gfx::SwingTerm(formula.term, phase) : gfx::SineTerm(formula.term, phase);
    for (int offset = formula.lowOffset; offset <= formula.highOffset; ++offset) {
      if (portable + offset != X87Round(x87 + offset) && walk.mismatches++ == 0) {
        walk.firstMismatch = "phase " + std::to_string(p) + " offset " + std::to_string(offset);
      }
    }
  }
  return walk;
}

// Every formula over every int16 phase, in blocks of phases shared among a few threads.
std::vector<Walk> WalkAll(const std::vector<Formula>& formulas) {
  constexpr int kBlock = 4096;
  constexpr int kBlocks = 65536 / kBlock;
  const std::size_t tasks = formulas.size() * kBlocks;
  std::vector<Walk> blocks(tasks);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t t = next++; t < tasks; t = next++) {
      const int first = -32768 + static_cast<int>(t % kBlocks) * kBlock;
      blocks[t] = WalkPhases(formulas[t / kBlocks], first, first + kBlock - 1);
    }
  };
  std::vector<std::thread> workers;
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned w = 0; w < count; ++w) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  std::vector<Walk> walks(formulas.size());
  for (std::size_t t = 0; t < tasks; ++t) Merge(walks[t / kBlocks], blocks[t]);
  return walks;
}

// The proof that the double-precision evaluation gives the extended-precision integers: every
// formula at every int16 phase (and every anchor its centre meets) keeps the tie margin, so the
// error bounds carry the integer to any build; on an x87 host, the integers themselves and the
// bounds are compared too.
TEST(FloatFormulas, EveryPhaseOfEveryFormulaInTheShowKeepsTheMarginAndTheX87Integer) {
  const std::vector<Formula> formulas = ShowFormulas();
  ASSERT_EQ(formulas.size(), 4u + 8u + 10u + 12u);
  const std::vector<Walk> walks = WalkAll(formulas);
  double closest = 1;
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    const Formula& formula = formulas[i];
    const Walk& walk = walks[i];
    closest = std::min(closest, walk.closestToTie);
    EXPECT_GE(walk.closestToTie, gfx::kTieMargin)
        << formula.name << " at phase " << walk.closestPhase;
    EXPECT_LE(std::fabs(formula.term.amplitude), 1024.0f) << formula.name;
    EXPECT_GE(std::fabs(formula.term.divisor), 8.0f) << formula.name;  // |argument| ≤ 4,096
    if (!kX87) continue;
    EXPECT_EQ(walk.mismatches, 0) << formula.name << ", first at " << walk.firstMismatch;
    EXPECT_LE(walk.largestTrigError, gfx::kTrigError) << formula.name;
    EXPECT_LE(walk.largestGap, gfx::kTieMargin / 32) << formula.name;
  }
  // The margin is no near miss: the closest value of all lies 4.65e−7 from a tie.
  EXPECT_GT(closest, 4.6e-7);
  if (!kX87)
    GTEST_SKIP()
        << "long double is not the x87 format here: margins checked, integers not compared";
}

}  // namespace

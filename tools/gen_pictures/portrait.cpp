// The portrait: a man of fifty in the middle of the last century, head and shoulders, cut out
// of a scanned black-and-white studio photograph and laid on black.
//
// How it is made to read as a photograph rather than as a drawing:
// - A man's proportions in three dimensions: a head 2/3 as wide as it is tall with the eyes
//   halfway, a neck narrower than the jaw, shoulders that fall from the base of the neck to padded
//   points and leave the picture low at its sides, the far one foreshortened by the turn, all seen
//   from a camera a little above him. The head is a distance field built as an anatomist would:
//   skull and upright forehead, brow ridges, eye sockets with the lids lying over the eyeballs and
//   a crease above, cheekbones, the jaw cut along its lower border, a nose narrow at its root and
//   widening to its tip and wings, an upper lip that rolls out at its border and turns down away
//   from the light, a fuller lower lip that turns up to it, the corners sunk, the folds from the
//   nose to the mouth, the cheek falling in under the cheekbone and swelling into the jowl of his
//   age (more on the far side: no face is symmetric), ears with rim, ridge and bowl, a neck with
//   its sinews. Hair lies over the skull in combed locks from a side parting, receding at the
//   temples and grey at the sides; its bulk thins toward a hairline that wanders and frays, and the
//   locks stand proud of one another so that the outline against the black is soft and uneven,
//   never a ruled line. A starched collar with its points, a knotted striped tie, a dark jacket
//   with lapels whose rolled edges catch the light. Spectacles with heavy horn upper rims and thin
//   wire lower ones that carry a highlight, and curved glasses that mirror the key's diffuser as a
//   faint glare, through which both eyes show.
// - Skin that is not plaster: relief too fine to model (pores, the unevenness of flesh, forehead
//   lines, frown lines, crow's feet, stubble) tilts the surface's normal, so that it shows in the
//   light and sinks in the shadow; the colour is mottled, darker on the lips, in the shaven beard
//   and in the brows, whose hairs follow their growth.
// - Studio light in the manner of the time: a key high on the viewer's left and far round, so that
//   the turned face's near cheek falls into shadow but for a patch of light under the eye; a weak
//   fill; a kicker from behind on the right drawing the cheek, the ear and the shoulder against the
//   black; a hair light that spills onto the shoulders; a card low on the near side that bounces
//   light onto the jacket, and a sheen of the worsted along its outline, so that the dark cloth
//   keeps its form. The key is a spot aimed at the face, falling off over the jacket; the
//   spectacles' thin rims only dim its large diffuser. Soft shadows, occlusion in the hollows,
//   light wrapping a little past the terminator on skin, a sheen along the hair's strands, eyeballs
//   shaded by their upper lids and small, sharp catch lights of the fill in them.
// - The film and the print: the light goes through an S-shaped curve over its logarithm (the film
//   with a hard paper: a toe in which the shadows sink and a shoulder that rolls off the
//   highlights), then a slight softening of the lens and the scan, and grain, strongest in the
//   middle tones.
// - The scanner: faint streaks along the scanning direction, a little dust and a hair-thin scratch,
//   as a flatbed scan of an old print shows them.
// - The tonal scale of the stored picture: the print's black and white set from the darkest and
//   brightest few pixels, then 57 grey levels between 6 and 91, chosen by dropping the levels whose
//   pixels move least so that the scale stays even, with 0 reserved for the cut-out background.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "tools/gen_pictures/numeric.h"
#include "tools/gen_pictures/pictures.h"
#include "tools/gen_pictures/portrait_render.h"

namespace tools::pictures {
namespace {

constexpr int kDarkest = 6;
constexpr int kLightest = 91;
constexpr int kLevels = 57;  // grey levels besides the background

constexpr std::uint64_t kGrainSeed = 0x5CA11ED0F11Dull;

// Light on the film to print tone, 0 (black) to 1 (paper white): the film and a hard grade of
// paper together give an S-shaped curve over the logarithm of the light, with a toe in which the
// shadows sink toward black and a shoulder that rolls off the highlights.
double FilmCurve(double light) {
  constexpr double kMiddle = 0.24;  // the light printed as middle grey
  constexpr double kGrade = 1.7;    // contrast: the curve's steepness
  if (light <= 0.0) return 0.0;
  return 1.0 / (1.0 + Pow(kMiddle / light, kGrade));
}

using Tones = std::vector<double>;

// The mean of the sitter's pixels round (x, y) out to `reach`, each weighted by weight(dx, dy),
// so that the black around him does not bleed in.
template <typename Weight>
double Gather(const Tones& tone, const std::vector<bool>& sitter, int x, int y, int reach,
              Weight weight) {
  double sum = 0.0, total = 0.0;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight || !sitter[ny * kWidth + nx]) continue;
      const double w = weight(dx, dy);
      sum += w * tone[ny * kWidth + nx];
      total += w;
    }
  }
  return sum / total;
}

// A 3×3 binomial blur over the sitter's pixels; `amount` mixes it with the sharp picture.
Tones Soften(const Tones& tone, const std::vector<bool>& sitter, double amount) {
  Tones out = tone;
  auto binomial = [](int dx, int dy) { return (dx == 0 ? 2.0 : 1.0) * (dy == 0 ? 2.0 : 1.0); };
  for (int i = 0; i < kPixels; ++i) {
    if (!sitter[i]) continue;
    out[i] = Mix(tone[i], Gather(tone, sitter, i % kWidth, i / kWidth, 1, binomial), amount);
  }
  return out;
}

// The lens: where the sitter lies out of the plane of focus each pixel takes the mean of its
// neighbours, weighted by a Gaussian as wide as the blur there.
Tones Defocus(const Tones& tone, const std::vector<double>& blur, const std::vector<bool>& sitter) {
  Tones out = tone;
  for (int i = 0; i < kPixels; ++i) {
    if (!sitter[i] || blur[i] < 0.25) continue;
    const double spread = 2.0 * blur[i] * blur[i];
    auto gaussian = [&](int dx, int dy) {
      const double across = dy * kPixelAspect;
      return Exp(-(dx * dx + across * across) / spread);
    };
    out[i] = Gather(tone, sitter, i % kWidth, i / kWidth, 2, gaussian);
  }
  return out;
}

// Film grain: white noise softened into small clumps, strongest in the middle tones, where
// silver grains show most in a print.
void AddGrain(Tones& tone, const std::vector<bool>& sitter, Random& random) {
  Tones noise(kPixels);
  for (double& n : noise) n = random.Gaussian();
  const Tones clumps = Soften(noise, std::vector<bool>(kPixels, true), 0.5);
  for (int i = 0; i < kPixels; ++i) {
    if (!sitter[i]) continue;
    const double v = tone[i];
    tone[i] = v + clumps[i] * 0.024 * (0.6 + 2.6 * v * (1.0 - v));
  }
}

// What the flatbed adds: faint streaks along its scanning direction (columns), a few specks of
// dust, dark and light, and one hair-thin scratch across the jacket.
void AddScanner(Tones& tone, Random& random) {
  double drift = 0.0;
  for (int x = 0; x < kWidth; ++x) {
    drift = 0.85 * drift + 0.15 * random.Gaussian();
    const double streak = 0.012 * drift + (random.Below(60) == 0 ? 0.02 : 0.0);
    for (int y = 0; y < kHeight; ++y) tone[y * kWidth + x] += streak;
  }
  for (int speck = 0; speck < 6; ++speck) {
    // On the clothes: on the face a speck reads as a tear or a wart, and a retoucher spots it.
    const int cx = random.Below(kWidth), cy = 160 + random.Below(kHeight - 160);
    const double radius = 0.5 + random.Uniform() * 0.8, shift = speck % 3 == 0 ? 0.22 : -0.2;
    for (int y = cy - 2; y <= cy + 2; ++y) {
      for (int x = cx - 2; x <= cx + 2; ++x) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        const double dx = x - cx, dy = (y - cy) * kPixelAspect;
        if (dx * dx + dy * dy <= radius * radius) tone[y * kWidth + x] += shift;
      }
    }
  }
  for (int x = 8; x < 88; ++x) {  // a gentle arc rising over the far shoulder
    const double t = (x - 8) / 80.0;
    const int y = 197 - static_cast<int>(22.0 * t + 6.0 * Sin(3.14159 * t));
    tone[y * kWidth + x] += 0.06 * Sin(3.14159 * t);
  }
}

Tones Develop(const Exposure& exposure, const std::vector<bool>& sitter) {
  Tones tone(kPixels, 0.0);
  for (int i = 0; i < kPixels; ++i) tone[i] = FilmCurve(exposure.light[i]);
  tone = Soften(Defocus(tone, exposure.blur, sitter), sitter, 0.45);
  Random random(kGrainSeed);
  AddGrain(tone, sitter, random);
  AddScanner(tone, random);
  return tone;
}

// The tone at which `share` of the sitter's pixels are darker.
double Percentile(const Tones& tone, const std::vector<bool>& sitter, double share) {
  std::vector<double> values;
  for (int i = 0; i < kPixels; ++i) {
    if (sitter[i]) values.push_back(tone[i]);
  }
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Printing: the darkest few pixels to the darkest level, the brightest (catch lights, the
// collar's edge) to paper white, as a printer sets the black and the white of an enlargement.
std::vector<int> Print(const Tones& tone, const std::vector<bool>& sitter) {
  const double black = Percentile(tone, sitter, 0.003), white = Percentile(tone, sitter, 0.997);
  std::vector<int> levels(kPixels, 0);
  for (int i = 0; i < kPixels; ++i) {
    if (!sitter[i]) continue;
    const double t = Clamp((tone[i] - black) / (white - black), 0.0, 1.0);
    levels[i] = static_cast<int>(std::floor(kDarkest + t * (kLightest - kDarkest) + 0.5));
  }
  return levels;
}

// Reduce the levels in use to kLevels: repeatedly drop the level whose pixels would move least
// (its pixel count times the square of the distance to its nearer kept neighbour), so rare
// levels go first but no run of neighbouring levels goes together. The darkest and the lightest
// stay. Every kept level keeps its own pixels, so exactly kLevels remain.
std::vector<int> ChooseLevels(const std::vector<int>& levels) {
  std::array<long long, 256> count{};
  for (const int v : levels) ++count[v];
  std::vector<int> kept;
  for (int v = kDarkest; v <= kLightest; ++v) {
    if (count[v] > 0) kept.push_back(v);
  }
  while (static_cast<int>(kept.size()) > kLevels) {
    std::size_t drop = 1;
    long long best = -1;
    for (std::size_t i = 1; i + 1 < kept.size(); ++i) {
      const long long gap = std::min(kept[i] - kept[i - 1], kept[i + 1] - kept[i]);
      const long long cost = count[kept[i]] * gap * gap;
      if (best < 0 || cost < best) best = cost, drop = i;
    }
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return kept;
}

Picture Quantise(const std::vector<int>& levels, const std::vector<bool>& sitter) {
  const std::vector<int> kept = ChooseLevels(levels);
  std::array<std::uint8_t, 256> nearest{};
  for (int v = kDarkest; v <= kLightest; ++v) {
    int best = kept[0];
    for (const int level : kept) {
      if (std::abs(level - v) < std::abs(best - v)) best = level;
    }
    nearest[v] = static_cast<std::uint8_t>(best);
  }
  Picture picture(kPixels, 0);
  for (int i = 0; i < kPixels; ++i) {
    if (sitter[i]) picture[i] = nearest[levels[i]];
  }
  return picture;
}

// The pixels reachable from `starts` through their four neighbours among those in `within`.
std::vector<bool> Reach(const std::vector<int>& starts, const std::vector<bool>& within) {
  std::vector<bool> seen(kPixels, false);
  std::vector<int> stack;
  for (const int s : starts) {
    if (within[s] && !seen[s]) seen[s] = true, stack.push_back(s);
  }
  while (!stack.empty()) {
    const int p = stack.back();
    stack.pop_back();
    const int x = p % kWidth, y = p / kWidth;
    const int next[4] = {x > 0 ? p - 1 : -1, x + 1 < kWidth ? p + 1 : -1, y > 0 ? p - kWidth : -1,
                         y + 1 < kHeight ? p + kWidth : -1};
    for (const int q : next) {
      if (q >= 0 && within[q] && !seen[q]) seen[q] = true, stack.push_back(q);
    }
  }
  return seen;
}

// The cut-out: the pixels the sitter covers at least half, with any gap the figure encloses
// (between the spectacles' side and the head, say) filled as the retoucher's brush would fill
// it, and any stray pixel apart from the figure left to the black.
std::vector<bool> CutOut(const std::vector<double>& coverage) {
  std::vector<bool> sitter(kPixels), open(kPixels);
  for (int i = 0; i < kPixels; ++i) sitter[i] = coverage[i] >= 0.5, open[i] = !sitter[i];
  std::vector<int> border;
  for (int x = 0; x < kWidth; ++x) border.push_back(x), border.push_back(kPixels - kWidth + x);
  for (int y = 0; y < kHeight; ++y)
    border.push_back(y * kWidth), border.push_back(y * kWidth + kWidth - 1);
  const std::vector<bool> outside = Reach(border, open);
  for (int i = 0; i < kPixels; ++i) sitter[i] = !outside[i];
  return Reach({kPixels - kWidth / 2}, sitter);  // from the middle of the bottom row: his chest
}

}  // namespace

Picture MakePortrait() {
  const Exposure exposure = PhotographSitter();
  const std::vector<bool> sitter = CutOut(exposure.coverage);
  const Tones tone = Develop(exposure, sitter);
  return Quantise(Print(tone, sitter), sitter);
}

}  // namespace tools::pictures

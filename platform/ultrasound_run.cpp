#include "platform/ultrasound_run.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TREFOIL_MIXER_AVX2 1
#endif

namespace platform {
namespace {

template <bool kSixteenBit>
void RenderPortable(const std::uint8_t* memory, const Run& run, std::int32_t* left,
                    std::int32_t* right, int frames) {
  std::int32_t position = run.position;
  for (int frame = 0; frame < frames; ++frame) {
    const int s = Interpolated<kSixteenBit>(memory, position);
    left[frame] += Apply(s, run.left);
    right[frame] += Apply(s, run.right);
    position += run.delta;
  }
}

#ifdef TREFOIL_MIXER_AVX2

// The largest step (1/512 sample a frame) at which eight frames' pairs lie within the 16 samples
// from the lowest index: two samples, so that seven steps move the index by at most 14.
constexpr std::int32_t kWindowDelta = 2 * 512;

// The eight frames' sample pairs s0, s1 (as Interpolated reads them), gathered as 32-bit words
// one lane at a time: for any run.
template <bool kSixteenBit>
struct GatheredPairs {
  __attribute__((target("avx2"))) static void Fetch(const std::uint8_t* memory, __m256i position,
                                                    std::int32_t, __m256i& s0, __m256i& s1) {
    __m256i index = _mm256_srli_epi32(position, kFractionBits);
    if constexpr (kSixteenBit) index = _mm256_slli_epi32(index, 1);
    index = _mm256_and_si256(index, _mm256_set1_epi32(static_cast<int>(kSynthMemoryMask)));
    const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(memory), index, 1);
    if constexpr (kSixteenBit) {
      s0 = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
      s1 = _mm256_srai_epi32(pair, 16);
    } else {
      s0 = _mm256_slli_epi32(_mm256_srai_epi32(_mm256_slli_epi32(pair, 24), 24), 8);
      s1 = _mm256_slli_epi32(_mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 24), 8);
    }
  }
};

// The same pairs from one load of the 16 samples from the lowest of the eight indices, picked
// out by permutes: for runs slow enough that eight frames span at most 15 samples and far
// enough from the top of memory that no address wraps (WindowFits).
template <bool kSixteenBit>
struct WindowPairs {
  __attribute__((target("avx2"))) static void Fetch(const std::uint8_t* memory, __m256i position,
                                                    std::int32_t lowest, __m256i& s0, __m256i& s1) {
    const auto base = static_cast<std::uint32_t>(lowest) >> kFractionBits;
    __m256i low, high;  // samples base .. base + 7 and base + 8 .. base + 15
    if constexpr (kSixteenBit) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(memory + 2 * base));
      low = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(words));
      high = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(words, 1));
    } else {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory + base));
      low = _mm256_slli_epi32(_mm256_cvtepi8_epi32(bytes), 8);
      high = _mm256_slli_epi32(_mm256_cvtepi8_epi32(_mm_srli_si128(bytes, 8)), 8);
    }
    const __m256i offset = _mm256_sub_epi32(_mm256_srli_epi32(position, kFractionBits),
                                            _mm256_set1_epi32(static_cast<int>(base)));
    s0 = Pick(low, high, offset);
    s1 = Pick(low, high, _mm256_add_epi32(offset, _mm256_set1_epi32(1)));
  }
  // Lane j takes sample offset[j] (0..15) of low and high.
  __attribute__((target("avx2"))) static __m256i Pick(__m256i low, __m256i high, __m256i offset) {
    const __m256i inHigh = _mm256_cmpgt_epi32(offset, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, offset),
                              _mm256_permutevar8x32_epi32(high, offset), inHigh);
  }
};

// Whether every eight frames of the run lie within 16 samples of their lowest, with room for the
// 16 after it below the top of memory (a 16-bit voice's 512 K words), so no address wraps.
template <bool kSixteenBit>
bool WindowFits(const Run& run, int frames) {
  if (run.delta > kWindowDelta || run.delta < -kWindowDelta) return false;
  const std::int64_t last = run.position + static_cast<std::int64_t>(run.delta) * (frames - 1);
  const std::int64_t highest = std::max<std::int64_t>(run.position, last) >> kFractionBits;
  return highest + 16 <= (kSixteenBit ? (kSynthMemoryMask + 1) / 2 : kSynthMemoryMask + 1);
}

// Eight frames at a time: the eight sample pairs fetched, then the same integer steps as
// Interpolated and Apply lane by lane; the frames left over go the plain way. Every lane's
// position is one of the run's, so none leaves the range the run was cut to.
template <bool kSixteenBit, class Pairs>
__attribute__((target("avx2"))) void RenderAvx2(const std::uint8_t* memory, const Run& run,
                                                std::int32_t* left, std::int32_t* right,
                                                int frames) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i position = _mm256_add_epi32(_mm256_set1_epi32(run.position),
                                      _mm256_mullo_epi32(lanes, _mm256_set1_epi32(run.delta)));
  const __m256i stride = _mm256_set1_epi32(8 * run.delta);
  const __m256i fractionMask = _mm256_set1_epi32(0xFF);
  const __m256i leftMult = _mm256_set1_epi32(run.left.mult);
  const __m256i rightMult = _mm256_set1_epi32(run.right.mult);
  const __m128i leftShift = _mm_cvtsi32_si128(run.left.shift);
  const __m128i rightShift = _mm_cvtsi32_si128(run.right.shift);
  // The lowest of the eight positions: the first one going up, the last one going down.
  std::int32_t lowest = run.delta >= 0 ? run.position : run.position + 7 * run.delta;
  int frame = 0;
  for (; frame + 8 <= frames; frame += 8, lowest += 8 * run.delta) {
    __m256i s0, s1;
    Pairs::Fetch(memory, position, lowest, s0, s1);
    const __m256i f = _mm256_and_si256(_mm256_srli_epi32(position, 1), fractionMask);
    const __m256i s = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_slli_epi32(s0, 8), _mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), f)),
        8);
    auto* l = reinterpret_cast<__m256i*>(left + frame);
    auto* r = reinterpret_cast<__m256i*>(right + frame);
    _mm256_storeu_si256(
        l, _mm256_add_epi32(_mm256_loadu_si256(l),
                            _mm256_sra_epi32(_mm256_mullo_epi32(s, leftMult), leftShift)));
    _mm256_storeu_si256(
        r, _mm256_add_epi32(_mm256_loadu_si256(r),
                            _mm256_sra_epi32(_mm256_mullo_epi32(s, rightMult), rightShift)));
    position = _mm256_add_epi32(position, stride);
  }
  Run rest = run;
  rest.position = run.position + frame * run.delta;
  RenderPortable<kSixteenBit>(memory, rest, left + frame, right + frame, frames - frame);
}

template <bool kSixteenBit>
void RenderAvx2(const std::uint8_t* memory, const Run& run, std::int32_t* left, std::int32_t* right,
                int frames) {
  if (WindowFits<kSixteenBit>(run, frames)) {
    RenderAvx2<kSixteenBit, WindowPairs<kSixteenBit>>(memory, run, left, right, frames);
  } else {
    RenderAvx2<kSixteenBit, GatheredPairs<kSixteenBit>>(memory, run, left, right, frames);
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

RunRenderer RunRendererFor(bool sixteenBit, MixerForm form) {
  if (form == MixerForm::kVector) return VectorRunRenderer(sixteenBit);
  if (form == MixerForm::kFastest) {
#ifdef TREFOIL_MIXER_AVX2
    if (HasAvx2()) return sixteenBit ? RenderAvx2<true> : RenderAvx2<false>;
#endif
#ifdef __wasm_simd128__
    return VectorRunRenderer(sixteenBit);  // in the browser: some 70 % of the plain form's time
#endif
  }
  return sixteenBit ? RenderPortable<true> : RenderPortable<false>;
}

}  // namespace platform

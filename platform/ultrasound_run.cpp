#include "platform/ultrasound_run.h"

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

// Eight frames at a time: the eight sample pairs gathered as 32-bit words, then the same
// integer steps as Interpolated and Apply lane by lane; the frames left over go the plain way.
// Every lane's position is one of the run's, so none leaves the range the run was cut to.
template <bool kSixteenBit>
__attribute__((target("avx2"))) void RenderAvx2(const std::uint8_t* memory, const Run& run,
                                                std::int32_t* left, std::int32_t* right,
                                                int frames) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i position = _mm256_add_epi32(_mm256_set1_epi32(run.position),
                                      _mm256_mullo_epi32(lanes, _mm256_set1_epi32(run.delta)));
  const __m256i stride = _mm256_set1_epi32(8 * run.delta);
  const __m256i addressMask = _mm256_set1_epi32(static_cast<int>(kSynthMemoryMask));
  const __m256i fractionMask = _mm256_set1_epi32(0xFF);
  const __m256i leftMult = _mm256_set1_epi32(run.left.mult);
  const __m256i rightMult = _mm256_set1_epi32(run.right.mult);
  const __m128i leftShift = _mm_cvtsi32_si128(run.left.shift);
  const __m128i rightShift = _mm_cvtsi32_si128(run.right.shift);
  const auto* base = reinterpret_cast<const int*>(memory);
  int frame = 0;
  for (; frame + 8 <= frames; frame += 8) {
    __m256i index = _mm256_srli_epi32(position, kFractionBits);
    if constexpr (kSixteenBit) index = _mm256_slli_epi32(index, 1);
    const __m256i pair = _mm256_i32gather_epi32(base, _mm256_and_si256(index, addressMask), 1);
    __m256i s0, s1;
    if constexpr (kSixteenBit) {
      s0 = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
      s1 = _mm256_srai_epi32(pair, 16);
    } else {
      s0 = _mm256_slli_epi32(_mm256_srai_epi32(_mm256_slli_epi32(pair, 24), 24), 8);
      s1 = _mm256_slli_epi32(_mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 24), 8);
    }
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

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

RunRenderer RunRendererFor(bool sixteenBit, bool portable) {
#ifdef TREFOIL_MIXER_AVX2
  if (!portable && HasAvx2()) return sixteenBit ? RenderAvx2<true> : RenderAvx2<false>;
#else
  (void)portable;
#endif
  return sixteenBit ? RenderPortable<true> : RenderPortable<false>;
}

}  // namespace platform

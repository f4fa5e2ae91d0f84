// The kernels in 256-bit vectors: this file alone is compiled for AVX2, and its table is used
// only where the processor has it (pixel_path.cpp).
#if TREFOIL_X86_KERNELS

#include <immintrin.h>

#include <cstdint>

#include "effects/kernels.h"
#include "effects/vector_kernels.h"

namespace effects::kernels {
namespace {

struct Avx2 {
  using Reg = __m256i;
  static constexpr int kBytes = 32;

  static Reg Load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Reg LoadLanes(const std::uint8_t* p, const std::int32_t* offsets) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offsets[0]));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offsets[1]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
  static void Store(std::uint8_t* p, Reg v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static Reg Splat(std::uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
  static Reg Widen(const std::int8_t* p) {
    return _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static Reg WidenReversed(const std::int8_t* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 15));
    return _mm256_cvtepi8_epi16(_mm_shuffle_epi8(
        bytes, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)));
  }
  static Reg Iota16(std::uint16_t b) {
    return _mm256_add_epi16(
        _mm256_set1_epi16(static_cast<std::int16_t>(b)),
        _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  }
  static Reg Splat16(std::int16_t v) { return _mm256_set1_epi16(v); }
  static Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
  static Reg MulHigh16(Reg a, Reg b) { return _mm256_mulhi_epi16(a, b); }
  static Reg MulLow16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
  static Reg MinU16(Reg a, Reg b) { return _mm256_min_epu16(a, b); }
  static Reg MaxU16(Reg a, Reg b) { return _mm256_max_epu16(a, b); }
  static Reg Greater16(Reg a, Reg b) { return _mm256_cmpgt_epi16(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg Equal(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  static Reg IsZero(Reg v) { return _mm256_cmpeq_epi8(v, _mm256_setzero_si256()); }
  static Reg Sub(Reg a, Reg b) { return _mm256_sub_epi8(a, b); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
  static Reg ShiftLeft16(Reg v, int n) { return _mm256_slli_epi16(v, n); }
  static Reg Blend(Reg a, Reg b, Reg m) { return _mm256_blendv_epi8(a, b, m); }
  // Every pixel of a warp's unit matches one number, so it is the OR of the rows masked by
  // their numbers: an AND and an OR, which more of the processor's units run than a blend.
  using Mask = Reg;
  static Mask Matches(Reg a, Reg b) { return Equal(a, b); }
  static Reg Merge(Reg v, Reg b, Mask m) { return Or(v, And(b, m)); }
  static Reg Shuffle(Reg t, Reg i) { return _mm256_shuffle_epi8(t, i); }
  static Reg LaneIota() {
    return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5,
                            6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
};

}  // namespace

const Table kAvx2 = vector::TableOf<Avx2>();

}  // namespace effects::kernels

#endif

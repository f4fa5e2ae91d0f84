// The kernels in 128-bit vectors: this file alone is compiled for SSE4.1, and its table is
// used only where the processor has it (pixel_path.cpp). The WebAssembly build compiles the same
// intrinsics to WebAssembly's 128-bit SIMD through Emscripten's SSE headers.
#if TREFOIL_X86_KERNELS || TREFOIL_WASM_SIMD_KERNELS

#include <immintrin.h>

#include <cstdint>

#include "effects/kernels.h"
#include "effects/vector_kernels.h"

namespace effects::kernels {
namespace {

struct Sse41 {
  using Reg = __m128i;
  static constexpr int kBytes = 16;

  static Reg Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static Reg LoadLanes(const std::uint8_t* p, const std::int32_t* offsets) {
    return Load(p + offsets[0]);
  }
  static void Store(std::uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg Splat(std::uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
  static Reg Zero() { return _mm_setzero_si128(); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
  static Reg Widen(const std::int8_t* p) {
    return _mm_cvtepi8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  static Reg WidenReversed(const std::int8_t* p) {
    const Reg bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p - 7));
    return _mm_cvtepi8_epi16(_mm_shuffle_epi8(
        bytes, _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14, 15)));
  }
  static Reg Iota16(std::uint16_t b) {
    return _mm_add_epi16(_mm_set1_epi16(static_cast<std::int16_t>(b)),
                         _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
  }
  static Reg Splat16(std::int16_t v) { return _mm_set1_epi16(v); }
  static Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
  static Reg MulHigh16(Reg a, Reg b) { return _mm_mulhi_epi16(a, b); }
  static Reg MulLow16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
  static Reg MinU16(Reg a, Reg b) { return _mm_min_epu16(a, b); }
  static Reg MaxU16(Reg a, Reg b) { return _mm_max_epu16(a, b); }
  static Reg Greater16(Reg a, Reg b) { return _mm_cmpgt_epi16(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
  static Reg Equal(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
  static Reg IsZero(Reg v) { return _mm_cmpeq_epi8(v, _mm_setzero_si128()); }
  static Reg Sub(Reg a, Reg b) { return _mm_sub_epi8(a, b); }
  static Reg Add(Reg a, Reg b) { return _mm_add_epi8(a, b); }
  static Reg ShiftLeft16(Reg v, int n) { return _mm_slli_epi16(v, n); }
  static Reg Blend(Reg a, Reg b, Reg m) { return _mm_blendv_epi8(a, b, m); }
  // Every pixel of a warp's unit matches one number, so it is the OR of the rows masked by
  // their numbers: an AND and an OR, which more of the processor's units run than a blend.
  using Mask = Reg;
  static Mask Matches(Reg a, Reg b) { return Equal(a, b); }
  static Reg Merge(Reg v, Reg b, Mask m) { return Or(v, And(b, m)); }
  static Reg Shuffle(Reg t, Reg i) { return _mm_shuffle_epi8(t, i); }
  static Reg LaneIota() {
    return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
};

}  // namespace

const Table kSse41 = vector::TableOf<Sse41>();

}  // namespace effects::kernels

#endif

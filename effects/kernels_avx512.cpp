// The kernels in 512-bit vectors: this file alone is compiled for AVX-512 (F, BW, VL and VBMI),
// and its table is used only where the processor has them (pixel_path.cpp). The ripple has a
// kernel of its own, its pixels picked from their 128-byte window by one two-register byte
// permute; the warps merge each masked row into a run's pixels by one three-way instruction; the
// set stamps draw a dot's rows by masked stores; the blits take the AVX2 kernel, whose 16-pixel
// blocks fit their rows better.
#if TREFOIL_X86_KERNELS

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "effects/kernels.h"
#include "effects/vector_kernels.h"

namespace effects::kernels {
namespace {

using Reg = __m512i;

template <typename T, std::size_t N>
Reg LoadTable(const std::array<T, N>& values) {
  return _mm512_loadu_si512(values.data());
}

constexpr std::array<std::uint8_t, 64> kIota = [] {
  std::array<std::uint8_t, 64> bytes{};
  for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}();
constexpr std::array<std::uint16_t, 32> kIota16 = [] {
  std::array<std::uint16_t, 32> words{};
  for (int i = 0; i < 32; ++i) words[i] = static_cast<std::uint16_t>(i);
  return words;
}();
constexpr std::array<std::uint8_t, 32> kReversed = [] {  // within each 16-byte half
  std::array<std::uint8_t, 32> bytes{};
  for (int i = 0; i < 32; ++i) bytes[i] = static_cast<std::uint8_t>(15 - i % 16);
  return bytes;
}();

struct Avx512 {
  using Reg = __m512i;
  static constexpr int kBytes = 64;

  static Reg Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
  static void Store(std::uint8_t* p, Reg v) { _mm512_storeu_si512(p, v); }
  static Reg Splat(std::uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
  static Reg Zero() { return _mm512_setzero_si512(); }
  static Reg And(Reg a, Reg b) { return _mm512_and_si512(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm512_or_si512(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm512_xor_si512(a, b); }
  static Reg Widen(const std::int8_t* p) {
    return _mm512_cvtepi8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  static Reg WidenReversed(const std::int8_t* p) {  // each half reversed, then the halves swapped
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 31));
    const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kReversed.data()));
    return _mm512_cvtepi8_epi16(_mm256_permute4x64_epi64(_mm256_shuffle_epi8(bytes, order), 0x4E));
  }
  static Reg Iota16(std::uint16_t b) {
    return _mm512_add_epi16(_mm512_set1_epi16(static_cast<std::int16_t>(b)), LoadTable(kIota16));
  }
  static Reg Splat16(std::int16_t v) { return _mm512_set1_epi16(v); }
  static Reg Add16(Reg a, Reg b) { return _mm512_add_epi16(a, b); }
  static Reg MulHigh16(Reg a, Reg b) { return _mm512_mulhi_epi16(a, b); }
  static Reg MulLow16(Reg a, Reg b) { return _mm512_mullo_epi16(a, b); }
  static Reg MinU16(Reg a, Reg b) { return _mm512_min_epu16(a, b); }
  static Reg MaxU16(Reg a, Reg b) { return _mm512_max_epu16(a, b); }
  static Reg Greater16(Reg a, Reg b) { return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b)); }
  static Reg Sub(Reg a, Reg b) { return _mm512_sub_epi8(a, b); }
  static Reg Add(Reg a, Reg b) { return _mm512_add_epi8(a, b); }
  static Reg ShiftLeft16(Reg v, int n) { return _mm512_slli_epi16(v, static_cast<unsigned>(n)); }
};

// The warps in 256-bit vectors, each masked row merged by one three-way instruction: their
// units of 32 pixels read far fewer bytes that cross a cache line than units of 64 would.
struct Avx512Narrow {
  using Reg = __m256i;
  using Mask = __m256i;
  static constexpr int kBytes = 32;
  static constexpr int kRegisters = 32;  // ymm0 to ymm31

  static Reg Load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(std::uint8_t* p, Reg v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static Reg Splat(std::uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
  static Reg Equal(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  static Reg Blend(Reg a, Reg b, Reg m) { return _mm256_blendv_epi8(a, b, m); }
  static Mask Matches(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  static Reg Merge(Reg v, Reg b, Mask m) {  // v | (b & m), one instruction
    return _mm256_ternarylogic_epi32(v, b, m, 0xF8);
  }
};

// Ripple (kernels.h): a pixel whose shift is 64 or less reads its source from 30 places before
// it to 97 after the first of its 64, a window of two registers; its index into the window, its
// position plus its shift (0..127), picks the byte.
constexpr int kRipplePull = 30;

void RippleRun(const std::uint8_t* table, std::uint8_t rowShift, const std::uint8_t* source,
               std::uint8_t* dest, int count, int maxShift) {
  int i = 0;
  if (maxShift <= kRippleReadShift) {
    const Reg rowShifts = Avx512::Splat(rowShift);
    const Reg positions = LoadTable(kIota);
    for (; i + Avx512::kBytes <= count; i += Avx512::kBytes) {
      const Reg shift = _mm512_add_epi8(rowShifts, Avx512::Load(table + i));
      const std::uint8_t* window = source + i - kRipplePull;
      const Reg pixel = _mm512_permutex2var_epi8(Avx512::Load(window), _mm512_add_epi8(positions, shift),
                                                 Avx512::Load(window + Avx512::kBytes));
      Avx512::Store(dest + i, _mm512_add_epi8(pixel, shift));
    }
  }
  kAvx2.rippleRun(table + i, rowShift, source + i, dest + i, count - i, maxShift);
}

void BlitRun(const BlitColumns& columns, const std::uint8_t* source, std::uint8_t* dest,
             bool transparent) {
  kAvx2.blitRun(columns, source, dest, transparent);
}

// Set stamps (kernels.h). A dot that stands where the dot drawn just before it stands (the next
// one in the list) writes what is there already, and a skipped dot writes nothing: the dots
// left are gathered in order, 16 at a time by a compress, and drawn without a test each, the
// stamp's five rows by five stores: its middle row's five bytes and the three of the rows
// above and below by masked stores, the one two rows either way by plain ones.
void DotSetStamps(std::uint8_t* back, const std::uint16_t* offsets, int count,
                  const std::uint8_t* rings) {
  constexpr int kLanes = 16;
  alignas(64) std::uint32_t drawn[kDots + kLanes];
  int drawnCount = 0;
  const __m256i skipped = _mm256_set1_epi16(static_cast<std::int16_t>(kDotSkipped));
  for (int i = 0; i < count; i += kLanes) {
    const bool last = count - i <= kLanes;
    const auto in = static_cast<__mmask16>(last ? (1u << (count - i)) - 1 : 0xFFFF);
    const auto lastLane = static_cast<__mmask16>(last ? in & ~(in >> 1) : 0);  // has no next
    const __m256i offset = _mm256_maskz_loadu_epi16(in, offsets + i);
    const __m256i next = _mm256_maskz_loadu_epi16(in & ~lastLane, offsets + i + 1);
    const auto keep = static_cast<__mmask16>(_mm256_mask_cmplt_epu16_mask(in, offset, skipped) &
                                             (_mm256_cmpneq_epi16_mask(offset, next) | lastLane));
    _mm512_storeu_si512(drawn + drawnCount, _mm512_maskz_compress_epi32(
                                                keep, _mm512_maskz_cvtepu16_epi32(keep, offset)));
    drawnCount += __builtin_popcount(keep);
  }
  const __m128i middle = _mm_setr_epi8(
      static_cast<char>(rings[3]), static_cast<char>(rings[1]), static_cast<char>(rings[0]),
      static_cast<char>(rings[1]), static_cast<char>(rings[3]), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i near =
      _mm_setr_epi8(static_cast<char>(rings[2]), static_cast<char>(rings[1]),
                    static_cast<char>(rings[2]), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const std::uint8_t far = rings[3];
  for (int k = drawnCount - 1; k >= 0; --k) {
    std::uint8_t* at = back + drawn[k];
    at[-2 * kDotRow] = far;
    _mm_mask_storeu_epi8(at - kDotRow - 1, 0x7, near);
    _mm_mask_storeu_epi8(at - 2, 0x1F, middle);
    _mm_mask_storeu_epi8(at + kDotRow - 1, 0x7, near);
    at[2 * kDotRow] = far;
  }
}

}  // namespace

const Table kAvx512 = {RippleRun,
                       BlitRun,
                       vector::WarpRun<Avx512Narrow>,
                       vector::WarpRuns<Avx512Narrow>,
                       Avx512Narrow::kBytes,
                       vector::DotOffsets<Avx512>,
                       vector::DotPassRun<Avx512>,
                       DotSetStamps,
                       true};

}  // namespace effects::kernels

#endif

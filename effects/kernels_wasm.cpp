// The kernels in WebAssembly's own 128-bit vectors, for the browser build (pixel_path.cpp). The
// same kernels as kernels_sse41.cpp, written with the operations WebAssembly has rather than
// through SSE's: its swizzle already gives 0 for every index past 15, and it has no blend on
// bit 7 of a mask, so the ripple's window takes the OR of one swizzle per piece and a blend
// compares its mask with 0 first (one instruction, where an arithmetic shift of bytes is several
// on the processors that run the browser); doublings stay adds for the same reason.
#if TREFOIL_WASM_SIMD_KERNELS

#include <wasm_simd128.h>

#include <cstdint>

#include "effects/kernels.h"
#include "effects/vector_kernels.h"

namespace effects::kernels {
namespace {

struct Wasm128 {
  using Reg = v128_t;
  static constexpr int kBytes = 16;
  static constexpr bool kShuffleZeroesPast15 = true;

  static Reg Load(const std::uint8_t* p) { return wasm_v128_load(p); }
  static Reg LoadLanes(const std::uint8_t* p, const std::int32_t* offsets) {
    return Load(p + offsets[0]);
  }
  static void Store(std::uint8_t* p, Reg v) { wasm_v128_store(p, v); }
  static Reg Splat(std::uint8_t b) { return wasm_i8x16_splat(static_cast<std::int8_t>(b)); }
  static Reg Zero() { return wasm_i64x2_const(0, 0); }
  static Reg And(Reg a, Reg b) { return wasm_v128_and(a, b); }
  static Reg Xor(Reg a, Reg b) { return wasm_v128_xor(a, b); }
  static Reg Or(Reg a, Reg b) { return wasm_v128_or(a, b); }
  static Reg Widen(const std::int8_t* p) { return wasm_i16x8_load8x8(p); }
  static Reg WidenReversed(const std::int8_t* p) {
    const Reg words = wasm_i16x8_load8x8(p - 7);
    return wasm_i16x8_shuffle(words, words, 7, 6, 5, 4, 3, 2, 1, 0);
  }
  static Reg Iota16(std::uint16_t b) {
    return wasm_i16x8_add(wasm_i16x8_splat(static_cast<std::int16_t>(b)),
                          wasm_i16x8_const(0, 1, 2, 3, 4, 5, 6, 7));
  }
  static Reg Splat16(std::int16_t v) { return wasm_i16x8_splat(v); }
  static Reg Add16(Reg a, Reg b) { return wasm_i16x8_add(a, b); }
  static Reg MulHigh16(Reg a, Reg b) {
    const Reg low = wasm_i32x4_extmul_low_i16x8(a, b);
    const Reg high = wasm_i32x4_extmul_high_i16x8(a, b);
    return wasm_i16x8_shuffle(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
  }
  static Reg MulLow16(Reg a, Reg b) { return wasm_i16x8_mul(a, b); }
  static Reg MinU16(Reg a, Reg b) { return wasm_u16x8_min(a, b); }
  static Reg MaxU16(Reg a, Reg b) { return wasm_u16x8_max(a, b); }
  static Reg Greater16(Reg a, Reg b) { return wasm_i16x8_gt(a, b); }
  static Reg Equal(Reg a, Reg b) { return wasm_i8x16_eq(a, b); }
  static Reg IsZero(Reg v) { return wasm_i8x16_eq(v, Zero()); }
  static Reg Sub(Reg a, Reg b) { return wasm_i8x16_sub(a, b); }
  static Reg Add(Reg a, Reg b) { return wasm_i8x16_add(a, b); }
  // v + v, kept an add: the compiler would make it a shift of bytes by one, which WebAssembly
  // has but the processors under it do not, so the browser runs several instructions for it.
  static Reg Twice(Reg v) {
    Reg same = v;
    __asm__("" : "+r"(same));  // hides that the two operands are one
    return wasm_i8x16_add(v, same);
  }
  static Reg ShiftLeft16(Reg v, int n) { return wasm_i16x8_shl(v, static_cast<std::uint32_t>(n)); }
  static Reg Blend(Reg a, Reg b, Reg m) { return wasm_v128_bitselect(b, a, wasm_i8x16_lt(m, Zero())); }
  using Mask = Reg;
  static Mask Matches(Reg a, Reg b) { return Equal(a, b); }
  static Reg Merge(Reg v, Reg b, Mask m) { return Or(v, And(b, m)); }
  static Reg Shuffle(Reg t, Reg i) { return wasm_i8x16_swizzle(t, i); }
  static Reg LaneIota() {
    return wasm_i8x16_const(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
};

}  // namespace

const Table kWasm128 = vector::TableOf<Wasm128>();

}  // namespace effects::kernels

#endif

// The per-pixel paths of the effects. Every effect gives the same bytes on every path; the
// paths differ in speed only.
//
//   Reference  the straightforward rule, pixel by pixel, every offset wrapped at 16 bits in
//              the order the effect writes: the oracle the others are tested against, and the
//              code every other path falls back to for the few pixels whose offsets can wrap
//   Scalar     portable C++: rows split into runs whose offsets provably cannot wrap, read and
//              written through plain pointers
//   Sse41      the scalar path's runs in 128-bit vectors (x86 processors with SSE4.1; in the
//              WebAssembly build, WebAssembly's own 128-bit vectors)
//   Avx2       the same in 256-bit vectors (x86 processors with AVX2)
//   Avx512     the same in 512-bit vectors (x86 processors with AVX-512 F, BW, VL and VBMI)
//   Wasm128    the same in WebAssembly's 128-bit vectors, written with its own operations (the
//              WebAssembly build only, where it is the fastest)
//
// The build cannot assume the processor it runs on: the vector paths are compiled for their
// instruction sets file by file and chosen at run time. At the first use the best path the
// processor offers is taken; tests and benchmarks may choose another.
#pragma once

#include <cstdint>
#include <string_view>

namespace effects {

enum class PixelPath : std::uint8_t { Reference, Scalar, Sse41, Avx2, Avx512, Wasm128 };

inline constexpr PixelPath kPixelPaths[] = {PixelPath::Reference, PixelPath::Scalar,
                                            PixelPath::Sse41,     PixelPath::Avx2,
                                            PixelPath::Avx512,    PixelPath::Wasm128};

// Whether this build has the path and this processor can run it.
bool PixelPathSupported(PixelPath path);

// The fastest supported path.
PixelPath BestPixelPath();

// The path the effects use now; UsePixelPath ignores a path that is not supported and returns
// whether it took it.
PixelPath ActivePixelPath();
bool UsePixelPath(PixelPath path);

// "reference", "scalar", "sse4.1", "avx2", "avx512", "wasm128"
std::string_view PixelPathName(PixelPath path);

}  // namespace effects

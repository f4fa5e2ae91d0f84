/*
 * Chooses which implementation of the per-pixel work runs and keeps that choice in one
 * process-wide atomic. ActivePixelPath fills it on first use, UsePixelPath replaces it after a
 * support check, and kernels::Active turns it into a kernel table.
 */
#include "effects/pixel_path.h"

#include <atomic>

#include "effects/kernels.h"

namespace effects {
namespace {

// Lies outside PixelPath's unsigned range, so it cannot be mistaken for a path.
constexpr int kNotChosen = -1;
std::atomic<int> activePath{kNotChosen};

bool ProcessorRuns(PixelPath path) {
#if TREFOIL_X86_KERNELS
  // Needed in case this runs during static initialisation, before the processor data has been set
  // up.
  __builtin_cpu_init();
  switch (path) {
    case PixelPath::Sse41: return __builtin_cpu_supports("sse4.1");
    case PixelPath::Avx2: return __builtin_cpu_supports("avx2");  // with the OS saving YMM state
    case PixelPath::Avx512:  // with the OS saving the ZMM and mask state
      // One missing feature rules the path out: with F, BW and VL but no VBMI, BestPixelPath goes
      // on to try Avx2.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    case PixelPath::Reference:
    case PixelPath::Scalar: return true;
    case PixelPath::Wasm128: return false;
  }
  return false;
#elif TREFOIL_WASM_SIMD_KERNELS
  // No run-time test is needed, since an engine without 128-bit vectors rejects the whole module.
  return path != PixelPath::Avx2 && path != PixelPath::Avx512;
#else
  return path == PixelPath::Reference || path == PixelPath::Scalar;
#endif
}

}  // namespace

bool PixelPathSupported(PixelPath path) { return ProcessorRuns(path); }

PixelPath BestPixelPath() {
  // The order is the preference. A WebAssembly build supports both Wasm128 and Sse41, so Wasm128
  // must come first to win.
  for (const PixelPath path :
       {PixelPath::Avx512, PixelPath::Avx2, PixelPath::Wasm128, PixelPath::Sse41}) {
    if (PixelPathSupported(path)) return path;
  }
  return PixelPath::Scalar;
}

PixelPath ActivePixelPath() {
  int path = activePath.load(std::memory_order_relaxed);
  // Threads that meet here on first use each compute the same best path, so no lock is needed.
  if (path == kNotChosen) {
    path = static_cast<int>(BestPixelPath());
    activePath.store(path, std::memory_order_relaxed);
  }
  return static_cast<PixelPath>(path);
}

bool UsePixelPath(PixelPath path) {
  // A refused path leaves the earlier choice in force.
  if (!PixelPathSupported(path)) return false;
  activePath.store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

std::string_view PixelPathName(PixelPath path) {
  switch (path) {
    case PixelPath::Reference: return "reference";
    case PixelPath::Scalar: return "scalar";
    case PixelPath::Sse41: return "sse4.1";
    case PixelPath::Avx2: return "avx2";
    case PixelPath::Avx512: return "avx512";
    case PixelPath::Wasm128: return "wasm128";
  }
  return "unknown";
}

namespace kernels {

const Table* Active() {
  switch (ActivePixelPath()) {
    // Null tells callers to apply the reference rule themselves, as RippleRow does.
    case PixelPath::Reference: return nullptr;
    case PixelPath::Scalar: return &kScalar;
#if TREFOIL_X86_KERNELS
    case PixelPath::Sse41: return &kSse41;
    case PixelPath::Avx2: return &kAvx2;
    case PixelPath::Avx512: return &kAvx512;
    case PixelPath::Wasm128: break;
#elif TREFOIL_WASM_SIMD_KERNELS
    case PixelPath::Sse41: return &kSse41;
    case PixelPath::Wasm128: return &kWasm128;
    case PixelPath::Avx2:
    case PixelPath::Avx512: break;
#else
    case PixelPath::Sse41:
    case PixelPath::Avx2:
    case PixelPath::Avx512:
    case PixelPath::Wasm128: break;
#endif
  }
  // Reached by the paths this build has no table for, which UsePixelPath refuses anyway.
  return &kScalar;
}

}  // namespace kernels
}  // namespace effects

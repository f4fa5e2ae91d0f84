// The columns of a sine warp call (kernels::WarpColumns): the distinct columnWaves numbered in
// rising order, each pixel's number and lift parts, and the vector kernels' units.
#pragma once

#include <cstdint>

#include "effects/kernels.h"

namespace effects {

struct WarpValues {
  int count = 0;                                // distinct columnWaves, 1..pixels
  std::int16_t value[kernels::kWarpMaxPixels];  // rising; the first `count` filled by the plan
};

// `columnWave[j]` is the columnWave of pixel j from the run's left end, for j < pixels
// (1..kWarpMaxPixels); `unitBytes` is the vector kernel's unit (0 for none). `lifted` tells
// whether the runs take a lift: the plan holds the lift's parts where they do and the pieces
// where they do not. `lastUnitAlone` (without a lift) plans only what warpRuns reads, the
// pieces and the last unit; warpRun needs a plan without it. pixelOffset is filled only where
// the plan has no units (the portable warpRuns reads it).
void PlanWarpColumns(const std::int16_t* columnWave, int pixels, int unitBytes, bool lifted,
                     bool lastUnitAlone, kernels::WarpColumns& columns, WarpValues& values);

}  // namespace effects

// Emulated time. One integer clock for the whole machine: nanoseconds since power-on. Only
// platform/ advances it. Periodic sources compute the time of their k-th event from k, so no
// source accumulates rounding and every run is bit-identical.
#pragma once

#include <cstdint>

namespace platform {

using Time = std::int64_t;  // emulated nanoseconds since power-on

// Products of event counts, periods and nanoseconds need more than 64 bits on the way.
__extension__ typedef __int128 Wide;
static_assert(sizeof(Wide) == 16, "the clock's products need a 128-bit integer");

inline constexpr Time kMicrosecond = 1'000;
inline constexpr Time kMillisecond = 1'000'000;
inline constexpr Time kSecond = 1'000'000'000;

// Time of event k of a source that started at `epoch` and fires once every
// periodNumerator / periodDenominator seconds; rounded down to the nanosecond.
constexpr Time EventTime(Time epoch, std::int64_t k, std::int64_t periodNumerator,
                         std::int64_t periodDenominator) {
  const Wide ns = static_cast<Wide>(k) * periodNumerator * kSecond / periodDenominator;
  return epoch + static_cast<Time>(ns);
}

// The first event index whose time is at or after t (t >= epoch).
constexpr std::int64_t FirstEventAtOrAfter(Time epoch, Time t, std::int64_t periodNumerator,
                                           std::int64_t periodDenominator) {
  if (t <= epoch) return 0;
  const Wide span = static_cast<Wide>(t - epoch) * periodDenominator;
  const Wide unit = static_cast<Wide>(periodNumerator) * kSecond;
  std::int64_t k = static_cast<std::int64_t>(span / unit);
  while (EventTime(epoch, k, periodNumerator, periodDenominator) < t) ++k;
  while (k > 0 && EventTime(epoch, k - 1, periodNumerator, periodDenominator) >= t) --k;
  return k;
}

inline double ToSeconds(Time t) { return static_cast<double>(t) / kSecond; }

}  // namespace platform

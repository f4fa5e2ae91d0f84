/*
 * Splits a run of window offsets that may wrap into at most two straight ranges and tests each
 * against the destination.
 */
#include "effects/window_reads.h"

#include <algorithm>
#include <cstdint>

namespace effects {
namespace {

// Pointers into different areas compared as addresses.
bool RangesMeet(const std::uint8_t* a, int aBytes, const std::uint8_t* b, int bBytes) {
  const auto aFirst = reinterpret_cast<std::uintptr_t>(a);
  const auto bFirst = reinterpret_cast<std::uintptr_t>(b);
  return aBytes > 0 && bBytes > 0 && aFirst < bFirst + static_cast<std::uintptr_t>(bBytes) &&
         bFirst < aFirst + static_cast<std::uintptr_t>(aBytes);
}

}  // namespace

bool ReadsMeetWrites(memory::AreaView window, int first, int count, const std::uint8_t* dest,
                     int bytes) {
  const int start = first & 0xFFFF;
  // With first 65,530 and count 10, head is 6 and the other 4 bytes start at offset 0; without a
  // wrap that second range is empty and meets nothing.
  const int head = std::min(count, static_cast<int>(memory::kWindowBytes) - start);
  return RangesMeet(window.data() + start, head, dest, bytes) ||
         RangesMeet(window.data(), count - head, dest, bytes);
}

}  // namespace effects

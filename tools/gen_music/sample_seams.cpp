#include "tools/gen_music/sample_seams.h"

#include <cassert>
#include <cstdlib>

namespace tools::music {

namespace {

// The byte `k` places before `at` in the loop read cyclically.
int Cyclic(const std::vector<std::int8_t>& loop, std::size_t at, std::size_t k) {
  const std::size_t n = loop.size();
  return loop[(at + n - k % n) % n];
}

// What the player's filter makes of the loop's byte `at` inside the loop's steady state.
int FilteredInLoop(const std::vector<std::int8_t>& loop, std::size_t at) {
  const int sum = 29 * Cyclic(loop, at, 0) + 17 * Cyclic(loop, at, 11) + 11 * Cyclic(loop, at, 18) +
                  7 * Cyclic(loop, at, 23);
  return sum >> 6;  // arithmetic shift: the player's floor division by 64
}

// How far a rotation by `r` misses its seam (weighted first), then how far its first two bytes
// lie from silence.
long RotationCost(const std::vector<std::int8_t>& loop, std::size_t preRoll, std::size_t r,
                  int next, bool last) {
  const std::size_t n = loop.size();
  const int miss = last ? std::abs(FilteredInLoop(loop, r)) : std::abs(loop[r] - next);
  const std::size_t first = (r + n - preRoll % n) % n;
  return 1024L * miss + std::abs(loop[first]) + std::abs(loop[(first + 1) % n]);
}

void Rotate(SampleData& s, std::size_t preRoll, int next, bool last) {
  assert(s.loopStart == static_cast<int>(preRoll));
  assert(s.bytes.size() == preRoll + static_cast<std::size_t>(s.loopLength));
  const std::vector<std::int8_t> loop(s.bytes.begin() + static_cast<long>(preRoll), s.bytes.end());
  const std::size_t n = loop.size();
  std::size_t best = 0;
  for (std::size_t r = 1; r < n; ++r) {
    if (RotationCost(loop, preRoll, r, next, last) < RotationCost(loop, preRoll, best, next, last))
      best = r;
  }
  for (std::size_t i = 0; i < s.bytes.size(); ++i)
    s.bytes[i] = loop[(best + n - preRoll % n + i) % n];
}

}  // namespace

void JoinLoopSeams(std::vector<SampleData>& samples, std::size_t preRoll) {
  for (std::size_t i = samples.size(); i-- > 0;) {
    if (samples[i].loopLength == 0) continue;
    const bool last = i + 1 == samples.size();
    Rotate(samples[i], preRoll, last ? 0 : samples[i + 1].bytes.front(), last);
  }
}

}  // namespace tools::music

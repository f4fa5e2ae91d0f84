// The walk over a periodic source's events gives the times that the formula from k gives, for
// the machine's sources, by single steps, skips and seeks, short and very long.
#include "platform/periodic_events.h"

#include <gtest/gtest.h>

#include <random>

namespace platform {
namespace {

struct Source {
  const char* name;
  Time epoch;
  std::int64_t numerator, denominator;
};

constexpr Source kSources[] = {
    {"timer at 1000 Hz", 7'864'320'123, 1193, 1'193'182},
    {"timer at power-on", 0, 65536, 1'193'182},
    {"refresh", 0, 359'200, 25'175'000},
    {"card frames, 20 voices", 8'123'456'789, 20, 617'400},
    {"card frames, 14 voices", 0, 14, 617'400},
    {"one nanosecond", 5, 1, kSecond},
};

TEST(PeriodicEvents, WalksTheTimesOfTheFormula) {
  std::mt19937_64 rng(7);
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.name);
    PeriodicEvents walk(s.epoch, s.numerator, s.denominator, 1);
    for (int i = 0; i < 20'000; ++i) {
      const int how = static_cast<int>(rng() % 8);
      if (how < 5) {
        walk.Next();
      } else if (how == 5) {
        // Now and then a long skip, and once one past the range of 64-bit products.
        const std::int64_t most = i == 10'000 ? 1 : (i % 100 == 0 ? 1 << 26 : 5000);
        walk.Skip((i == 10'000 ? std::int64_t{1} << 36 : 0) +
                  static_cast<std::int64_t>(rng() % most));
      } else {
        // A time a little or a long way ahead, landing on an event now and then.
        const Time ahead = static_cast<Time>(rng() % (i % 100 == 0 ? 1ull << 40 : 100'000'000));
        const Time t = (how == 6)
                           ? walk.At() + ahead
                           : EventTime(s.epoch, walk.Index() + 3, s.numerator, s.denominator);
        walk.SeekAtOrAfter(t);
        ASSERT_EQ(walk.Index(), FirstEventAtOrAfter(s.epoch, t, s.numerator, s.denominator));
      }
      ASSERT_EQ(walk.At(), EventTime(s.epoch, walk.Index(), s.numerator, s.denominator))
          << "event " << walk.Index();
    }
  }
}

}  // namespace
}  // namespace platform

// The events of a periodic source walked forward one at a time: event k of a source that started
// at `epoch` and fires every periodNumerator / periodDenominator seconds lies at
// epoch + floor(k × periodNumerator × 1 s / periodDenominator), exactly as EventTime gives it.
// Instead of a 128-bit product and division for every query, the walk keeps the present event's
// time and the remainder of its division, so the next event costs two additions and a compare and
// a jump forward a 64-bit division. The timer, the refresh and the card's frame clock ask for
// their next edge at every step of a busy wait; this keeps that step cheap.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/time.h"

namespace platform {

class PeriodicEvents {
 public:
  // The source's event `first`; its period must be at least a nanosecond.
  PeriodicEvents(Time epoch, std::int64_t periodNumerator, std::int64_t periodDenominator,
                 std::int64_t first = 0)
      : epoch_(epoch),
        numerator_(periodNumerator * kSecond),
        denominator_(periodDenominator),
        whole_(numerator_ / denominator_),
        part_(numerator_ % denominator_),
        largest_(std::numeric_limits<std::int64_t>::max() / denominator_ - 1) {
    const Wide scaled = static_cast<Wide>(first) * numerator_;
    index_ = first;
    time_ = epoch + static_cast<Time>(scaled / denominator_);
    remainder_ = static_cast<std::int64_t>(scaled % denominator_);
  }

  std::int64_t Index() const { return index_; }
  Time At() const { return time_; }  // the time of event Index()

  void Next() {
    ++index_;
    time_ += whole_;
    remainder_ += part_;
    if (remainder_ >= denominator_) {
      remainder_ -= denominator_;
      ++time_;
    }
  }

  // Moves on by `n` events (n >= 0).
  void Skip(std::int64_t n) {
    if (n > largest_) {
      *this = PeriodicEvents(epoch_, numerator_ / kSecond, denominator_, index_ + n);
      return;
    }
    const std::int64_t parts = remainder_ + n * part_;
    index_ += n;
    time_ += n * whole_ + parts / denominator_;
    remainder_ = parts % denominator_;
  }

  // Moves on to the first event at or after `t`; stays when the present one is.
  void SeekAtOrAfter(Time t) {
    if (time_ >= t) return;
    // Fewer events than that fit in the gap, so the skip cannot pass the one sought.
    const Time gap = t - time_;
    const std::int64_t fitting =
        gap <= largest_
            ? gap * denominator_ / numerator_
            : static_cast<std::int64_t>(static_cast<Wide>(gap) * denominator_ / numerator_);
    if (fitting > 1) Skip(fitting - 1);
    while (time_ < t) Next();
  }

 private:
  Time epoch_;
  std::int64_t numerator_;  // the period's numerator in nanoseconds
  std::int64_t denominator_;
  std::int64_t whole_;  // whole nanoseconds of a period
  std::int64_t part_;   // and the rest, in 1/denominator ns
  // The largest skip (in events) and gap (in ns) whose products with the denominator fit in
  // 64 bits (for the refresh 2^38: some 4 minutes of nanoseconds); past it, 128 bits.
  std::int64_t largest_;
  std::int64_t index_ = 0;
  Time time_ = 0;
  std::int64_t remainder_ = 0;  // of event index_'s division, 0..denominator - 1
};

}  // namespace platform

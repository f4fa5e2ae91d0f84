// The machine's one clock. Devices read it; only the machine's scheduler moves it forward.
#pragma once

#include "platform/time.h"

namespace platform {

class Clock {
 public:
  Time Now() const { return now_; }
  void AdvanceTo(Time t) {
    if (t > now_) now_ = t;
  }

 private:
  Time now_ = 0;
};

}  // namespace platform

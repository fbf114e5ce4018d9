// The time allowance handed to an idle task: how long it may go on working.
#pragma once

#include "host/Types.h"

class QUILL_HOST_API IdleTimer {
 public:
  // Milliseconds left of the allowance; 0 once it is used up. Time-sliced loops continue while it
  // answers more than 0.
  virtual uint32 RemainingTime() = 0;
  virtual ~IdleTimer() = default;
};

// An allowance that ends `milliseconds` after it is made, on the host clock.
class QUILL_HOST_API HostIdleTimer final : public IdleTimer {
 public:
  explicit HostIdleTimer(uint32 milliseconds);
  uint32 RemainingTime() override;

 private:
  int64 fDeadlineNs;
};

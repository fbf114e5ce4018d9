// The plug-in's clock and its countdown timer: the allowance that ends preflight time slices.
#pragma once

#include "host/IdleTimer.h"
#include "host/Types.h"

namespace PreflightClock {
// Now, in seconds on the host's high-resolution counter (its value over its frequency); 0.0 when
// the counter has no frequency. The frequency is read once per process, on the first call.
double NowSeconds();
}  // namespace PreflightClock

// A deadline `seconds` from when it is made (the interval taken at single precision). It answers the
// whole milliseconds left, and 0 for good once the deadline has been seen passed. Used by one thread,
// on the stack of the loop it limits.
class CountdownTimer : public IdleTimer {
 public:
  explicit CountdownTimer(const double& seconds);
  // 0 once expired, without reading the clock again; else the milliseconds left, truncated, so that
  // less than 1 ms left answers 0 before the deadline has passed.
  uint32 RemainingTime() override;

 private:
  double fDeadline;
  bool fExpired = false;
};

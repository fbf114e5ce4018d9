// The plug-in clock over the host's counter, and the countdown timer.
#include "plugin/CountdownTimer.h"

#include <boost/thread/once.hpp>

#include "host/IClock.h"

namespace {

double gCounterFrequency = 0.0;
boost::once_flag gCounterFrequencyOnce = BOOST_ONCE_INIT;

// The frequency never changes while the process runs, so it is read once, safely from any thread.
double CounterFrequency() {
  boost::call_once(gCounterFrequencyOnce, [] { gCounterFrequency = double(HostClock::CounterFrequency()); });
  return gCounterFrequency;
}

}  // namespace

namespace PreflightClock {
double NowSeconds() {
  const double frequency = CounterFrequency();
  if (frequency == 0.0) return 0.0;
  return double(HostClock::Counter()) / frequency;
}
}  // namespace PreflightClock

CountdownTimer::CountdownTimer(const double& seconds) {
  const double interval = double(float(seconds));
  fDeadline = CounterFrequency() == 0.0 ? interval : PreflightClock::NowSeconds() + interval;
}

uint32 CountdownTimer::RemainingTime() {
  if (fExpired) return 0;
  const double now = PreflightClock::NowSeconds();
  if (now > fDeadline) {
    fExpired = true;
    return 0;
  }
  return uint32((fDeadline - now) * 1000.0);
}

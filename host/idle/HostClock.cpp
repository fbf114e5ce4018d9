// The host clock: the steady system clock, or the clock a test or a batch run installed.
#include "host/IClock.h"

#include <atomic>
#include <chrono>

#include "host/IdleTimer.h"

namespace {

class SystemClock final : public IClock {
 public:
  int64 NowNanoseconds() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// The local static is built on first call, so a clock read during another file's static
// initialization still works.
SystemClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

// Null stands for the system clock. The pointer is not owned, so an installed clock must outlive
// its use.
std::atomic<IClock*> gInstalled{nullptr};

}  // namespace

namespace HostClock {

IClock* Get() {
  IClock* c = gInstalled.load();
  return c ? c : &TheSystemClock();
}

// Returns the previous pointer, possibly null; passing that back to Install restores the earlier
// state.
IClock* Install(IClock* clock) { return gInstalled.exchange(clock); }

int64 NowNanoseconds() { return Get()->NowNanoseconds(); }
int64 NowMilliseconds() { return NowNanoseconds() / 1000000; }
double NowSeconds() { return double(NowNanoseconds()) / 1e9; }
int64 Counter() { return NowNanoseconds(); }
int64 CounterFrequency() { return 1000000000; }

}  // namespace HostClock

BatchClock::BatchClock(IClock* base) : fBase(base ? base : &TheSystemClock()) {}

int64 BatchClock::NowNanoseconds() const { return fBase->NowNanoseconds() + fSkipped.load(); }

void BatchClock::AdvanceNanoseconds(int64 nanoseconds) {
  // Ignoring zero and negative steps keeps fSkipped from turning time back.
  if (nanoseconds > 0) fSkipped.fetch_add(nanoseconds);
}

// Widening comes before multiplying: 5000 ms is 5,000,000,000 ns, too big for 32 bits.
HostIdleTimer::HostIdleTimer(uint32 milliseconds)
    : fDeadlineNs(HostClock::NowNanoseconds() + int64(milliseconds) * 1000000) {}

uint32 HostIdleTimer::RemainingTime() {
  const int64 left = fDeadlineNs - HostClock::NowNanoseconds();
  // Rounds down, so 999,999 ns left already reads as 0 and ends the RunDueTasks loop.
  return left <= 0 ? 0 : uint32(left / 1000000);
}

// The host's monotonic clock. Everything of the host that measures time (the idle loop, timers,
// progress) reads it through here, so tests can install a clock that only moves when told to.
#pragma once

#include <atomic>

#include "host/Types.h"

class QUILL_HOST_API IClock {
 public:
  virtual ~IClock() = default;
  // Nanoseconds since an arbitrary, fixed origin; never goes backwards.
  virtual int64 NowNanoseconds() const = 0;
  // True for a clock that moves only when advanced (tests): waiting loops then advance it to the
  // next due time instead of sleeping.
  virtual bool IsManual() const { return false; }
  // True for a clock on which waiting loops move the clock on to the next due time instead of
  // sleeping: a manual clock, and the clock of a batch run (BatchClock).
  virtual bool SkipsWaits() const { return IsManual(); }
  // Moves a clock that skips waits on by `nanoseconds`; a real clock ignores it.
  virtual void AdvanceNanoseconds(int64 /*nanoseconds*/) {}
};

namespace HostClock {
// The clock every host area reads; the steady system clock unless one was installed.
QUILL_HOST_API IClock* Get();
// Installs `clock` (not owned; nil puts the system clock back) and answers the previous one.
QUILL_HOST_API IClock* Install(IClock* clock);

QUILL_HOST_API int64 NowNanoseconds();
QUILL_HOST_API int64 NowMilliseconds();
QUILL_HOST_API double NowSeconds();

// A high-resolution counter and its frequency in ticks per second (nanoseconds: 1e9), for code that
// is written against a counter and a frequency.
QUILL_HOST_API int64 Counter();
QUILL_HOST_API int64 CounterFrequency();
}  // namespace HostClock

// A clock that stands still until advanced. Starts at one second so that "0" never looks like a
// time that has been reached.
class QUILL_HOST_API ManualClock final : public IClock {
 public:
  int64 NowNanoseconds() const override { return fNow; }
  bool IsManual() const override { return true; }
  void AdvanceNanoseconds(int64 nanoseconds) override {
    if (nanoseconds > 0) fNow += nanoseconds;
  }
  void AdvanceMilliseconds(int64 ms) { AdvanceNanoseconds(ms * 1000000); }
  void AdvanceSeconds(double s) { AdvanceNanoseconds(int64(s * 1e9)); }

 private:
  int64 fNow = 1000000000;
};

// The clock of a batch run, where no user is editing (quill running a command to completion, the
// benchmarks): another clock (the steady system clock unless one is given) plus every wait that the
// idle loop skipped. Work takes the time it takes; waiting for the next due task (hold-backs,
// intervals, postponements) takes none, yet whoever reads the clock sees the same time pass as if
// the loop had waited, so due times keep their order and their effect. Never goes backwards.
class QUILL_HOST_API BatchClock final : public IClock {
 public:
  // `base` is not owned; nil is the steady system clock.
  explicit BatchClock(IClock* base = nullptr);
  int64 NowNanoseconds() const override;
  bool SkipsWaits() const override { return true; }
  // Skips a wait of `nanoseconds` (negative values are ignored).
  void AdvanceNanoseconds(int64 nanoseconds) override;
  // The waits skipped so far: what the clock is ahead of its base.
  int64 SkippedNanoseconds() const { return fSkipped.load(); }

 private:
  IClock* fBase;
  std::atomic<int64> fSkipped{0};
};

// Installs a clock for its lifetime and puts the previous one back.
class QUILL_HOST_API ScopedClock {
 public:
  explicit ScopedClock(IClock* clock) : fPrevious(HostClock::Install(clock)) {}
  ~ScopedClock() { HostClock::Install(fPrevious); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  IClock* fPrevious;
};

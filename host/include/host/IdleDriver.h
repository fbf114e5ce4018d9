// The host's idle loop: what quill and the tests turn to let idle tasks, posted events and lazy
// notifications run.
#pragma once

#include <functional>

#include "host/Types.h"

namespace IdleDriver {

constexpr uint32 kDefaultAllowanceMs = 50;

// One turn of the loop: delivers posted events, runs the due idle tasks of the session under
// `allowanceMs`, then delivers lazy notifications. Answers how many tasks ran; 0 without a session.
QUILL_HOST_API int32 RunOnce(uint32 allowanceMs = kDefaultAllowanceMs);

// How long RunUntil may turn the loop.
struct RunLimits {
  // Host time: the installed clock, skipped waits included.
  uint32 timeoutMs = 0;
  // Real time, whatever clock is installed: the guard against a run that really hangs. 0: none.
  uint32 wallLimitMs = 0;
  uint32 allowanceMs = kDefaultAllowanceMs;
};

// Turns the loop until `done` answers true (asked before the first turn and after each), the host
// time of `limits` has passed or the wall limit is reached; answers whether `done` was reached.
// Between turns it waits for the next due task: on a clock that skips waits (a manual clock, a batch
// run's clock) it moves the clock on to that time instead of sleeping, so waiting costs no real time.
QUILL_HOST_API bool RunUntil(const std::function<bool()>& done, const RunLimits& limits);
// The same with a host-time limit only.
QUILL_HOST_API bool RunUntil(const std::function<bool()>& done, uint32 timeoutMs,
                             uint32 allowanceMs = kDefaultAllowanceMs);

// Milliseconds until the next idle task is due (0 when one is due now); -1 when none is waiting.
QUILL_HOST_API int64 TimeUntilNextTask();

}  // namespace IdleDriver

// The idle loop: posted events, due idle tasks and lazy notifications, one turn at a time.
#include "host/IdleDriver.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/IClock.h"
#include "host/IEventDispatcher.h"
#include "host/IIdleTaskMgr.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace {

InterfacePtr<IIdleTaskMgr> QueryTaskMgr() {
  ISession* session = GetExecutionContextSession();
  return session ? InterfacePtr<IIdleTaskMgr>(session, kIdleTaskMgrIID) : nullptr;
}

InterfacePtr<IEventDispatcher> QueryDispatcher() {
  ISession* session = GetExecutionContextSession();
  if (!session) return nullptr;
  InterfacePtr<IQRUnknown> app(session->QueryApplication());
  return app ? InterfacePtr<IEventDispatcher>(app, kEventDispatcherIID) : nullptr;
}

// Waits `ms` of host time: a clock that skips waits is moved on, the real one is slept on.
void Wait(int64 ms) {
  if (ms <= 0) return;
  IClock* clock = HostClock::Get();
  if (clock->SkipsWaits()) {
    clock->AdvanceNanoseconds(ms * 1000000);
    return;
  }
  // Short naps, so that events posted from other threads are seen soon.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64>(ms, 10)));
}

}  // namespace

namespace IdleDriver {

int32 RunOnce(uint32 allowanceMs) {
  if (!GetExecutionContextSession()) return 0;
  if (InterfacePtr<IEventDispatcher> dispatcher = QueryDispatcher()) dispatcher->DispatchPendingEvents();
  int32 ran = 0;
  if (InterfacePtr<IIdleTaskMgr> mgr = QueryTaskMgr()) ran = mgr->RunDueTasks(allowanceMs, IIdleTask::kNoFlags);
  NotificationUtils::FlushLazyNotifications();
  return ran;
}

int64 TimeUntilNextTask() {
  InterfacePtr<IIdleTaskMgr> mgr = QueryTaskMgr();
  if (!mgr) return -1;
  const int64 due = mgr->GetNextDueTime();
  if (due < 0) return -1;
  return std::max<int64>(0, due - HostClock::NowMilliseconds());
}

bool RunUntil(const std::function<bool()>& done, const RunLimits& limits) {
  const int64 end = HostClock::NowMilliseconds() + int64(limits.timeoutMs);
  const bool skipping = HostClock::Get()->SkipsWaits();
  // Read apart from the host clock, which may be a manual one or run ahead of real time.
  const auto wallStart = std::chrono::steady_clock::now();
  const auto wallLimit = std::chrono::milliseconds(limits.wallLimitMs);
  const auto wallLimitReached = [&] {
    return limits.wallLimitMs != 0 && std::chrono::steady_clock::now() - wallStart >= wallLimit;
  };
  while (true) {
    if (done && done()) return true;
    const int64 beforeNs = HostClock::NowNanoseconds();
    if (beforeNs / 1000000 >= end || wallLimitReached()) return false;
    RunOnce(limits.allowanceMs);
    if (done && done()) return true;
    const int64 afterNs = HostClock::NowNanoseconds();
    const int64 after = afterNs / 1000000;
    if (after >= end || wallLimitReached()) return false;
    int64 next = TimeUntilNextTask();
    if (next < 0) next = end - after;
    // A clock that skips waits may stand still while tasks run (a manual one does): move it on at
    // least a millisecond a turn, so a task that always wants to run again cannot keep the loop from
    // reaching its timeout.
    if (skipping && next == 0 && afterNs == beforeNs) next = 1;
    Wait(std::min(next, end - after));
  }
}

bool RunUntil(const std::function<bool()>& done, uint32 timeoutMs, uint32 allowanceMs) {
  RunLimits limits;
  limits.timeoutMs = timeoutMs;
  limits.allowanceMs = allowanceMs;
  return RunUntil(done, limits);
}

}  // namespace IdleDriver

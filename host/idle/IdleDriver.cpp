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

// Waits `ms` of host time: a manual clock is moved on, the real one is slept on.
void Wait(int64 ms) {
  if (ms <= 0) return;
  IClock* clock = HostClock::Get();
  if (clock->IsManual()) {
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

bool RunUntil(const std::function<bool()>& done, uint32 timeoutMs, uint32 allowanceMs) {
  const int64 end = HostClock::NowMilliseconds() + int64(timeoutMs);
  const bool manual = HostClock::Get()->IsManual();
  while (true) {
    if (done && done()) return true;
    const int64 before = HostClock::NowMilliseconds();
    if (before >= end) return false;
    RunOnce(allowanceMs);
    if (done && done()) return true;
    const int64 after = HostClock::NowMilliseconds();
    if (after >= end) return false;
    int64 next = TimeUntilNextTask();
    if (next < 0) next = end - after;
    // A manual clock stands still while tasks run: move it on at least a millisecond a turn, so a
    // task that always wants to run again cannot keep the loop from reaching its timeout.
    if (manual && next == 0 && after == before) next = 1;
    Wait(std::min(next, end - after));
  }
}

}  // namespace IdleDriver

// The session's list of idle tasks, each with the time it is next due.
#pragma once

#include "host/IIdleTask.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API IIdleTaskMgr : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{335};

  // Adds `task`, first due `delayMs` from now. The manager keeps a reference until the task is
  // removed or the session ends. Adding a task that is already there keeps one entry and moves its
  // due time to the new delay. Nil is ignored.
  virtual void AddTask(IIdleTask* task, uint32 delayMs) = 0;
  // Removes `task`; a task that is not there is ignored. Safe while tasks run (also from the task's
  // own RunTask).
  virtual void RemoveTask(IIdleTask* task) = 0;
  virtual bool16 IsInstalled(const IIdleTask* task) const = 0;
  virtual int32 GetTaskCount() const = 0;

  // Runs the tasks that are due, earliest due first (ties in the order they were added), each once,
  // while `allowanceMs` lasts; each gets a timer over what is left of the allowance and is then due
  // again after the interval it answers. Answers how many tasks ran. Tasks added while it runs wait
  // for the next call.
  virtual int32 RunDueTasks(uint32 allowanceMs, uint32 flags) = 0;
  // The earliest due time (host clock, milliseconds); -1 when no task is waiting.
  virtual int64 GetNextDueTime() const = 0;
};
constexpr IID kIdleTaskMgrIID = IIdleTaskMgr::kDefaultIID;
constexpr ImplementationID kIdleTaskMgrImpl{70111};

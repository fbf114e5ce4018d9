// The host-internal side of background tasks: starting one (the exporters do) and what its body may
// do while it runs. Not part of host/include: the plug-in posts jobs through ITaskJobService only.
#pragma once

#include <functional>

#include "host/ErrorCode.h"
#include "host/TaskMonitor.h"

namespace hosttask {

// What a running task's body is handed.
class TaskContext {
 public:
  explicit TaskContext(TaskRecord* record) : fRecord(record) {}
  int64 GetID() const;
  // The part done, 0.0 to 1.0 (clamped; NaN counts as 0).
  void SetCompletion(double fraction);
  void PostAlert(TaskAlertType type, const QRString& text);
  // True once a cancel was requested; the thread's global error code is then kCancel, so that the
  // host calls the body makes afterwards see the cancellation too.
  bool WasCancelled();

 private:
  TaskRecord* fRecord;
};

using TaskBody = std::function<void(TaskContext&)>;

// Starts `body` as a background task on a thread of its own and answers its handle at once. The
// thread starts with the global error code kSuccess; when the body returns, the task ends cancelled
// (a cancel was requested, or the code is kCancel), failed (any other non-zero code, or the body
// threw: an error alert then says what) or completed (completion 1.0). An empty body gives an empty
// handle.
TaskInfo StartTask(const QRString& name, TaskBody body);

// Cancels every task and job that still runs and waits until all have ended (the session's
// shut-down calls it, never a task's own thread).
void CancelAndWaitForAll();

// What ITaskJobService::QueryTaskCounts answers.
struct Counts {
  int64 running = 0;
  int64 concurrency = 0;
  int64 posted = 0;
};
Counts CurrentCounts();

// Waits until the task has ended; nothing for an empty handle. Never called from the task's own
// thread.
void WaitFor(const TaskInfo& task);

}  // namespace hosttask

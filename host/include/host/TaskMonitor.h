// Background tasks as the host runs them: each on a thread of its own, with a state, a completion,
// alert messages and a cancel request. A TaskInfo is a handle that stays valid after the task ends;
// TaskMonitor finds the handle of any task or job by its ID.
#pragma once

#include <memory>
#include <vector>

#include "host/QRString.h"
#include "host/Types.h"

// The ID of no task.
inline constexpr int64 kInvalidTaskID = -1;

// Task states (TaskInfo::GetCurrentState). Callers treat 0, 1 and 6 as running and 5 as ended by
// cancellation; 4 is not used by this host.
enum class TaskState : int32 {
  kPending = 0,     // posted, not started yet
  kRunning = 1,
  kCompleted = 2,   // ended by itself
  kFailed = 3,      // ended with a failure (its global error code was a failure other than cancel)
  kCancelled = 5,   // ended after a cancel request, or with the global error code kCancel
  kCancelling = 6,  // a cancel was requested; the task has not stopped yet
};
constexpr bool IsTaskRunning(int32 state) {
  return state == int32(TaskState::kPending) || state == int32(TaskState::kRunning) ||
         state == int32(TaskState::kCancelling);
}

// Alert types of a task's messages.
enum class TaskAlertType : int32 { kInformation = 1, kWarning = 2, kError = 3 };

struct TaskAlertMessage {
  int32 type = int32(TaskAlertType::kInformation);
  QRString text;
};

struct TaskRecord;

class QUILL_HOST_API TaskInfo {
 public:
  // The handle of no task: ID -1, state kCompleted, completion 1.0, no messages.
  TaskInfo() = default;
  explicit TaskInfo(std::shared_ptr<TaskRecord> record) : fRecord(std::move(record)) {}

  int64 GetID() const;
  QRString GetName() const;
  int32 GetCurrentState() const;
  // 0.0 to 1.0; 1.0 once the task ended by itself.
  double GetTaskCompletionPercentage() const;
  // The messages posted so far, in posting order.
  std::vector<TaskAlertMessage> GetAlertMessages() const;
  void ClearAlertMessages();
  // Asks the task to stop: a running task moves to kCancelling until it returns, a pending one ends
  // as kCancelled without running. Nothing for a task that has ended.
  void Cancel();
  bool IsValid() const { return fRecord != nullptr; }

 private:
  std::shared_ptr<TaskRecord> fRecord;
};

// The job specification of ITaskJobService::PostJob.
class QUILL_HOST_API AsyncWorkPacketJobSpec {
 public:
  explicit AsyncWorkPacketJobSpec(const QRString& name) : fName(name) {}
  const QRString& GetName() const { return fName; }

 private:
  QRString fName;
};

class QUILL_HOST_API TaskMonitor {
 public:
  static TaskMonitor& Instance();
  // The handle of a task or a job; an empty handle (ID -1) for an unknown ID.
  TaskInfo GetTaskInfo(int64 id) const;
  // True on the thread of a task or job whose cancel was requested. Code that a job runs polls it.
  static bool IsCurrentTaskCancelled();

 private:
  TaskMonitor() = default;
};

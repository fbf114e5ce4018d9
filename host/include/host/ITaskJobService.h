// The session's task service: posting a job (a function run on a thread of its own) and waiting for
// tasks and jobs to end.
#pragma once

#include <vector>

#include <boost/function.hpp>

#include "host/IQRUnknown.h"
#include "host/TaskMonitor.h"

// What QueryTaskCounts answers: the background tasks and jobs now running, how many may run at once
// (the machine's hardware threads, at least 1) and how many have been posted in all.
struct TaskCounts {
  int64 running = 0;
  int64 concurrency = 0;
  int64 posted = 0;
};

class QUILL_HOST_API ITaskJobService : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{90433};

  // Runs `job` on a new thread as a task of its own named by `spec`; the job's thread starts with
  // the global error code 0 and the job ends cancelled when it leaves kCancel there or its cancel was
  // requested. `a` and `b` are accepted as callers pass them (0, 0); `out`, when given, receives the
  // job's handle. Answers the job's ID, or kInvalidTaskID (-1) for an empty function.
  virtual int64 PostJob(const boost::function<void()>& job, const AsyncWorkPacketJobSpec& spec, int32 a,
                        int32 b, TaskInfo* out) = 0;
  // Return once every listed task (or job) has ended; unknown IDs and -1 are passed over. The flag is
  // accepted as callers pass it (true). Never called from the thread of a task it waits for.
  virtual void WaitForTasks(const std::vector<int64>& ids, bool16 flag) = 0;
  virtual void WaitForTask(int64 id, bool16 flag) = 0;
  // The counts of background work; `kind` is accepted as callers pass it (2).
  virtual TaskCounts QueryTaskCounts(int32 kind) const = 0;
};
constexpr IID kTaskJobServiceIID = ITaskJobService::kDefaultIID;

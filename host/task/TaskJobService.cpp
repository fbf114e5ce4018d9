// The session's task service: jobs posted as tasks of their own, waits, and the counts of background
// work. At the session's end every task and job still running is cancelled and waited for.
#include "host/ITaskJobService.h"
#include "host/HostIDs.h"
#include "kernel/Kernel.h"
#include "task/Tasks.h"

namespace {

constexpr ImplementationID kTaskJobServiceImpl{70540};

class TaskJobService : public CQRUnknown<ITaskJobService> {
 public:
  using CQRUnknown::CQRUnknown;
  ~TaskJobService() { hosttask::CancelAndWaitForAll(); }

  int64 PostJob(const boost::function<void()>& job, const AsyncWorkPacketJobSpec& spec, int32, int32,
                TaskInfo* out) override {
    if (job.empty()) return kInvalidTaskID;
    boost::function<void()> body = job;
    TaskInfo task = hosttask::StartTask(spec.GetName(), [body](hosttask::TaskContext&) { body(); });
    if (out) *out = task;
    return task.GetID();
  }
  void WaitForTasks(const std::vector<int64>& ids, bool16) override {
    for (int64 id : ids) hosttask::WaitFor(TaskMonitor::Instance().GetTaskInfo(id));
  }
  void WaitForTask(int64 id, bool16) override { hosttask::WaitFor(TaskMonitor::Instance().GetTaskInfo(id)); }
  TaskCounts QueryTaskCounts(int32) const override {
    const hosttask::Counts c = hosttask::CurrentCounts();
    return TaskCounts{c.running, c.concurrency, c.posted};
  }
};

void DefineTaskClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TaskJobService>(kTaskJobServiceImpl, "kTaskJobServiceImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kSessionBoss), {{kTaskJobServiceIID, kTaskJobServiceImpl}}});
}

const hostkernel::HostDefinitions gTaskDefinitions{"task", &DefineTaskClasses};

}  // namespace

// Background tasks on threads of their own: the records behind the handles, the registry that finds
// them by ID, and the thread that runs a body and gives the task its final state.
#include "task/Tasks.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

// The registry, the handles and the running thread share one record through shared_ptr, so it
// outlives whichever lets go first. The mutex guards state, completion, cancelRequested and
// alerts. The ID and name are set before the thread starts and do not change afterwards, which is
// why GetID reads without the lock.
struct TaskRecord {
  int64 id = kInvalidTaskID;
  QRString name;
  mutable std::mutex mutex;
  std::condition_variable ended;
  TaskState state = TaskState::kPending;
  double completion = 0.0;
  bool cancelRequested = false;
  std::vector<TaskAlertMessage> alerts;
};

namespace {

// Every task and job since the process started, by ID, and the count of threads still running.
struct Registry {
  // Guards the map, nextID and liveThreads. PruneEnded takes a record's mutex while holding this
  // one, so code that holds a record's mutex must not go on to take this one, or the two could
  // deadlock.
  std::mutex mutex;
  std::condition_variable idle;
  std::map<int64, std::shared_ptr<TaskRecord>> tasks;
  int64 nextID = 1;
  int64 liveThreads = 0;
};

// Allocated once and never deleted: the task threads are detached, and one still running while the
// process destroys its statics must find the mutexes intact.
Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

// A plain pointer is enough, since RunOnThread holds a shared_ptr to the same record for as long
// as this is set. It is null on a thread that runs no task.
thread_local TaskRecord* tCurrentTask = nullptr;

// Ended tasks whose handles nobody holds any more are forgotten once the registry grows past this;
// until then GetTaskInfo finds every task by its ID.
constexpr size_t kKeptTasks = 1024;

bool HasEnded(TaskState s) { return !IsTaskRunning(int32(s)); }

// The caller holds reg.mutex. A use count of 1 means the map is the sole owner, and as GetTaskInfo
// and WaitFor take their shares under the same mutex, no new one can appear meanwhile. With 1023
// tasks nothing is looked at; at 1024 the unheld, ended ones go. Tasks whose handles are still
// held stay, so the map can grow past the limit.
void PruneEnded(Registry& reg) {
  if (reg.tasks.size() < kKeptTasks) return;
  std::erase_if(reg.tasks, [](const auto& entry) {
    if (entry.second.use_count() != 1) return false;
    std::lock_guard lock(entry.second->mutex);
    return !IsTaskRunning(int32(entry.second->state));
  });
}

// The state changes under the mutex that WaitFor holds while it tests the state, so a waiter
// cannot miss the wake-up between its test and its sleep. A failed or cancelled task keeps the
// last fraction its body reported.
void Finish(TaskRecord& r, TaskState state) {
  {
    std::lock_guard lock(r.mutex);
    r.state = state;
    if (state == TaskState::kCompleted) r.completion = 1.0;
  }
  r.ended.notify_all();
}

void RunOnThread(std::shared_ptr<TaskRecord> record, hosttask::TaskBody body) {
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  tCurrentTask = record.get();
  bool run = false;
  {
    // The test for a cancel and the step to kRunning share one lock. A Cancel therefore either
    // comes first and the body never runs, or finds kRunning and turns it into kCancelling.
    std::lock_guard lock(record->mutex);
    if (!record->cancelRequested) {
      record->state = TaskState::kRunning;
      run = true;
    }
  }
  TaskState final = TaskState::kCancelled;
  if (run) {
    hosttask::TaskContext context(record.get());
    bool threw = false;
    try {
      body(context);
    } catch (const std::exception& e) {
      threw = true;
      context.PostAlert(TaskAlertType::kError, QRString(std::string_view(e.what())));
    } catch (...) {
      threw = true;
      context.PostAlert(TaskAlertType::kError, QRString(std::string_view("the task failed")));
    }
    const ErrorCode code = ErrorUtils::QRGetGlobalErrorCode();
    bool cancelled = false;
    {
      std::lock_guard lock(record->mutex);
      cancelled = record->cancelRequested;
    }
    // Cancellation goes before failure: a body that throws after a cancel request ends cancelled,
    // though its error alert stays in the record. A body that returns normally after a request
    // ends cancelled too. With no request, a throw ends as failed even if the code is still
    // kSuccess.
    if (cancelled || code == kCancel)
      final = TaskState::kCancelled;
    else if (threw || code != kSuccess)
      final = TaskState::kFailed;
    else
      final = TaskState::kCompleted;
  }
  body = nullptr;  // what the body holds goes before anyone hears that the task ended
  Finish(*record, final);
  tCurrentTask = nullptr;
  Registry& reg = TheRegistry();
  {
    std::lock_guard lock(reg.mutex);
    // Counted down only after Finish, so that whoever sees zero finds the final state already set
    // on each task that ran.
    --reg.liveThreads;
  }
  reg.idle.notify_all();
}

}  // namespace

// ---- TaskInfo ---------------------------------------------------------------------------------------

int64 TaskInfo::GetID() const { return fRecord ? fRecord->id : kInvalidTaskID; }

QRString TaskInfo::GetName() const {
  if (!fRecord) return QRString();
  std::lock_guard lock(fRecord->mutex);
  return fRecord->name;
}

// An empty handle reads as completed, so code that polls until a task has ended does not loop
// forever on one.
int32 TaskInfo::GetCurrentState() const {
  if (!fRecord) return int32(TaskState::kCompleted);
  std::lock_guard lock(fRecord->mutex);
  return int32(fRecord->state);
}

double TaskInfo::GetTaskCompletionPercentage() const {
  if (!fRecord) return 1.0;
  std::lock_guard lock(fRecord->mutex);
  return fRecord->completion;
}

std::vector<TaskAlertMessage> TaskInfo::GetAlertMessages() const {
  if (!fRecord) return {};
  std::lock_guard lock(fRecord->mutex);
  return fRecord->alerts;
}

void TaskInfo::ClearAlertMessages() {
  if (!fRecord) return;
  std::lock_guard lock(fRecord->mutex);
  fRecord->alerts.clear();
}

// Only asks: the body goes on until it looks at WasCancelled or IsCurrentTaskCancelled and
// returns. On an ended task this changes nothing, so its final state stands.
void TaskInfo::Cancel() {
  if (!fRecord) return;
  std::lock_guard lock(fRecord->mutex);
  if (HasEnded(fRecord->state)) return;
  fRecord->cancelRequested = true;
  // A pending task ends as cancelled when its thread starts; a running one until its body returns.
  if (fRecord->state == TaskState::kRunning) fRecord->state = TaskState::kCancelling;
}

// ---- TaskMonitor ------------------------------------------------------------------------------------

TaskMonitor& TaskMonitor::Instance() {
  static TaskMonitor monitor;
  return monitor;
}

// The handle takes its share of the record under the registry lock, which keeps PruneEnded from
// dropping the task while the handle lives. An unknown or forgotten ID gives an empty handle.
TaskInfo TaskMonitor::GetTaskInfo(int64 id) const {
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.tasks.find(id);
  return it == reg.tasks.end() ? TaskInfo() : TaskInfo(it->second);
}

// Unlike TaskContext::WasCancelled, this leaves the thread's error code alone. Outside a task it
// answers false.
bool TaskMonitor::IsCurrentTaskCancelled() {
  TaskRecord* r = tCurrentTask;
  if (!r) return false;
  std::lock_guard lock(r->mutex);
  return r->cancelRequested;
}

namespace hosttask {

int64 TaskContext::GetID() const { return fRecord->id; }

void TaskContext::SetCompletion(double fraction) {
  // std::clamp would let NaN through, as its comparisons are all false for NaN. Infinity is caught
  // here as well and becomes 0.0, while a finite 1.5 is clamped to 1.0.
  if (!std::isfinite(fraction)) fraction = 0.0;
  std::lock_guard lock(fRecord->mutex);
  fRecord->completion = std::clamp(fraction, 0.0, 1.0);
}

void TaskContext::PostAlert(TaskAlertType type, const QRString& text) {
  std::lock_guard lock(fRecord->mutex);
  fRecord->alerts.push_back({int32(type), text});
}

bool TaskContext::WasCancelled() {
  bool cancelled = false;
  {
    std::lock_guard lock(fRecord->mutex);
    cancelled = fRecord->cancelRequested;
  }
  if (cancelled) ErrorUtils::QRSetGlobalErrorCode(kCancel);
  return cancelled;
}

TaskInfo StartTask(const QRString& name, TaskBody body) {
  if (!body) return TaskInfo();
  auto record = std::make_shared<TaskRecord>();
  record->name = name;
  Registry& reg = TheRegistry();
  {
    // The task is registered and counted before its thread exists. Counted later, it could be
    // overlooked by a CancelAndWaitForAll that runs in between and finds liveThreads at zero.
    std::lock_guard lock(reg.mutex);
    record->id = reg.nextID++;
    PruneEnded(reg);
    reg.tasks.emplace(record->id, record);
    ++reg.liveThreads;
  }
  try {
    // Nobody joins the thread; liveThreads and idle take the place of a join.
    std::thread(&RunOnThread, record, std::move(body)).detach();
  } catch (const std::system_error& e) {
    // No thread to be had: the task ends failed at once and says why.
    {
      // The alert goes in before Finish, so whoever wakes on the failed state can already read the
      // reason.
      std::lock_guard lock(record->mutex);
      record->alerts.push_back({int32(TaskAlertType::kError), QRString(std::string_view(e.what()))});
    }
    Finish(*record, TaskState::kFailed);
    std::lock_guard lock(reg.mutex);
    --reg.liveThreads;
  }
  return TaskInfo(record);
}

void WaitFor(const TaskInfo& task) {
  const int64 id = task.GetID();
  if (id == kInvalidTaskID) return;
  std::shared_ptr<TaskRecord> record;
  {
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.tasks.find(id);
    // A task that is no longer in the map had ended before it was pruned, so there is nothing to
    // wait for.
    if (it == reg.tasks.end()) return;
    record = it->second;
  }
  if (record.get() == tCurrentTask) return;  // a task never waits for itself
  std::unique_lock lock(record->mutex);
  record->ended.wait(lock, [&] { return HasEnded(record->state); });
}

void CancelAndWaitForAll() {
  Registry& reg = TheRegistry();
  std::vector<std::shared_ptr<TaskRecord>> all;
  {
    std::lock_guard lock(reg.mutex);
    for (auto& [id, r] : reg.tasks) all.push_back(r);
  }
  // Works on a copy with the registry unlocked, because finishing threads need that mutex to count
  // themselves out. The wait below is on the thread count and not on the states, and a thread
  // counts down only after its body has been released.
  for (auto& r : all) TaskInfo(r).Cancel();
  std::unique_lock lock(reg.mutex);
  reg.idle.wait(lock, [&] { return reg.liveThreads == 0; });
}

Counts CurrentCounts() {
  Registry& reg = TheRegistry();
  std::vector<std::shared_ptr<TaskRecord>> all;
  Counts counts;
  {
    std::lock_guard lock(reg.mutex);
    for (auto& [id, r] : reg.tasks) all.push_back(r);
    // IDs start at 1 and rise by one, so after three starts nextID is 4 and posted is 3. Pruned
    // tasks stay counted.
    counts.posted = reg.nextID - 1;
  }
  for (auto& r : all)
    if (IsTaskRunning(TaskInfo(r).GetCurrentState())) ++counts.running;
  // The standard lets hardware_concurrency return 0 when the number is unknown; callers then get
  // 1.
  counts.concurrency = std::max<int64>(1, int64(std::thread::hardware_concurrency()));
  return counts;
}

}  // namespace hosttask

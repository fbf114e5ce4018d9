// The session's idle-task manager: tasks with their due times, run earliest first under an allowance.
#include "host/IIdleTaskMgr.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "host/HostIDs.h"
#include "host/IClock.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace {

constexpr int64 kNever = std::numeric_limits<int64>::max();

int64 DueAfter(int64 nowMs, uint32 intervalMs) {
  return intervalMs == IIdleTask::kEndOfTime ? kNever : nowMs + int64(intervalMs);
}

class IdleTaskMgr final : public CQRUnknown<IIdleTaskMgr> {
 public:
  using CQRUnknown::CQRUnknown;
  ~IdleTaskMgr() {
    // Release outside the list: a task's destructor may come back to remove itself.
    std::vector<Entry> entries;
    entries.swap(fEntries);
    for (Entry& e : entries) ReleaseTask(e);
  }

  void AddTask(IIdleTask* task, uint32 delayMs) override {
    if (!task) return;
    const int64 due = DueAfter(HostClock::NowMilliseconds(), delayMs);
    if (Entry* e = Find(task)) {
      e->dueMs = due;
      e->addedWhileRunning = fRunning > 0;
      return;
    }
    Entry e;
    e.task = task;
    // A task on the manager's own boss (the session) would keep that boss alive for ever.
    e.owned = GetBossOf(task) != GetBoss();
    if (e.owned) task->AddRef();
    e.dueMs = due;
    e.order = fNextOrder++;
    e.addedWhileRunning = fRunning > 0;
    fEntries.push_back(e);
  }

  void RemoveTask(IIdleTask* task) override {
    auto it = std::find_if(fEntries.begin(), fEntries.end(), [&](const Entry& e) { return e.task == task; });
    if (it == fEntries.end()) return;
    Entry e = *it;
    fEntries.erase(it);
    ReleaseTask(e);
  }

  bool16 IsInstalled(const IIdleTask* task) const override {
    return std::any_of(fEntries.begin(), fEntries.end(), [&](const Entry& e) { return e.task == task; });
  }

  int32 GetTaskCount() const override { return int32(fEntries.size()); }

  int32 RunDueTasks(uint32 allowanceMs, uint32 flags) override {
    HostIdleTimer allowance(allowanceMs);
    const int64 now = HostClock::NowMilliseconds();
    // The due tasks as they stand now; each runs at most once in this call.
    std::vector<Entry> due;
    for (const Entry& e : fEntries)
      if (e.dueMs <= now) due.push_back(e);
    std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
      return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
    });

    int32 ran = 0;
    ++fRunning;
    for (const Entry& d : due) {
      if (allowance.RemainingTime() == 0) break;
      Entry* e = Find(d.task);
      if (!e || e->order != d.order) continue;  // removed (or removed and added anew) meanwhile
      e->addedWhileRunning = false;
      // The entry may go while the task runs (it can remove itself): keep the task alive meanwhile.
      InterfacePtr<IIdleTask> hold = InterfacePtr<IIdleTask>::Share(d.task);
      const uint32 interval = d.task->RunTask(flags, &allowance);
      ++ran;
      e = Find(d.task);
      // A task that was added anew during its run keeps the delay it was added with.
      if (e && e->order == d.order && !e->addedWhileRunning) e->dueMs = DueAfter(HostClock::NowMilliseconds(), interval);
    }
    --fRunning;
    return ran;
  }

  int64 GetNextDueTime() const override {
    int64 best = kNever;
    for (const Entry& e : fEntries) best = std::min(best, e.dueMs);
    return best == kNever ? -1 : best;
  }

 private:
  struct Entry {
    IIdleTask* task = nullptr;
    bool owned = false;
    int64 dueMs = 0;
    uint64 order = 0;
    bool addedWhileRunning = false;
  };

  Entry* Find(const IIdleTask* task) {
    for (Entry& e : fEntries)
      if (e.task == task) return &e;
    return nullptr;
  }
  static void ReleaseTask(const Entry& e) {
    if (e.owned) e.task->Release();
  }

  std::vector<Entry> fEntries;
  uint64 fNextOrder = 1;
  int32 fRunning = 0;
};

void DefineIdleClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<IdleTaskMgr>(kIdleTaskMgrImpl, "kIdleTaskMgrImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kSessionBoss), {{kIdleTaskMgrIID, kIdleTaskMgrImpl}}});
}

const hostkernel::HostDefinitions gIdleDefinitions{"idle", &DefineIdleClasses};

}  // namespace

// The preflight engine's clock: in the host's idle time it lets the process manager run pending work
// and tells the host when to call again.
#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcessManager.h"
#include "host/IIdleTask.h"
#include "host/IIdleTaskMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The interval when there is no work, and the floor for an answer of 0 from the process manager.
constexpr uint32 kIdleIntervalMs = 500;

class PreflightIdleTask : public CQRUnknown<IIdleTask> {
 public:
  using CQRUnknown::CQRUnknown;

  uint32 RunTask(uint32 /*flags*/, IdleTimer* timer) override {
    ISession* session = GetExecutionContextSession();
    if (!session) return kIdleIntervalMs;
    InterfacePtr<IPreflightManager> manager(session, kPreflightManagerIID);
    if (!manager) return kIdleIntervalMs;
    InterfacePtr<IPreflightProcessManager> processes(manager->QueryProcessManager());
    uint32 interval = kIdleIntervalMs;
    if (!processes || processes->GetActiveProcessCount() < 1) return interval;
    processes->ProcessPendingWork(timer, false, &interval);
    // An answer of 0 would have the host call again at once and spin.
    return interval == 0 ? kIdleIntervalMs : interval;
  }

  void InstallTask(uint32 delayMs) override {
    if (fInstalled) return;
    InterfacePtr<IIdleTaskMgr> taskMgr = IdleTaskMgr();
    if (!taskMgr) return;
    fInstalled = true;
    taskMgr->AddTask(this, delayMs);
  }

  void UninstallTask() override {
    if (!fInstalled) return;
    InterfacePtr<IIdleTaskMgr> taskMgr = IdleTaskMgr();
    if (!taskMgr) return;
    taskMgr->RemoveTask(this);
    fInstalled = false;
  }

  const char* TaskName() override { return "PreflightIdleTask"; }

 private:
  static InterfacePtr<IIdleTaskMgr> IdleTaskMgr() {
    ISession* session = GetExecutionContextSession();
    return InterfacePtr<IIdleTaskMgr>(session, kIdleTaskMgrIID);
  }

  bool fInstalled = false;
};

const preflight::FactoryRecord<PreflightIdleTask> gPreflightIdleTaskRecord{kPreflightIdleTaskImpl};

}  // namespace

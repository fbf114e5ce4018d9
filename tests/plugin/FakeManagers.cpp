// The recording fakes.
#include "FakeManagers.h"

#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcessManager.h"
#include "host/HostIDs.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "rules/IPreflightScriptRuleManager.h"

namespace preflighttest {
namespace {

// Test-only implementation IDs, far from the host's and the plug-in's numbers.
constexpr ImplementationID kFakePreflightManagerImpl{0x7F000001};
// InstallFakes uses each number twice, once to register the class and once in the interface entry
// that refers to it, so the three must stay distinct.
constexpr ImplementationID kFakeScriptRuleManagerImpl{0x7F000002};
constexpr ImplementationID kFakeProcessManagerImpl{0x7F000003};

// Only start-up, shut-down and the process manager matter to the frame; the rest answers neutrally.
class FakePreflightManager : public CQRUnknown<IPreflightManager> {
 public:
  using CQRUnknown::CQRUnknown;
  // The fakes append to one shared list, so a test can check the order of calls across managers
  // and not just within one.
  void Startup() override { RecordedCalls().push_back("manager.Startup"); }
  void Shutdown() override { RecordedCalls().push_back("manager.Shutdown"); }
  IPreflightProfileManager* QueryProfileManagerForDataBase(IDataBase*) override { return nullptr; }
  IPreflightProfileManager* QueryProfileManager(IDocument*) override { return nullptr; }
  IPreflightObjectModel* QueryObjectModel() override { return nullptr; }
  // Asks its own boss for the interface, which works because InstallFakes adds the fakes to the
  // same session class. With mask 1 alone, no fake process manager is there to be found.
  IPreflightProcessManager* QueryProcessManager() override {
    return static_cast<IPreflightProcessManager*>(QueryInterface(kPreflightProcessManagerIID));
  }
  IPreflightRuleManager* QueryRuleManager() override { return nullptr; }
  uint32 GetDocumentID(IDataBase*) override { return 0; }
  uint32 GetDocumentIDOf(const IQRUnknown*) override { return 0; }
  IDocument* QueryDocument(uint32, bool16) override { return nullptr; }
  IDataBase* GetDataBase(uint32, bool16) override { return nullptr; }
  QLFile GetDocumentFile(uint32) override { return {}; }
  void SetActivityState(uint32) override {}
  // Answers 1 whatever SetActivityState was given, since that call stores nothing.
  uint32 GetActivityState() const override { return 1; }
  void HandleDocumentOpened(IDocument*) override {}
  void HandleDocumentOpenedInteractive(IDocument*) override {}
  void HandleDocumentCreated(IDocument*) override {}
  void HandleDocumentSaved(IDocument*) override {}
  void HandleDocumentSavedAs(IDocument*) override {}
  void HandleDocumentClosed(IDocument*) override {}
  void HandleDocumentListChange(IBookContent*) override {}
  void ForwardDocumentEvent(IPreflightSettingsChangeInfo*) override {}
};

// Only Initialize and Shutdown leave a trace. Lookups find nothing and the count stays 0, so a
// loop over the script rules ends at once.
class FakeScriptRuleManager : public CQRUnknown<IPreflightScriptRuleManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Initialize() override { RecordedCalls().push_back("scriptRules.Initialize"); }
  void Shutdown() override { RecordedCalls().push_back("scriptRules.Shutdown"); }
  void LoadScriptRules() override {}
  IPreflightRuleInfo* QueryScriptRuleInfo(const WideString&) override { return nullptr; }
  void RemoveScriptRule(const WideString&) override {}
  IPreflightRuleInfo* FindScriptRuleObject(const WideString&) override { return nullptr; }
  int32 GetScriptRuleCount() const override { return 0; }
  WideString GetNthScriptRuleID(int32) const override { return WideString(); }
  bool IsScriptRuleID(const WideString&) const override { return false; }
};

// Only the active count and the pending work matter to the idle task; the rest answers neutrally.
class FakeProcessManagerImpl : public CQRUnknown<IPreflightProcessManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { RecordedCalls().push_back("processes.Startup"); }
  void Shutdown() override { RecordedCalls().push_back("processes.Shutdown"); }
  void HandleDocumentClosed(IQRUnknown*) override {}
  void HandleBookContentChange(IBookContent*) override {}
  // Both counts come from the one setting. With activeProcesses at 2, both answer 2 while
  // QueryNthProcess still gives null for every index, so the count must not be taken as a promise
  // of process objects.
  int32 GetProcessCount() const override { return FakeProcessManager().activeProcesses; }
  int32 GetActiveProcessCount() override { return FakeProcessManager().activeProcesses; }
  IPreflightProcess* QueryNthProcess(int32) const override { return nullptr; }
  IPreflightProcess* QueryProcess(uint32) const override { return nullptr; }
  int32 FindProcessIndexByTarget(ClassID, uint32) const override { return -1; }
  int32 FindProcessIndexByID(uint32) const override { return -1; }
  int32 FindProcessIndex(const IPreflightProcess*) const override { return -1; }
  // The index list is left as the caller passed it, neither filled nor emptied.
  bool16 HasProcessForDocument(IQRUnknown*, std::vector<int32>*) override { return kFalse; }
  void RemoveProcess(int32) override {}
  IPreflightProcess* CreateProcess() override { return nullptr; }
  void SetNextRunTime(double, IQRUnknown*) override {}
  void BroadcastInvalidateObject(const PreflightObjectID&) override {}
  void BroadcastSettingsChange(IPreflightSettingsChangeInfo*) override {}
  // The same ID comes back on every call, so these numbers can't tell two processes apart.
  uint32 NewProcessID() override { return 1; }
  uint32 NewJobNumber() override { return 10000; }
  // Records the call instead of doing any work. The timer is only compared with null and never
  // kept, so its lifetime doesn't matter here.
  void ProcessPendingWork(IdleTimer* timer, bool force, uint32* nextInterval) override {
    FakeProcessManagerSettings& s = FakeProcessManager();
    ++s.pendingWorkCalls;
    // The setting starts out true, so a call with force false leaves a visible change.
    s.lastForce = force;
    s.lastTimerWasGiven = timer != nullptr;
    // The caller may pass null when it doesn't want an interval. Otherwise it receives
    // intervalToSet, 500 unless the test changed it.
    if (nextInterval) *nextInterval = s.intervalToSet;
  }
};

}  // namespace

std::vector<std::string>& RecordedCalls() {
  static std::vector<std::string> calls;
  return calls;
}

// The settings live outside the fake object, so a test can change them without holding the
// interface, and the next call sees the new values.
FakeProcessManagerSettings& FakeProcessManager() {
  static FakeProcessManagerSettings settings;
  return settings;
}

// Both resets happen even for an empty mask, so a test must set activeProcesses or intervalToSet
// after this call, not before. For example, mask 5 (1 | 4) registers the preflight and process
// managers, giving two implementations and one add-in with two interfaces.
bool InstallFakes(uint32 which, std::string* error) {
  RecordedCalls().clear();
  FakeProcessManager() = {};
  hostkernel::DefinitionSet set;
  set.source = "plug-in frame test fakes";
  hostkernel::AddInDefinition addIn;
  addIn.target = kSessionBoss;
  if (which & uint32(Fake::kPreflightManager)) {
    set.implementations.push_back(hostkernel::MakeHostImplementation<FakePreflightManager>(
        kFakePreflightManagerImpl, "FakePreflightManager"));
    addIn.interfaces.push_back({kPreflightManagerIID, kFakePreflightManagerImpl});
  }
  if (which & uint32(Fake::kScriptRuleManager)) {
    set.implementations.push_back(hostkernel::MakeHostImplementation<FakeScriptRuleManager>(
        kFakeScriptRuleManagerImpl, "FakeScriptRuleManager"));
    addIn.interfaces.push_back({kPreflightScriptRuleManagerIID, kFakeScriptRuleManagerImpl});
  }
  if (which & uint32(Fake::kProcessManager)) {
    set.implementations.push_back(hostkernel::MakeHostImplementation<FakeProcessManagerImpl>(
        kFakeProcessManagerImpl, "FakeProcessManager"));
    addIn.interfaces.push_back({kPreflightProcessManagerIID, kFakeProcessManagerImpl});
  }
  // An empty mask counts as success: nothing is applied and the error text is left alone.
  if (addIn.interfaces.empty()) return true;
  set.addIns.push_back(std::move(addIn));
  hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(set));
  // The text is written only on failure, so an earlier message survives a successful call. Callers
  // that don't need it may pass null.
  if (!s.ok() && error) *error = s.message;
  return s.ok();
}

}  // namespace preflighttest

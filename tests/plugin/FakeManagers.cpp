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
constexpr ImplementationID kFakeScriptRuleManagerImpl{0x7F000002};
constexpr ImplementationID kFakeProcessManagerImpl{0x7F000003};

class FakePreflightManager : public CQRUnknown<IPreflightManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { RecordedCalls().push_back("manager.Startup"); }
  void Shutdown() override { RecordedCalls().push_back("manager.Shutdown"); }
  IPreflightProcessManager* QueryProcessManager() override {
    return static_cast<IPreflightProcessManager*>(QueryInterface(kPreflightProcessManagerIID));
  }
};

class FakeScriptRuleManager : public CQRUnknown<IPreflightScriptRuleManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Initialize() override { RecordedCalls().push_back("scriptRules.Initialize"); }
  void Shutdown() override { RecordedCalls().push_back("scriptRules.Shutdown"); }
};

class FakeProcessManagerImpl : public CQRUnknown<IPreflightProcessManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { RecordedCalls().push_back("processes.Startup"); }
  void Shutdown() override { RecordedCalls().push_back("processes.Shutdown"); }
  int32 GetActiveProcessCount() override { return FakeProcessManager().activeProcesses; }
  void ProcessPendingWork(IdleTimer* timer, bool force, uint32* nextInterval) override {
    FakeProcessManagerSettings& s = FakeProcessManager();
    ++s.pendingWorkCalls;
    s.lastForce = force;
    s.lastTimerWasGiven = timer != nullptr;
    if (nextInterval) *nextInterval = s.intervalToSet;
  }
};

}  // namespace

std::vector<std::string>& RecordedCalls() {
  static std::vector<std::string> calls;
  return calls;
}

FakeProcessManagerSettings& FakeProcessManager() {
  static FakeProcessManagerSettings settings;
  return settings;
}

bool InstallFakes(uint32 which, std::string* error) {
  RecordedCalls().clear();
  FakeProcessManager() = {};
  hostkernel::DefinitionSet set;
  set.source = "plug-in frame test fakes";
  hostkernel::AddInDefinition addIn;
  addIn.target = kSessionBoss;
  if (which & uint32(Fake::kPreflightManager)) {
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakePreflightManager>(kFakePreflightManagerImpl, "FakePreflightManager"));
    addIn.interfaces.push_back({kPreflightManagerIID, kFakePreflightManagerImpl});
  }
  if (which & uint32(Fake::kScriptRuleManager)) {
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeScriptRuleManager>(kFakeScriptRuleManagerImpl, "FakeScriptRuleManager"));
    addIn.interfaces.push_back({kPreflightScriptRuleManagerIID, kFakeScriptRuleManagerImpl});
  }
  if (which & uint32(Fake::kProcessManager)) {
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeProcessManagerImpl>(kFakeProcessManagerImpl, "FakeProcessManager"));
    addIn.interfaces.push_back({kPreflightProcessManagerIID, kFakeProcessManagerImpl});
  }
  if (addIn.interfaces.empty()) return true;
  set.addIns.push_back(std::move(addIn));
  hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(set));
  if (!s.ok() && error) *error = s.message;
  return s.ok();
}

}  // namespace preflighttest

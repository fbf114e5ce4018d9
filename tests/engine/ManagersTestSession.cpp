// The managers' test session and the fake process.
#include "ManagersTestSession.h"

#include "document/DocumentModel.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcessManager.h"
#include "host/CObserver.h"
#include "host/Command.h"
#include "host/IUIDData.h"
#include "host/HostIDs.h"
#include "host/ISubject.h"
#include "host/Session.h"
#include "host/ISignalMgr.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace enginetest {

namespace {
constexpr ImplementationID kFakeProcessImpl{0x7F000101};
constexpr ImplementationID kAnnouncementObserverImpl{0x7F000102};

// Logs every message of the process protocol on the session subject as "announce:<message>".
class AnnouncementObserver : public CObserver {
 public:
  using CObserver::CObserver;
  // Only the number of the message is kept, so change 7 is logged as "announce:7"; the subject and
  // the sender are dropped.
  void Update(ChangeID change, ISubject*, PMIID, void*) override {
    ProcessLog().push_back("announce:" + std::to_string(change.Get()));
  }
  // The observer hears nothing until this has run, and it needs the execution context's session,
  // because the subject is queried from there.
  void AutoAttach() override {
    InterfacePtr<ISubject> subject(GetExecutionContextSession(), kSubjectIID);
    AttachTo(subject, kPreflightProcessProtocol);
  }
};
constexpr ImplementationID kFakeSetOptionsCmdImpl{0x7F000103};

// What the set-options command of a document does once its options are stored: the hub applies them.
class FakeSetOptionsCmd : public Command {
 public:
  using Command::Command;

 protected:
  // The command carries its own input: the target list and the options are interfaces of this same
  // object, so both must be filled in before it is processed. The entry is logged before the hub
  // is called, so whatever that call logs comes after it, and it is logged even when one of the
  // interfaces is missing.
  void Do() override {
    InterfacePtr<IUIDData> target(this, kCommandItemListIID);
    InterfacePtr<IPreflightOptions> carried(this, kPreflightOptionsIID);
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    ProcessLog().push_back("cmd:SetDocumentOptions");
    if (target && carried && hub) hub->ApplyDocumentOptions(target->GetDataBase(), carried);
  }
};
}  // namespace

// One list serves all the fakes, so entries of processes, observer and command stand in the order
// in which they happened.
std::vector<std::string>& ProcessLog() {
  static std::vector<std::string> log;
  return log;
}

ManagersTestSession::ManagersTestSession(hostkernel::DefinitionSet extra) {
  ProcessLog().clear();
  if (!fSession.status().ok()) {
    fProblem = fSession.status().message;
    return;
  }
  PluginID id = kVeluPluginID;
  // Classes and add-ins defined below name implementations of the plug-in, so these are registered
  // before the definitions are applied.
  ThePlugIn().RegisterImplementations(id);
  hostkernel::DefinitionSet set;
  set.source = "engine manager tests";
  set.implementations.push_back(hostkernel::MakeHostImplementation<FakeProcess>(kFakeProcessImpl, "FakeProcess"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<AnnouncementObserver>(kAnnouncementObserverImpl, "AnnouncementObserver"));
  set.classes.push_back({kAnnouncementObserverBoss, "kAnnouncementObserverBoss", {}, {{kObserverIID, kAnnouncementObserverImpl}}});
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FakeSetOptionsCmd>(kFakeSetOptionsCmdImpl, "FakeSetOptionsCmd"));
  set.classes.push_back({kSetDocumentPreflightOptionsCmdBoss,
                         "kSetDocumentPreflightOptionsCmdBoss",
                         {},
                         {{kCommandIID, kFakeSetOptionsCmdImpl},
                          {kCommandItemListIID, kUIDDataImpl},
                          {kPreflightOptionsIID, kPreflightOptionsImpl}}});
  set.classes.push_back({kPreflightProcessBoss, "kPreflightProcessBoss", {}, {{kPreflightProcessIID, kFakeProcessImpl}}});
  set.classes.push_back({kPreflightOptionsBoss, "kPreflightOptionsBoss", {}, {{kPreflightOptionsIID, kPreflightOptionsImpl}}});
  set.classes.push_back({ClassID{80606}, "kPreflightStartupSignalMgrBoss", {}, {{kSignalMgrIID, kSignalMgrImpl}}});
  // The process manager must stay second in this list, because it is taken out by its position
  // below.
  hostkernel::AddInDefinition session{kSessionBoss,
                                      {{kPreflightManagerIID, kPreflightManagerImpl},
                                       {kPreflightProcessManagerIID, kPreflightProcessManagerImpl},
                                       {kPreflightIdleTaskIID, kPreflightIdleTaskImpl}}};
  // A test's own process manager (a recording fake) takes the place of the real one.
  bool ownProcessManager = false;
  // An add-in counts only when it targets kSessionBoss and supplies the process manager's
  // interface; the same interface on another class leaves the real manager in. The scan has to run
  // before the add-ins are moved out of `extra`.
  for (const auto& a : extra.addIns)
    for (const auto& e : a.interfaces)
      ownProcessManager |= a.target.id == kSessionBoss && e.iid == kPreflightProcessManagerIID;
  if (ownProcessManager) session.interfaces.erase(session.interfaces.begin() + 1);
  set.addIns.push_back(std::move(session));
  set.addIns.push_back({kUtilsBoss, {{kPreflightUtilsIID, kPreflightUtilsImpl}}});
  set.addIns.push_back({kWorkspaceBoss, {{kPreflightOptionsIID, kPreflightOptionsImpl}}});
  set.addIns.push_back({kDocWorkspaceBoss, {{kPreflightOptionsIID, kDocPreflightOptionsImpl}}});
  for (auto& r : extra.implementations) set.implementations.push_back(std::move(r));
  for (auto& c : extra.classes) set.classes.push_back(std::move(c));
  for (auto& a : extra.addIns) set.addIns.push_back(std::move(a));
  if (hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(set)); !s.ok()) {
    fProblem = s.message;
    return;
  }
  // Startup is finished only after the definitions are in. A failure here is also kept in
  // fProblem, so a test has to check problem() before it uses the session.
  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) fProblem = s.message;
}

// Documents close first, while the session and its managers still exist; fSession itself is
// destroyed only after this body has ended.
ManagersTestSession::~ManagersTestSession() {
  hostdoc::CloseAllDocuments();
  // Processes go before the session, so no fake outlives its class.
  if (ISession* session = GetExecutionContextSession()) {
    // The pointer is null when the session has no process manager, for instance after a failed
    // start, and the loop is then skipped.
    InterfacePtr<IPreflightProcessManager> processes(session, kPreflightProcessManagerIID);
    while (processes && processes->GetProcessCount() > 0) processes->RemoveProcess(0);
  }
}

}  // namespace enginetest

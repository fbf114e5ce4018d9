// A host session in which the preflight manager, the process manager with its idle task, the
// utilities hub and the options live where the plug-in puts them, and a recording fake stands in for
// the preflight process. Header only, so that the tests of other folders can use it too.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "document/DocumentModel.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/CObserver.h"
#include "host/Command.h"
#include "host/HostIDs.h"
#include "host/IDs.h"
#include "host/ISignalMgr.h"
#include "host/ISubject.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"

namespace enginetest {

// An observer whose AutoAttach attaches it to the process protocol of the session subject; it logs
// each message there as "announce:<message>".
constexpr ClassID kAnnouncementObserverBoss{0x7F000200};

// What every fake process was asked, in order: "1:Process", "2:Reset", ...
inline std::vector<std::string>& ProcessLog();

// Setters and getters work on plain public fields, while the requests a test wants to see in order
// go to ProcessLog. No call does preflight work or moves the process to another state; a test does
// that by writing the fields.
class FakeProcess : public CQRUnknown<IPreflightProcess> {
 public:
  using CQRUnknown::CQRUnknown;

  uint32 GetProcessID() const override { return processID; }
  void SetProcessID(uint32 id) override { processID = id; }
  uint32 GetChangeCount() const override { return 0; }
  ClassID GetTargetClass() const override { return targetClass; }
  void SetTargetClass(ClassID target) override { targetClass = target; }
  uint32 GetDocumentID() const override { return documentID; }
  void SetDocumentID(uint32 id) override { documentID = id; }
  void SetOptionA(bool16) override {}
  bool16 GetOptionA() const override { return kFalse; }
  bool16 GetOptionB() const override { return optionB; }
  void SetOptionB(bool16 value) override { optionB = value; }
  // Logs only: state, options name and profile keep their values, so a test can still read what
  // was set before the reset.
  void Reset() override { Log("Reset"); }
  // Only the profile name is copied out, so the fake holds no pointer to the options. A null is
  // logged like any other call but leaves the earlier name in place.
  void SetOptions(const IPreflightOptions* options) override {
    Log("SetOptions");
    if (options) optionsProfileName = options->GetProfileName().GetUTF8String();
  }
  IPreflightOptions* QueryOptions() const override { return nullptr; }
  // The temporary pointer gives up its reference through forget(), so the caller receives one of
  // its own and has to release it, although the method is named Get and not Query.
  IPreflightProfile* GetProfile() const override {
    return InterfacePtr<IPreflightProfile>::Share(profile).forget();
  }
  void SetProfile(IPreflightProfile* p) override {
    Log("SetProfile");
    profile = InterfacePtr<IPreflightProfile>::Share(p);
  }
  uint32 GetState() const override { return state; }
  bool16 IsPaused() const override { return paused; }
  // Each call is logged, even one that repeats the present value, so redundant pausing shows up in
  // the log.
  void SetPaused(bool16 value) override {
    Log(value ? "SetPaused(true)" : "SetPaused(false)");
    paused = value;
  }
  // States 0 and 5 count as inactive, and pausing overrides the rest: state 1 is active, but state
  // 1 with paused set is not.
  bool16 IsActive() const override { return state != 0 && state != 5 && !paused; }
  // The `phase` field shows only while the process is active. A new fake reports 2; once paused or
  // set to state 5 it reports 0, though the field still holds 2.
  uint32 GetProgressPhase() const override { return IsActive() ? phase : 0; }
  // The timer is ignored and `state` stays as it was, so an active fake remains active however
  // often it is processed, until a test changes the field.
  void Process(IdleTimer*, bool16 force) override { Log(force ? "Process(forced)" : "Process"); }
  IPreflightAggregatedResults* CreateAggregatedResults() override { return nullptr; }
  uint32 GetDatabaseRootNode() const override { return 0; }
  uint32 GetRootObjectNode() const override { return 0; }
  uint32 GetNodeKind(uint32) const override { return 0; }
  uint32 GetLinkKind(uint32) const override { return 0; }
  void GetLinkSources(uint32, ZorpVector<uint32>*) const override {}
  void GetLinkTargets(uint32, ZorpVector<uint32>*) const override {}
  uint32 GetFirstInLink(uint32) const override { return 0; }
  uint32 GetNextInLink(uint32) const override { return 0; }
  uint32 GetFirstOutLink(uint32) const override { return 0; }
  uint32 GetNextOutLink(uint32) const override { return 0; }
  uint32 GetLinkSource(uint32) const override { return 0; }
  uint32 GetLinkTarget(uint32) const override { return 0; }
  // Writes a default identifier whatever the node, so `out` must not be null.
  void GetNodeObjectID(uint32, PreflightObjectID* out) const override { *out = PreflightObjectID(); }
  void GetResultNodes(ZorpVector<uint32>*) const override {}
  void GetRuleID(WideString*, uint32) const override {}
  IPreflightResultRecordTable* QueryRecordTable(uint32) const override { return nullptr; }
  // The identifier is not logged; a test can count these calls and see their order, but not which
  // object was meant.
  void InvalidateObject(const PreflightObjectID&) override { Log("InvalidateObject"); }
  void InvalidateAll() override { Log("InvalidateAll"); }
  void HandleChange(IPreflightSettingsChangeInfo*) override { Log("HandleChange"); }
  void GetDiagnosticText(QRString*) const override {}
  void GetStatusText(QRString*) const override {}
  void GetTreeText(QRString*) const override {}

  // Until SetProcessID is called this is 0, and log entries made before then start with "0:".
  uint32 processID = 0;
  ClassID targetClass;
  uint32 documentID = 0;
  bool16 optionB = kTrue;
  bool16 paused = kFalse;
  // With this value and paused off, a new fake is active from the start.
  uint32 state = 1;
  uint32 phase = 2;
  std::string optionsProfileName;
  InterfacePtr<IPreflightProfile> profile;

 private:
  // The prefix is the ID at the moment of the call: process 2 being reset gives "2:Reset".
  void Log(const std::string& what) const { ProcessLog().push_back(std::to_string(processID) + ":" + what); }
};

// The fake behind an interface of the process manager's list.
inline FakeProcess* AsFake(IPreflightProcess* p) { return static_cast<FakeProcess*>(p); }

// The session has the document set-options command (class 80456) as a fake that logs
// "cmd:SetDocumentOptions" and hands its options to the hub's ApplyDocumentOptions, as the real
// command ends.
constexpr ImplementationID kFakeProfileImpl{0x7F000401};
constexpr ImplementationID kFakeProfileManagerImpl{0x7F000402};
constexpr ClassID kFakeProfileBoss{0x7F000410};

// The name is the only thing a fake profile remembers; a description set on it is dropped and
// reads back empty.
class FakeProfile : public CQRUnknown<IPreflightProfile> {
 public:
  using CQRUnknown::CQRUnknown;
  QRString GetName() const override { return fName; }
  void SetName(const QRString& name) override { fName = name; }
  QRString GetDescription() const override { return {}; }
  void SetDescription(const QRString&) override {}
  // Takes over the name alone, and a null source leaves the present name unchanged.
  void CopyFrom(const IPreflightProfile* source) override {
    if (source) fName = source->GetName();
  }
  void ReadWrite(IQRStream*, ImplementationID) override {}

 private:
  QRString fName;
};

// A profile list held in memory, on the session's and on each document's workspace.
class FakeProfileManager : public CQRUnknown<IPreflightProfileManager> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetProfileCount() const override { return int32(fProfiles.size()); }
  // An index outside the list gives null. Otherwise the caller gets a reference of its own,
  // separate from the one the list keeps.
  IPreflightProfile* QueryNthProfile(int32 i) const override {
    if (i < 0 || i >= GetProfileCount()) return nullptr;
    return InterfacePtr<IPreflightProfile>::Share(fProfiles[size_t(i)]).forget();
  }
  // Uses the same range as QueryNthProfile: with two profiles, 0 and 1 are valid, while -1 and 2
  // give kInvalidUID.
  UID GetNthProfileUID(int32 i) const override {
    return i < 0 || i >= GetProfileCount() ? kInvalidUID : ::GetUID(fProfiles[size_t(i)]);
  }
  // Appends in list order without emptying `out` first, so entries already there stay in front.
  void GetProfileUIDList(UIDList* out) const override {
    if (!out) return;
    for (const auto& p : fProfiles) out->Append(::GetUID(p));
  }
  // Returns the first match, so of two profiles with the same name the later one is never found
  // here.
  int32 FindProfileByName(const QRString& name) const override {
    for (size_t i = 0; i < fProfiles.size(); ++i)
      if (fProfiles[i]->GetName() == name) return int32(i);
    return -1;
  }
  // Lookups by object or by UID answer -1 even for a profile in the list; only the search by name
  // finds one.
  int32 GetProfileIndex(const IQRUnknown*) const override { return -1; }
  int32 GetProfileIndexByUID(UID) const override { return -1; }
  // The position argument is ignored and the profile goes to the end. It must offer
  // kPreflightProfileIID, since FindProfileByName calls GetName on each entry.
  void AddProfile(const IQRUnknown* profile, int32) override {
    fProfiles.push_back(InterfacePtr<IPreflightProfile>(profile, kPreflightProfileIID));
  }
  // Adds nothing, so the count stays the same after this call and after RemoveProfile; only
  // AddProfile and RemoveAllProfiles change the list.
  void AddCopyOfProfile(const IPreflightProfile*, int32) override {}
  void RemoveProfile(uint32, bool) override {}
  void RemoveAllProfiles(bool) override { fProfiles.clear(); }
  // Hands back `base` unchanged, even when a profile in the list already has that name.
  void GetUniqueProfileName(QRString* out, const QRString& base) const override { *out = base; }
  void EnsureDefaultProfile() override {}
  void ReadWrite(IQRStream*, ImplementationID) override {}

 private:
  std::vector<InterfacePtr<IPreflightProfile>> fProfiles;
};

// Fake profiles and, on the session's and every document's workspace, fake profile lists.
inline hostkernel::DefinitionSet ProfileLists() {
  // Building the set applies nothing. It is meant to be passed on as `extra`, and a caller may add
  // its own definitions first, as LiveFakes does.
  hostkernel::DefinitionSet set;
  set.implementations = {
      hostkernel::MakeHostImplementation<FakeProfile>(kFakeProfileImpl, "FakeProfile"),
      hostkernel::MakeHostImplementation<FakeProfileManager>(kFakeProfileManagerImpl, "FakeProfileManager"),
  };
  set.classes.push_back(
      {kFakeProfileBoss, "kFakeProfileBoss", {}, {{kPreflightProfileIID, kFakeProfileImpl}}});
  // The session's workspace and the document workspaces share one implementation, but the profiles
  // are a member of each instance, so a profile added to one list does not appear in another.
  set.addIns.push_back({kWorkspaceBoss, {{kPreflightProfileManagerIID, kFakeProfileManagerImpl}}});
  set.addIns.push_back({kDocWorkspaceBoss, {{kPreflightProfileManagerIID, kFakeProfileManagerImpl}}});
  return set;
}

// Construction never throws a failure at the test: the first step that fails leaves its message in
// problem() and the remaining steps are skipped. Tests therefore check that problem() is empty
// before they do anything else.
class ManagersTestSession {
 public:
  // `extra` is applied with the managers' own definitions (add-ins, fake managers of a test).
  // With `boss definitions` files (from resources/bosses), their classes come too; a file that
  // defines the set-options commands replaces the fake one.
  explicit ManagersTestSession(hostkernel::DefinitionSet extra = {}, std::vector<std::string> bossFiles = {});
  // The destructor closes all documents and empties the process list, so a copy would tear down a
  // session that another object still uses.
  ManagersTestSession(const ManagersTestSession&) = delete;
  ManagersTestSession& operator=(const ManagersTestSession&) = delete;
  ~ManagersTestSession();

  // Empty when the session started and every definition was applied.
  const std::string& problem() const { return fProblem; }

 private:
  // Startup is left open so that the constructor can still add definitions before it calls
  // FinishStartup. As a member, the session outlives the body of the destructor, which still needs
  // it.
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::string fProblem;
};

namespace detail {
constexpr ImplementationID kFakeProcessImpl{0x7F000101};
constexpr ImplementationID kAnnouncementObserverImpl{0x7F000102};

// Logs every message of the process protocol on the session subject as "announce:<message>".
class AnnouncementObserver : public CObserver {
 public:
  using CObserver::CObserver;
  // Sender and subject are not recorded: two messages with the same number give identical entries.
  void Update(ChangeID change, ISubject*, PMIID, void*) override {
    ProcessLog().push_back("announce:" + std::to_string(change.Get()));
  }
  // Defining the observer's class attaches nothing; a test has to create the object and call this
  // while the session exists.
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
  // Target and options are read from the command object itself, so the code that issues the
  // command must have filled both. Logging comes before the hub call, which puts the command's
  // entry ahead of any process entries the call causes.
  void Do() override {
    InterfacePtr<IUIDData> target(this, kCommandItemListIID);
    InterfacePtr<IPreflightOptions> carried(this, kPreflightOptionsIID);
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    ProcessLog().push_back("cmd:SetDocumentOptions");
    if (target && carried && hub) hub->ApplyDocumentOptions(target->GetDataBase(), carried);
  }
};
}  // namespace detail

// Being inline, the function has a single static list across all source files that include this
// header, so fakes and tests see the same log.
inline std::vector<std::string>& ProcessLog() {
  static std::vector<std::string> log;
  return log;
}

inline ManagersTestSession::ManagersTestSession(hostkernel::DefinitionSet extra,
                                                std::vector<std::string> bossFiles) {
  // Clearing comes first, so entries left by an earlier session in the same program never reach
  // this test, even if the start fails.
  ProcessLog().clear();
  if (!fSession.status().ok()) {
    fProblem = fSession.status().message;
    return;
  }
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  std::vector<hostkernel::DefinitionSet> sets;
  // All files are read before anything is applied; one that cannot be read ends construction with
  // none of the definitions in place.
  for (const std::string& name : bossFiles) {
    hostkernel::DefinitionSet file;
    const std::filesystem::path path =
        std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / name;
    if (hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(path, &file); !s.ok()) {
      fProblem = s.message;
      return;
    }
    sets.push_back(std::move(file));
  }
  // Looks only through the classes read from files, so it has to be asked before the set built
  // below joins `sets` and before `sets` is moved away.
  const auto defined = [&sets](ClassID cls) {
    for (const auto& file : sets)
      for (const auto& c : file.classes)
        if (c.id == cls) return true;
    return false;
  };
  hostkernel::DefinitionSet set;
  set.source = "engine manager tests";
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FakeProcess>(detail::kFakeProcessImpl, "FakeProcess"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<detail::AnnouncementObserver>(
      detail::kAnnouncementObserverImpl, "AnnouncementObserver"));
  set.classes.push_back({kAnnouncementObserverBoss,
                         "kAnnouncementObserverBoss",
                         {},
                         {{kObserverIID, detail::kAnnouncementObserverImpl}}});
  // The fake's implementation and its class are left out together when a file brings its own
  // command, so the class is not defined twice.
  if (!defined(kSetDocumentPreflightOptionsCmdBoss)) {
    set.implementations.push_back(hostkernel::MakeHostImplementation<detail::FakeSetOptionsCmd>(
        detail::kFakeSetOptionsCmdImpl, "FakeSetOptionsCmd"));
    set.classes.push_back({kSetDocumentPreflightOptionsCmdBoss,
                           "kSetDocumentPreflightOptionsCmdBoss",
                           {},
                           {{kCommandIID, detail::kFakeSetOptionsCmdImpl},
                            {kCommandItemListIID, kUIDDataImpl},
                            {kPreflightOptionsIID, kPreflightOptionsImpl}}});
  }
  // Binding the process class to the fake is what makes the cast in AsFake valid; with another
  // implementation here that static_cast would be wrong.
  set.classes.push_back({kPreflightProcessBoss,
                         "kPreflightProcessBoss",
                         {},
                         {{kPreflightProcessIID, detail::kFakeProcessImpl}}});
  set.classes.push_back(
      {kPreflightOptionsBoss, "kPreflightOptionsBoss", {}, {{kPreflightOptionsIID, kPreflightOptionsImpl}}});
  set.classes.push_back(
      {ClassID{80606}, "kPreflightStartupSignalMgrBoss", {}, {{kSignalMgrIID, kSignalMgrImpl}}});
  // Order matters here: the erase below removes the entry at index 1, which must be the process
  // manager.
  hostkernel::AddInDefinition session{kSessionBoss,
                                      {{kPreflightManagerIID, kPreflightManagerImpl},
                                       {kPreflightProcessManagerIID, kPreflightProcessManagerImpl},
                                       {kPreflightIdleTaskIID, kPreflightIdleTaskImpl}}};
  // A test's own process manager (a recording fake) takes the place of the real one.
  bool ownProcessManager = false;
  // Both conditions must hold in the same add-in. A test that adds LiveFakes meets them, so its
  // recording manager is used and the plug-in's entry is dropped.
  for (const auto& a : extra.addIns)
    for (const auto& e : a.interfaces)
      ownProcessManager |= a.target.id == kSessionBoss && e.iid == kPreflightProcessManagerIID;
  if (ownProcessManager) session.interfaces.erase(session.interfaces.begin() + 1);
  set.addIns.push_back(std::move(session));
  set.addIns.push_back({kUtilsBoss, {{kPreflightUtilsIID, kPreflightUtilsImpl}}});
  set.addIns.push_back({kWorkspaceBoss, {{kPreflightOptionsIID, kPreflightOptionsImpl}}});
  // Documents get a different options implementation from the one on the session's workspace
  // above.
  set.addIns.push_back({kDocWorkspaceBoss, {{kPreflightOptionsIID, kDocPreflightOptionsImpl}}});
  // `extra` was taken by value, so its parts can be moved; the scan for a process manager had to
  // come before this.
  for (auto& r : extra.implementations) set.implementations.push_back(std::move(r));
  for (auto& c : extra.classes) set.classes.push_back(std::move(c));
  for (auto& a : extra.addIns) set.addIns.push_back(std::move(a));
  // The sets from files come first and this one last, and all of them are applied in a single
  // call.
  sets.push_back(std::move(set));
  if (hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(sets)); !s.ok()) {
    fProblem = s.message;
    return;
  }
  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) fProblem = s.message;
}

// fSession goes only after this body, so documents and processes are released while their classes
// are still defined.
inline ManagersTestSession::~ManagersTestSession() {
  hostdoc::CloseAllDocuments();
  // Processes go before the session, so no fake outlives its class.
  if (ISession* session = GetExecutionContextSession()) {
    // Removing index 0 until the count is 0 empties the list without tracking positions. A
    // recording manager that reports no processes ends the loop at once, and a missing one skips
    // it.
    InterfacePtr<IPreflightProcessManager> processes(session, kPreflightProcessManagerIID);
    while (processes && processes->GetProcessCount() > 0) processes->RemoveProcess(0);
  }
}

}  // namespace enginetest

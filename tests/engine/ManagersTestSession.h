// A host session in which the preflight manager, the process manager with its idle task, the
// utilities hub and the options live where the plug-in puts them, and a recording fake stands in for
// the preflight process.
#pragma once

#include <string>
#include <vector>

#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "rules/IPreflightProfile.h"

namespace enginetest {

// An observer whose AutoAttach attaches it to the process protocol of the session subject; it logs
// each message there as "announce:<message>".
constexpr ClassID kAnnouncementObserverBoss{0x7F000200};

// What every fake process was asked, in order: "1:Process", "2:Reset", ...
std::vector<std::string>& ProcessLog();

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
  void Reset() override { Log("Reset"); }
  void SetOptions(const IPreflightOptions* options) override {
    Log("SetOptions");
    if (options) optionsProfileName = options->GetProfileName().GetUTF8String();
  }
  IPreflightOptions* QueryOptions() const override { return nullptr; }
  IPreflightProfile* GetProfile() const override { return InterfacePtr<IPreflightProfile>::Share(profile).forget(); }
  void SetProfile(IPreflightProfile* p) override {
    Log("SetProfile");
    profile = InterfacePtr<IPreflightProfile>::Share(p);
  }
  uint32 GetState() const override { return state; }
  bool16 IsPaused() const override { return paused; }
  void SetPaused(bool16 value) override {
    Log(value ? "SetPaused(true)" : "SetPaused(false)");
    paused = value;
  }
  bool16 IsActive() const override { return state != 0 && state != 5 && !paused; }
  uint32 GetProgressPhase() const override { return IsActive() ? phase : 0; }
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
  void GetNodeObjectID(uint32, PreflightObjectID* out) const override { *out = PreflightObjectID(); }
  void GetResultNodes(ZorpVector<uint32>*) const override {}
  void GetRuleID(WideString*, uint32) const override {}
  IPreflightResultRecordTable* QueryRecordTable(uint32) const override { return nullptr; }
  void InvalidateObject(const PreflightObjectID&) override { Log("InvalidateObject"); }
  void InvalidateAll() override { Log("InvalidateAll"); }
  void HandleChange(IPreflightSettingsChangeInfo*) override { Log("HandleChange"); }
  void GetDiagnosticText(QRString*) const override {}
  void GetStatusText(QRString*) const override {}
  void GetTreeText(QRString*) const override {}

  uint32 processID = 0;
  ClassID targetClass;
  uint32 documentID = 0;
  bool16 optionB = kTrue;
  bool16 paused = kFalse;
  uint32 state = 1;
  uint32 phase = 2;
  std::string optionsProfileName;
  InterfacePtr<IPreflightProfile> profile;

 private:
  void Log(const std::string& what) const { ProcessLog().push_back(std::to_string(processID) + ":" + what); }
};

// The fake behind an interface of the process manager's list.
inline FakeProcess* AsFake(IPreflightProcess* p) { return static_cast<FakeProcess*>(p); }

// The session has the document set-options command (class 80456) as a fake that logs
// "cmd:SetDocumentOptions" and hands its options to the hub's ApplyDocumentOptions, as the real
// command ends.
class ManagersTestSession {
 public:
  // `extra` is applied with the managers' own definitions (add-ins, fake managers of a test).
  explicit ManagersTestSession(hostkernel::DefinitionSet extra = {});
  ManagersTestSession(const ManagersTestSession&) = delete;
  ManagersTestSession& operator=(const ManagersTestSession&) = delete;
  ~ManagersTestSession();

  // Empty when the session started and every definition was applied.
  const std::string& problem() const { return fProblem; }

 private:
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::string fProblem;
};

}  // namespace enginetest

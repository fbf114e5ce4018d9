// Shared pieces of the live-preflight tests: a process manager that records what it is asked, object
// identifiers made as the object-model utilities make them, and a session with the live classes of
// resources/bosses/live.json, the fake profile lists and both fakes in place.
#pragma once

#include <string>
#include <vector>

#include "ManagersTestSession.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcessManager.h"
#include "host/CObserver.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "tests/support/ObjectModelUtilsStub.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"

namespace livetest {

constexpr ImplementationID kRecProcessManagerImpl{0x7F000701};
constexpr ImplementationID kUIDObjectModelUtilsImpl{0x7F000702};
constexpr ImplementationID kHearingObserverImpl{0x7F000703};
// An observer that records what it hears; attach it with ISubject::AttachObserver.
constexpr ClassID kHearingObserverBoss{0x7F000710};

// What the recording process manager was told, and what it answers.
struct ProcessManagerRecord {
  std::vector<PreflightObjectID> invalidated;
  // (delay, key) of each SetNextRunTime.
  std::vector<std::pair<double, IQRUnknown*>> holds;
  // The other calls, by name.
  std::vector<std::string> calls;
  // What the recording observer heard: (change, protocol, changedBy).
  struct Heard {
    ChangeID change;
    PMIID protocol;
    void* changedBy;
  };
  std::vector<Heard> heard;
  bool hasProcess = true;
  int32 liveProcessIndex = -1;
};
inline ProcessManagerRecord& Record() {
  static ProcessManagerRecord record;
  return record;
}

class RecProcessManager : public CQRUnknown<IPreflightProcessManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override {}
  void Shutdown() override {}
  void HandleDocumentClosed(IQRUnknown*) override { Record().calls.push_back("HandleDocumentClosed"); }
  void HandleBookContentChange(IBookContent*) override {
    Record().calls.push_back("HandleBookContentChange");
  }
  int32 GetProcessCount() const override { return 0; }
  int32 GetActiveProcessCount() override { return 0; }
  IPreflightProcess* QueryNthProcess(int32) const override { return nullptr; }
  IPreflightProcess* QueryProcess(uint32) const override { return nullptr; }
  int32 FindProcessIndexByTarget(ClassID, uint32) const override { return Record().liveProcessIndex; }
  int32 FindProcessIndexByID(uint32) const override { return -1; }
  int32 FindProcessIndex(const IPreflightProcess*) const override { return -1; }
  bool16 HasProcessForDocument(IQRUnknown*, std::vector<int32>*) override { return Record().hasProcess; }
  void RemoveProcess(int32) override {}
  IPreflightProcess* CreateProcess() override { return nullptr; }
  void ProcessPendingWork(IdleTimer*, bool, uint32*) override {}
  void SetNextRunTime(double delay, IQRUnknown* key) override { Record().holds.emplace_back(delay, key); }
  void BroadcastInvalidateObject(const PreflightObjectID& object) override {
    Record().invalidated.push_back(object);
  }
  void BroadcastSettingsChange(IPreflightSettingsChangeInfo*) override {
    Record().calls.push_back("BroadcastSettingsChange");
  }
  uint32 NewProcessID() override { return 0; }
  uint32 NewJobNumber() override { return 0; }
};

class HearingObserver : public CObserver {
 public:
  using CObserver::CObserver;
  void Update(ChangeID change, ISubject*, PMIID protocol, void* changedBy) override {
    Record().heard.push_back({change, protocol, changedBy});
  }
};

// A UID-kind identifier: the type, the document number and the UID as one little-endian word.
inline PreflightObjectID UIDObjectID(ClassID type, uint32 document, UID uid) {
  const uint32 word = uid.Get();
  return PreflightObjectID(type, document, 4, &word);
}

// Documents, spreads and tracked changes named by their UIDs, numbered by the preflight manager.
class UIDObjectModelUtils : public testsupport::ObjectModelUtilsStub {
 public:
  using ObjectModelUtilsStub::ObjectModelUtilsStub;
  PreflightObjectID& MakeDocumentObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return out = Make(kOTDocument, document);
  }
  PreflightObjectID& MakeSpreadObjectID(PreflightObjectID& out, const IQRUnknown* spread) override {
    return out = Make(kOTSpread, spread);
  }
  PreflightObjectID& MakePageItemObjectID(PreflightObjectID& out, const IQRUnknown* item) override {
    return out = Make(kOTPageItem, item);
  }
  PreflightObjectID& MakeSpellingObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return out = Make(kOTSpelling, document);
  }
  PreflightObjectID& MakeTrackedChangeObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return out = Make(kOTTrackedChange, document);
  }

 private:
  static PreflightObjectID Make(ClassID type, const IQRUnknown* object) {
    InterfacePtr<IPreflightManager> manager(GetExecutionContextSession(), kPreflightManagerIID);
    if (!object || !manager) return PreflightObjectID();
    return UIDObjectID(type, manager->GetDocumentIDOf(object), ::GetUID(object));
  }
};

// The fakes above, the fake profile lists, and `extra`'s own definitions.
inline hostkernel::DefinitionSet LiveFakes(hostkernel::DefinitionSet extra = {}) {
  hostkernel::DefinitionSet set = enginetest::ProfileLists();
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<RecProcessManager>(kRecProcessManagerImpl, "RecProcessManager"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<UIDObjectModelUtils>(
      kUIDObjectModelUtilsImpl, "UIDObjectModelUtils"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<HearingObserver>(kHearingObserverImpl, "HearingObserver"));
  set.classes.push_back(
      {kHearingObserverBoss, "kHearingObserverBoss", {}, {{kObserverIID, kHearingObserverImpl}}});
  set.addIns.push_back({kSessionBoss, {{kPreflightProcessManagerIID, kRecProcessManagerImpl}}});
  set.addIns.push_back({kUtilsBoss, {{kPreflightObjectModelUtilsIID, kUIDObjectModelUtilsImpl}}});
  for (auto& r : extra.implementations) set.implementations.push_back(std::move(r));
  for (auto& c : extra.classes) set.classes.push_back(std::move(c));
  for (auto& a : extra.addIns) set.addIns.push_back(std::move(a));
  return set;
}

// A session with the live classes; `extra` joins the fakes.
class LiveTestSession {
 public:
  explicit LiveTestSession(hostkernel::DefinitionSet extra = {})
      : fSession(LiveFakes(std::move(extra)), {"live.json"}) {
    Record() = ProcessManagerRecord();
  }
  const std::string& problem() const { return fSession.problem(); }

 private:
  enginetest::ManagersTestSession fSession;
};

// The fixture document of the host's document tests: a master spread with one item, and three spreads
// of which the second holds a rectangle, an oval, a group, a graphic frame with a linked image.
inline QLFile ModelDocument() {
  return QLFile(std::string(QUILL_SOURCE_DIR) + "/tests/host/document/fixtures/model.qdoc");
}

}  // namespace livetest

// Tests of the preflight process: its states in slices and their announcements, the rule map, the
// expansion by wanted types and the visit order, invalidation, and re-entry from rules and object
// models while a slice runs. A small fake object model serves a fixed tree and fake rules report the
// objects they are told to.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/DocumentModel.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "engine/IPreflightSettingsChangeInfo.h"
#include "host/CObserver.h"
#include "host/HostIDs.h"
#include "host/IClock.h"
#include "host/IDocument.h"
#include "host/IObserver.h"
#include "host/IServiceRegistry.h"
#include "host/ISubject.h"
#include "host/IdleDriver.h"
#include "host/IdleTimer.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleUtilities.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/PreflightRuleIDs.h"
#include "tests/support/ObjectModelUtilsStub.h"

namespace {

// Object types of the fake model: a document holds spreads and a story, spreads hold pages, pages
// hold items.
constexpr ClassID kOTDocument{80386};
constexpr ClassID kOTSpread{80389};
constexpr ClassID kOTPage{80390};
constexpr ClassID kOTPageItem{80392};
constexpr ClassID kOTStory{80400};

constexpr ImplementationID kFakeModelImpl{0x7F200001};
constexpr ImplementationID kFakeRuleManagerImpl{0x7F200002};
constexpr ImplementationID kFakeModelUtilsImpl{0x7F200003};
constexpr ImplementationID kFakeVisitorImpl{0x7F200004};
constexpr ImplementationID kRecorderImpl{0x7F200005};
constexpr ClassID kTestRuleBoss{0x7F200100};
constexpr ClassID kRecorderBoss{0x7F200101};
constexpr ImplementationID kFakeServiceImpl{0x7F200006};
constexpr ImplementationID kFakeServiceSPImpl{0x7F200007};
constexpr ClassID kFakeServiceBoss{0x7F200102};
constexpr IID kPreflightObjectModelIIDForTest{80420};

// What one rule does in a test.
struct RuleConfig {
  std::vector<ClassID> types;
  std::set<std::string> reports;  // names of the objects it finds a problem on
  std::string category = "kDocumentRuleCategory";
};

// The fake world every fake reads: the tree, the rules, the log and the hooks of one test.
struct World {
  uint32 documentNumber = 0;
  UID documentUID;
  std::map<std::string, std::pair<ClassID, uint32>> objects;  // name -> type, instance number
  std::map<std::string, std::vector<std::string>> children;
  std::map<std::string, RuleConfig> rules;
  std::vector<std::string> log;
  // Objects whose expansion the fake model leaves to the fake service, one second later.
  std::set<std::string> postpone;
  // Called after a visit (rule ID, object name) and after each child added (parent, child).
  std::function<void(const std::string&, const std::string&)> afterVisit;
  std::function<void(const std::string&, const std::string&)> afterChild;
  // With `makeObjects`, the fake model makes an object for each ask, and each visit asks for its
  // object: the objects made for each name, the objects each name's visits saw, those still alive.
  bool makeObjects = false;
  std::map<std::string, int> made;
  std::map<std::string, std::set<int>> seen;  // by the objects' serial numbers
  int liveObjects = 0, lastSerial = 0;

  PreflightObjectID Id(const std::string& name) const {
    const auto& [type, number] = objects.at(name);
    const uint32 bytes = type == kOTDocument ? documentUID.Get() : number;
    return PreflightObjectID(type, documentNumber, 4, &bytes);
  }
  std::string NameOf(const PreflightObjectID& id) const {
    for (const auto& [name, entry] : objects)
      if (Id(name) == id) return name;
    return "?";
  }
};
World& W() {
  static World world;
  return world;
}

void AddObject(const std::string& name, ClassID type, uint32 number, const std::string& parent = "") {
  W().objects[name] = {type, number};
  if (!parent.empty()) W().children[parent].push_back(name);
}

// The parents of each type, in both hierarchies.
std::vector<ClassID> AncestorsOf(ClassID type) {
  if (type == kOTPageItem) return {kOTPage, kOTSpread, kOTDocument};
  if (type == kOTPage) return {kOTSpread, kOTDocument};
  if (type == kOTSpread || type == kOTStory) return {kOTDocument};
  return {};
}

void AddAncestors(const std::vector<ClassID>& types, std::vector<ClassID>* inOut) {
  std::set<ClassID> all(inOut->begin(), inOut->end());
  for (ClassID t : types)
    for (ClassID a : AncestorsOf(t)) all.insert(a);
  inOut->assign(all.begin(), all.end());
}

// The object the fake model makes when asked: its identifier, and a count of those alive.
class CountedObject final : public IPreflightObject {
 public:
  explicit CountedObject(const PreflightObjectID& id) : fID(id), fSerial(++W().lastSerial) {
    ++W().liveObjects;
  }
  int Serial() const { return fSerial; }
  ~CountedObject() { --W().liveObjects; }
  IQRUnknown* QueryInterface(IID iid) const override {
    if (iid != kPreflightObjectIID) return nullptr;
    AddRef();
    return const_cast<CountedObject*>(this);
  }
  void AddRef() const override { ++fCount; }
  void Release() const override {
    if (--fCount == 0) delete this;
  }
  void SetObjectID(const PreflightObjectID& id) override { fID = id; }
  void GetObjectID(PreflightObjectID* out) const override { *out = fID; }
  IDataBase* GetDataBase(bool16) const override { return nullptr; }
  IQRUnknown* QueryDocument(bool16) const override { return nullptr; }
  void SetUIDRef(const UIDRef&) override {}
  UIDRef GetUIDRef() const override { return UIDRef(); }

 private:
  PreflightObjectID fID;
  const int fSerial;
  mutable int fCount = 1;
};

class FakeObjectModel : public CQRUnknown<IPreflightObjectModel> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override {}
  void Shutdown() override {}
  void HandleDocumentClosed(IDocument*) override {}
  void InvalidateObject(const PreflightObjectID& object) override {
    W().log.push_back("model-invalidate:" + W().NameOf(object));
  }
  bool IsObjectValid(const PreflightObjectID&) const override { return true; }
  IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const override {
    if (!W().makeObjects) return nullptr;
    ++W().made[W().NameOf(object)];
    return new CountedObject(object);
  }
  void GetObjectTypeName(WideString*, ClassID) const override {}
  void GetObjectTypeFromName(ClassID*, const WideString&) const override {}
  void GetObjectDescription(QRString* out, const PreflightObjectID& object) const override {
    *out = QRString(W().NameOf(object));
    out->SetTranslatable(false);
  }
  void GetObjectIDString(QRString*, const PreflightObjectID&) const override {}
  bool CanShowObject(const PreflightObjectID&) const override { return false; }
  bool ShowObject(const PreflightObjectID&) const override { return false; }
  void GetObjectPageString(QRString*, const PreflightObjectID&) const override {}
  void GetSubpartName(QRString*, ClassID) const override {}
  void GetObjectTypes(std::vector<ClassID>* out) const override {
    *out = {kOTDocument, kOTSpread, kOTPage, kOTPageItem, kOTStory};
  }
  bool IsParentType(ClassID, ClassID) const override { return false; }
  void GetAncestorTypesOfList(const std::vector<ClassID>& types, std::vector<ClassID>* inOut) const override {
    AddAncestors(types, inOut);
  }
  void GetAncestorTypes(ClassID type, std::vector<ClassID>* inOut) const override {
    AddAncestors({type}, inOut);
  }
  void GetAncestorTypesOfListB(const std::vector<ClassID>& types,
                               std::vector<ClassID>* inOut) const override {
    AddAncestors(types, inOut);
  }
  void GetAncestorTypesB(ClassID type, std::vector<ClassID>* inOut) const override {
    AddAncestors({type}, inOut);
  }
  void IterateChildren(IPreflightExpansionHelper* helper) override {
    const std::string name = W().NameOf(*helper->GetCurrentObjectID());
    W().log.push_back("expand:" + name);
    if (W().postpone.count(name)) {
      InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
      InterfacePtr<IQRUnknown> service(registry->QueryServiceProviderByClassID(
          kPreflightObjectModelService, kFakeServiceBoss, kPreflightObjectModelServiceIID));
      helper->Postpone(service.get(), 1000);
      return;
    }
    AddChildren(helper, name);
  }

  static void AddChildren(IPreflightExpansionHelper* helper, const std::string& name) {
    // A copy: a hook may change the tree.
    const std::vector<std::string> kids = W().children[name];
    for (const std::string& child : kids) {
      helper->AddChild(W().Id(child), false);
      if (W().afterChild) W().afterChild(name, child);
    }
  }
};

// The service that takes over the expansions the fake model postpones.
class FakeService : public CQRUnknown<IPreflightObjectModelService> {
 public:
  using CQRUnknown::CQRUnknown;
  void GetObjectTypes(std::vector<ClassID>*) const override {}
  bool IsObjectValid(const PreflightObjectID&) const override { return true; }
  IPreflightObject* CreatePreflightObject(const PreflightObjectID&) const override { return nullptr; }
  void GetObjectTypeName(WideString*, ClassID) const override {}
  void GetHierarchyTypes(std::vector<ClassID>*) const override {}
  void GetChildTypes(std::vector<ClassID>*, ClassID) const override {}
  void GetParentTypes(std::vector<ClassID>*, ClassID) const override {}
  void GetVisitTypes(std::vector<ClassID>*) const override {}
  void GetVisitChildTypes(std::vector<ClassID>*, ClassID) const override {}
  void IterateChildren(IPreflightExpansionHelper* helper) override {
    const std::string name = W().NameOf(*helper->GetCurrentObjectID());
    W().log.push_back("service-expand:" + name);
    FakeObjectModel::AddChildren(helper, name);
  }
  void HandleDocumentClosed(IDocument*) override {}
  void InvalidateObject(const PreflightObjectID&) override {}
  void GetObjectDescription(QRString*, const PreflightObjectID&) const override {}
  void GetObjectIDString(QRString*, const PreflightObjectID&) const override {}
  bool CanShowObject(const PreflightObjectID&) const override { return false; }
  bool ShowObject(const PreflightObjectID&) const override { return false; }
  void GetObjectPageString(QRString*, const PreflightObjectID&) const override {}
  void GetSubpartName(QRString*, ClassID) const override {}
};

class FakeServiceSP : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override { *name = QRString("FakeObjectModelService"); }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kPreflightObjectModelService;
    return kPreflightObjectModelService;
  }
};

class FakeRuleManager : public CQRUnknown<IPreflightRuleManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override {}
  void Shutdown() override {}
  bool RegisterRuleService(ClassID, const WideString&) override { return false; }
  std::vector<WideString> GetRuleIDs() const override { return {}; }
  IPreflightRuleService* QueryRuleService(const WideString&) const override { return nullptr; }
  IPreflightRuleInfo* CreateRule(const WideString&, IDataBase*) const override { return nullptr; }
  void GetCategories(std::vector<QRString>&) const override {}
  void GetRulesInCategory(const QRString&, std::vector<WideString>&) const override {}
  void GetRuleCategory(QRString* out, const WideString& ruleID) const override {
    const auto found = W().rules.find(QRString(ruleID).GetUTF8String());
    *out = found == W().rules.end() ? QRString() : QRString(found->second.category);
  }
};

// Only the document's identifier is needed: the document's type, its number and its UID.
class FakeModelUtils : public testsupport::ObjectModelUtilsStub {
 public:
  using ObjectModelUtilsStub::ObjectModelUtilsStub;
  PreflightObjectID& MakeDocumentObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    const uint32 uid = ::GetUID(document).Get();
    out = PreflightObjectID(kOTDocument, W().documentNumber, 4, &uid);
    return out;
  }
};

// A rule that reads what to do from the world under its rule ID.
class FakeVisitor : public CQRUnknown<IPreflightRuleVisitor> {
 public:
  using CQRUnknown::CQRUnknown;
  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    W().log.push_back("types:" + Id());
    ZorpVector<ClassID> types;
    for (ClassID t : W().rules[Id()].types) types.push_back(t);
    return types;
  }
  void Visit(IPreflightVisitInfo* visit) override {
    const std::string rule = Id();
    const std::string name = W().NameOf(*visit->GetObjectID());
    W().log.push_back("visit:" + rule + ":" + name);
    if (W().makeObjects) {
      InterfacePtr<IPreflightObject> object(visit->QueryObject());
      if (object) W().seen[name].insert(static_cast<const CountedObject*>(object.get())->Serial());
    }
    if (W().rules[rule].reports.count(name)) {
      InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
      if (record) record->SetSubpart(ClassID{80385});
    }
    if (W().afterVisit) W().afterVisit(rule, name);
  }
  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils(
        UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
    const uint32 criteria = utils->AddCriteriaNode(results, categoryNode, QRString(Id()), WideString(Id()));
    for (uint32 node : ruleNodes) {
      ZorpVector<uint32> owners;
      process->GetLinkSources(node, &owners);
      PreflightObjectID object;
      process->GetNodeObjectID(owners.empty() ? 0 : owners.front(), &object);
      InterfacePtr<IPreflightResultNodeInfo> objectNode(utils->CreateRecordNode(object));
      utils->AttachNode(results, criteria, objectNode);
    }
  }
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }

 private:
  std::string Id() const {
    InterfacePtr<IPreflightRuleInfo> info(this, kPreflightRuleInfoIID);
    return info ? QRString(info->GetRuleID()).GetUTF8String() : std::string();
  }
};

// Logs each message of the process protocol as "<message>@<state of the process that sent it>".
class Recorder : public CObserver {
 public:
  using CObserver::CObserver;
  void Update(ChangeID change, ISubject*, PMIID, void* changedBy) override {
    const auto* process = static_cast<const IPreflightProcess*>(changedBy);
    announcements().push_back(std::to_string(change.Get()) + "@" +
                              (process ? std::to_string(process->GetState()) : std::string("-")));
  }
  void AutoAttach() override {
    InterfacePtr<ISubject> subject(GetExecutionContextSession(), kSubjectIID);
    AttachTo(subject, kPreflightProcessProtocol);
  }
  static std::vector<std::string>& announcements() {
    static std::vector<std::string> list;
    return list;
  }
};

// Answers 1 ms for a given number of questions, then 0: slices of a known number of checks.
class BudgetTimer final : public IdleTimer {
 public:
  explicit BudgetTimer(int checks) : fLeft(checks) {}
  uint32 RemainingTime() override { return fLeft > 0 ? (--fLeft, 1u) : 0u; }

 private:
  int fLeft;
};

class FakeChange final : public IPreflightSettingsChangeInfo {
 public:
  FakeChange(uint32 kind, UIDRef ref) : fKind(kind), fRef(ref) {}
  uint32 GetKind() const override { return fKind; }
  void GetChange(uint32* out) const override { *out = 0; }
  bool GetFlag() const override { return false; }
  void* GetObject() const override { return nullptr; }
  void GetObjectRef(UIDRef* out) const override { *out = fRef; }
  QRString GetOldValue() const override { return QRString(); }
  QRString GetNewValue() const override { return QRString(); }

 private:
  uint32 fKind;
  UIDRef fRef;
};

hostkernel::Status ReadPlugInDefinitions(const char* file, std::vector<hostkernel::DefinitionSet>* sets) {
  hostkernel::DefinitionSet set;
  hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(
      std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / file, &set);
  if (s.ok()) sets->push_back(std::move(set));
  return s;
}

class PreflightProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    HostClock::Install(&fClock);
    W() = World();
    Recorder::announcements().clear();
    PluginID id = kVeluPluginID;
    ThePlugIn().RegisterImplementations(id);

    std::vector<hostkernel::DefinitionSet> sets;
    ASSERT_TRUE(ReadPlugInDefinitions("process.json", &sets).ok());
    ASSERT_TRUE(ReadPlugInDefinitions("results.json", &sets).ok());
    hostkernel::DefinitionSet set;
    set.source = "process tests";
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeObjectModel>(kFakeModelImpl, "FakeObjectModel"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeRuleManager>(kFakeRuleManagerImpl, "FakeRuleManager"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeModelUtils>(kFakeModelUtilsImpl, "FakeModelUtils"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeVisitor>(kFakeVisitorImpl, "FakeVisitor"));
    set.implementations.push_back(hostkernel::MakeHostImplementation<Recorder>(kRecorderImpl, "Recorder"));
    set.classes.push_back({kRecorderBoss, "RecorderBoss", {}, {{kObserverIID, kRecorderImpl}}});
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeService>(kFakeServiceImpl, "FakeService"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeServiceSP>(kFakeServiceSPImpl, "FakeServiceSP"));
    set.classes.push_back({kFakeServiceBoss,
                           "FakeServiceBoss",
                           {},
                           {{IZorpServiceProvider::kDefaultIID, kFakeServiceSPImpl},
                            {kPreflightObjectModelServiceIID, kFakeServiceImpl}}});
    set.classes.push_back({kPreflightOptionsBoss,
                           "kPreflightOptionsBoss",
                           {},
                           {{kPreflightOptionsIID, kPreflightOptionsImpl}}});
    set.classes.push_back({kPreflightProfileBoss,
                           "kPreflightProfileBoss",
                           {},
                           {{kPreflightProfileIID, kPreflightProfileImpl},
                            {kPreflightProfileRulesIID, kPreflightProfileRulesImpl},
                            {kSubjectIID, kSubjectImpl}}});
    set.classes.push_back({kTestRuleBoss,
                           "TestRuleBoss",
                           {},
                           {{kPreflightRuleInfoIID, kPreflightRuleInfoImpl},
                            {kPreflightRuleDataIID, kPreflightRuleDataImpl},
                            {kPreflightRuleUtilitiesIID, kPreflightRuleUtilitiesImpl},
                            {kPreflightRuleVisitorIID, kFakeVisitorImpl}}});
    set.addIns.push_back({kSessionBoss,
                          {{kPreflightManagerIID, kPreflightManagerImpl},
                           {kPreflightProcessManagerIID, kPreflightProcessManagerImpl},
                           {kPreflightIdleTaskIID, kPreflightIdleTaskImpl},
                           {kPreflightObjectModelIIDForTest, kFakeModelImpl},
                           {kPreflightRuleManagerIID, kFakeRuleManagerImpl}}});
    set.addIns.push_back({kUtilsBoss,
                          {{kPreflightUtilsIID, kPreflightUtilsImpl},
                           {kPreflightObjectModelUtilsIID, kFakeModelUtilsImpl},
                           {kPreflightProfileUtilsIID, kPreflightProfileUtilsImpl}}});
    set.addIns.push_back({kWorkspaceBoss, {{kPreflightOptionsIID, kPreflightOptionsImpl}}});
    set.addIns.push_back({kDocWorkspaceBoss, {{kPreflightOptionsIID, kDocPreflightOptionsImpl}}});
    sets.push_back(std::move(set));
    hostkernel::Status applied = hostkernel::ApplyDefinitions(std::move(sets));
    ASSERT_TRUE(applied.ok()) << applied.message;
    ASSERT_TRUE(hostkernel::FinishStartup().ok());

    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    fDocument.reset(raw);
    fHub.reset(UtilsBoss::QueryUtils<IPreflightUtils>());
    ASSERT_TRUE(fHub);
    fManager.reset(fHub->QueryPreflightManager());
    fProcesses.reset(fHub->QueryProcessManager());
    ASSERT_TRUE(fManager && fProcesses);
    W().documentNumber = fManager->GetDocumentID(::GetDataBase(fDocument.get()));
    W().documentUID = ::GetUID(fDocument.get());

    AddObject("doc", kOTDocument, 0);
    AddObject("s1", kOTSpread, 11, "doc");
    AddObject("st1", kOTStory, 12, "doc");
    AddObject("p1", kOTPage, 21, "s1");
    AddObject("p2", kOTPage, 22, "s1");
    AddObject("i1", kOTPageItem, 31, "p1");
    AddObject("i2", kOTPageItem, 32, "p1");
    AddObject("i3", kOTPageItem, 33, "p2");

    fRecorder.reset(static_cast<IObserver*>(CreateObject(kRecorderBoss, kObserverIID)));
    ASSERT_TRUE(fRecorder);
    fRecorder->AutoAttach();
  }

  void TearDown() override {
    fProcess.reset();
    if (fProcesses)
      while (fProcesses->GetProcessCount() > 0) fProcesses->RemoveProcess(0);
    fProfile.reset();
    if (fRecorder) fRecorder->AutoDetach();
    fRecorder.reset();
    fProcesses.reset();
    fManager.reset();
    fHub.reset();
    if (fDocument) (void)hostdoc::CloseDocument(fDocument.get());
    fDocument.reset();
    hostdoc::CloseAllDocuments();
    W().afterVisit = nullptr;
    W().afterChild = nullptr;
    W().makeObjects = false;
    W().made.clear();
    W().seen.clear();
    HostClock::Install(nullptr);
  }

  // A rule of the test class, on (state 3) unless told otherwise, in `db` (nil: in none).
  InterfacePtr<IPreflightRuleInfo> MakeRule(const std::string& id, RuleConfig config, int32 state = 3,
                                            IDataBase* db = nullptr) {
    W().rules[id] = std::move(config);
    InterfacePtr<IPreflightRuleInfo> rule(
        static_cast<IPreflightRuleInfo*>(db ? CreateObject(db, kTestRuleBoss, kPreflightRuleInfoIID)
                                            : CreateObject(kTestRuleBoss, kPreflightRuleInfoIID)));
    rule->SetRuleID(WideString(id));
    rule->SetRuleState(state);
    return rule;
  }

  // A profile in no database with the rules, in order.
  InterfacePtr<IPreflightProfile> MakeProfile(const std::vector<InterfacePtr<IPreflightRuleInfo>>& rules,
                                              IDataBase* db = nullptr) {
    InterfacePtr<IPreflightProfile> profile(
        static_cast<IPreflightProfile*>(db ? CreateObject(db, kPreflightProfileBoss, kPreflightProfileIID)
                                           : CreateObject(kPreflightProfileBoss, kPreflightProfileIID)));
    profile->SetName(QRString("Test profile"));
    InterfacePtr<IPreflightProfileRules> list(profile.get(), kPreflightProfileRulesIID);
    for (const auto& r : rules) list->AddRule(r);
    return profile;
  }

  // The document's process with the profile, announcements and log cleared afterwards.
  void StartProcess(const InterfacePtr<IPreflightProfile>& profile) {
    fProfile = profile;
    fProcess.reset(fProcesses->CreateProcess());
    ASSERT_TRUE(fProcess);
    fProcess->SetTargetClass(kLiveDocPreflightBoss);
    fProcess->SetDocumentID(W().documentNumber);
    fProcess->SetProfile(profile);
    W().log.clear();
    Recorder::announcements().clear();
  }

  void RunToEnd() {
    fProcess->Process(nullptr, kTrue);
    ASSERT_EQ(fProcess->GetState(), uint32(PreflightProcessState::kResultsComplete));
  }

  // "rule:object" of every result node, in the Result list's order.
  std::vector<std::string> Results() const {
    ZorpVector<uint32> nodes;
    fProcess->GetResultNodes(&nodes);
    std::vector<std::string> out;
    for (uint32 node : nodes) {
      WideString rule;
      fProcess->GetRuleID(&rule, node);
      ZorpVector<uint32> owners;
      fProcess->GetLinkSources(node, &owners);
      std::string owner = "(none)";
      for (uint32 o : owners)
        if (fProcess->GetNodeKind(o) == 2) {
          PreflightObjectID object;
          fProcess->GetNodeObjectID(o, &object);
          owner = W().NameOf(object);
        }
      out.push_back(QRString(rule).GetUTF8String() + ":" + owner);
    }
    return out;
  }

  std::vector<std::string> LogOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : W().log)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  std::string TreeText() const {
    QRString text;
    fProcess->GetTreeText(&text);
    return text.GetUTF8String();
  }

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  ManualClock fClock;
  InterfacePtr<IDocument> fDocument;
  InterfacePtr<IPreflightUtils> fHub;
  InterfacePtr<IPreflightManager> fManager;
  InterfacePtr<IPreflightProcessManager> fProcesses;
  InterfacePtr<IObserver> fRecorder;
  InterfacePtr<IPreflightProfile> fProfile;
  InterfacePtr<IPreflightProcess> fProcess;
};

using Strings = std::vector<std::string>;

TEST_F(PreflightProcessTest, NewProcessHasNothingToDoAndStartsWhenGivenADocumentAndProfile) {
  // A new process is in state 0 with no profile; the document and the profile each restart it into
  // state 1, announced once.
  InterfacePtr<IPreflightProcess> p(fProcesses->CreateProcess());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetState(), 0u);
  EXPECT_FALSE(p->IsActive());
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(p->GetProfile()).get(), nullptr);
  EXPECT_EQ(p->GetRootObjectNode(), 0u);
  EXPECT_TRUE(p->GetOptionB());
  EXPECT_FALSE(p->GetOptionA());
  Recorder::announcements().clear();
  p->SetDocumentID(W().documentNumber);
  EXPECT_EQ(p->GetState(), 1u);
  EXPECT_NE(p->GetRootObjectNode(), 0u);
  p->SetDocumentID(W().documentNumber);  // unchanged: nothing
  EXPECT_EQ(Recorder::announcements(), (Strings{"80594@1"}));
  EXPECT_EQ(p->GetChangeCount(), 1u);
  p->Process(nullptr, kTrue);
  // No profile: nothing to do.
  EXPECT_EQ(p->GetState(), 0u);
  EXPECT_EQ(Recorder::announcements(), (Strings{"80594@1", "80594@0"}));
}

TEST_F(PreflightProcessTest, AForcedSliceRunsToCompletionAnnouncingEachState) {
  // Without an interrupter one call goes 1 -> 2 -> 3 -> 4 -> 5, announcing each state change and the
  // completion of the results right after the change into state 5.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {"p2"}})}));
  const uint32 before = fProcess->GetChangeCount();
  fProcess->Process(nullptr, kFalse);
  EXPECT_EQ(fProcess->GetState(), 5u);
  EXPECT_EQ(Recorder::announcements(), (Strings{"80594@2", "80594@3", "80594@4", "80594@5", "80598@5"}));
  // Four counting broadcasts; the results message does not count.
  EXPECT_EQ(fProcess->GetChangeCount(), before + 4);
  EXPECT_EQ(Results(), (Strings{"R_Pages:p2"}));
  QRString status;
  fProcess->GetStatusText(&status);
  EXPECT_EQ(status.GetUTF8String(), "Errors Found (1):\r\n   \r\n      p2 (R=1)\r\n");
}

TEST_F(PreflightProcessTest, SlicesEndWhenTheInterrupterRunsOutAndResumeWhereTheyStopped) {
  // With a budget of a few checks per slice the run needs several slices; every slice that leaves
  // expansion or visiting work announces it, and the run still ends with the same results.
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPageItem}, {"i1", "i3"}})}));
  int slices = 0;
  while (fProcess->IsActive() && slices < 100) {
    BudgetTimer budget(3);
    fProcess->Process(&budget, kFalse);
    ++slices;
  }
  EXPECT_EQ(fProcess->GetState(), 5u);
  EXPECT_GT(slices, 2);
  const Strings& heard = Recorder::announcements();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "80598@5"), 1);
  // Work left after an expansion slice and after a visiting slice is announced in its state.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "80594@3"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "80594@4"), heard.end());
  EXPECT_EQ(Results(), (Strings{"R_Items:i1", "R_Items:i3"}));
}

TEST_F(PreflightProcessTest, AnInterrupterWithNoTimeLeftDoesNoWork) {
  // A slice whose interrupter answers 0 at once leaves the state and the database as they were.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}})}));
  BudgetTimer none(0);
  fProcess->Process(&none, kFalse);
  EXPECT_EQ(fProcess->GetState(), 1u);
  EXPECT_TRUE(Recorder::announcements().empty());
  QRString status;
  fProcess->GetStatusText(&status);
  EXPECT_EQ(status.GetUTF8String(), "No errors yet; still looking.\r\n");
}

TEST_F(PreflightProcessTest, TheIdleTaskRunsTheProcessUnderTheTestClock) {
  // Through the process manager, as the idle task calls it: nothing runs while the document is held
  // back; once the clock passes the hold-back, timed slices take the run to its end.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {"p1"}})}));
  fProcesses->SetNextRunTime(2.0, fDocument.get());
  uint32 interval = 0;
  BudgetTimer first(100);
  fProcesses->ProcessPendingWork(&first, false, &interval);
  EXPECT_EQ(fProcess->GetState(), 1u);
  // The held-back document leaves the default interval.
  EXPECT_EQ(interval, 500u);
  fClock.AdvanceNanoseconds(2'000'000'001);
  for (int i = 0; i < 20 && fProcess->IsActive(); ++i) {
    BudgetTimer budget(4);
    fProcesses->ProcessPendingWork(&budget, false, &interval);
  }
  EXPECT_EQ(fProcess->GetState(), 5u);
  EXPECT_EQ(interval, 500u);
  EXPECT_EQ(Results(), (Strings{"R_Pages:p1"}));
}

TEST_F(PreflightProcessTest, PostponedExpansionsWaitForTheirTimeAndGoToTheirService) {
  // p1 and p2 ask to be expanded again by the fake service one second later: a timed slice ends as
  // soon as only that postponed work is left (phase 1, "waiting") and nothing is expanded early;
  // once the clock passes the due time the service expands both, the first postponed first (equal
  // due times).
  W().postpone = {"p1", "p2"};
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPageItem}, {"i3"}})}));
  for (int i = 0; i < 10 && fProcess->GetProgressPhase() != 1; ++i) {
    BudgetTimer budget(50);
    fProcess->Process(&budget, kFalse);
  }
  EXPECT_EQ(fProcess->GetState(), 3u);
  EXPECT_EQ(fProcess->GetProgressPhase(), 1u);
  BudgetTimer early(50);
  fProcess->Process(&early, kFalse);
  EXPECT_TRUE(LogOf("service-expand:").empty());
  fClock.AdvanceNanoseconds(1'000'000'001);
  for (int i = 0; i < 10 && fProcess->IsActive(); ++i) {
    BudgetTimer budget(50);
    fProcess->Process(&budget, kFalse);
  }
  EXPECT_EQ(fProcess->GetState(), 5u);
  EXPECT_EQ(LogOf("service-expand:"), (Strings{"service-expand:p1", "service-expand:p2"}));
  EXPECT_EQ(Results(), (Strings{"R_Items:i3"}));
}

TEST_F(PreflightProcessTest, ABatchRunThroughTheIdleLoopKeepsHoldBacksAndPostponementsButSkipsTheWaits) {
  // quill's batch clock over the test clock, which nobody moves: the idle loop skips every wait, yet
  // the plug-in sees the time pass as if it had waited. Nothing is expanded before the document's
  // 2.0 s hold-back ends; p1 and p2, postponed for a second, are taken up by their service only
  // after the rest of the tree that was due first, a second or more after they were postponed; and
  // the test clock has not moved at all.
  BatchClock batch(&fClock);
  ScopedClock useBatch(&batch);
  W().postpone = {"p1", "p2"};
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPageItem}, {"i3"}})}));
  const int64 start = HostClock::NowMilliseconds();
  fProcesses->SetNextRunTime(2.0, fDocument.get());
  fProcesses->Startup();
  // Each line of the log with the host time of the loop turn that wrote it.
  std::vector<std::pair<std::string, int64>> timed;
  const bool settled = IdleDriver::RunUntil(
      [&] {
        for (size_t i = timed.size(); i < W().log.size(); ++i)
          timed.emplace_back(W().log[i], HostClock::NowMilliseconds() - start);
        return fProcess->GetState() == uint32(PreflightProcessState::kResultsComplete);
      },
      60000);
  EXPECT_EQ(Results(), (Strings{"R_Items:i3"}));
  fProcesses->Shutdown();
  ASSERT_TRUE(settled);
  ASSERT_FALSE(timed.empty());
  // The hold-back: the first line, the rule map of the Initializing state, comes at 2.0 s.
  EXPECT_EQ(timed.front().first, "types:R_Items");
  EXPECT_EQ(timed.front().second, 2000);
  std::vector<std::string> expansions;
  std::map<std::string, int64> at;
  for (const auto& [line, ms] : timed)
    if (line.rfind("expand:", 0) == 0 || line.rfind("service-expand:", 0) == 0) {
      expansions.push_back(line);
      at[line] = ms;
    }
  EXPECT_EQ(expansions, (Strings{"expand:doc", "expand:s1", "expand:p1", "expand:p2", "service-expand:p1",
                                 "service-expand:p2"}));
  // Due a second after being postponed, and seen by the 250 ms calls of a waiting process.
  EXPECT_GE(at["service-expand:p1"], at["expand:p2"] + 1000);
  EXPECT_LE(at["service-expand:p1"], at["expand:p2"] + 1250);
  EXPECT_GE(batch.SkippedNanoseconds(), int64(3000) * 1000000);
  EXPECT_EQ(fClock.NowNanoseconds(), ManualClock().NowNanoseconds());
}

TEST_F(PreflightProcessTest, AForcedRunNeverWaitsForPostponedWork) {
  // Without an interrupter a postponement is not recorded, so the run ends at once; what only the
  // service would have added is not there.
  W().postpone = {"p1", "p2"};
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPageItem}, {"i3"}})}));
  RunToEnd();
  EXPECT_TRUE(LogOf("service-expand:").empty());
  EXPECT_TRUE(Results().empty());
}

TEST_F(PreflightProcessTest, ASliceWithoutARootObjectLeavesNothingToDo) {
  // A run that has a profile but no open document goes to state 0 in its next slice, announced once.
  InterfacePtr<IPreflightProcess> p(fProcesses->CreateProcess());
  p->SetProfile(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}})}));
  ASSERT_EQ(p->GetState(), 1u);
  Recorder::announcements().clear();
  p->Process(nullptr, kTrue);
  EXPECT_EQ(p->GetState(), 0u);
  EXPECT_EQ(Recorder::announcements(), (Strings{"80594@0"}));
  QRString tree;
  p->GetTreeText(&tree);
  EXPECT_EQ(tree.GetUTF8String(), "");
}

TEST_F(PreflightProcessTest, ResetDropsEveryNodeAndKeepsTheState) {
  // Reset announces 80595 (counting), keeps state 5, and leaves only the root object without
  // results.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {"p1", "p2"}})}));
  RunToEnd();
  ASSERT_EQ(Results().size(), 2u);
  Recorder::announcements().clear();
  const uint32 before = fProcess->GetChangeCount();
  fProcess->Reset();
  EXPECT_EQ(Recorder::announcements(), (Strings{"80595@5"}));
  EXPECT_EQ(fProcess->GetChangeCount(), before + 1);
  EXPECT_EQ(fProcess->GetState(), 5u);
  EXPECT_TRUE(Results().empty());
  EXPECT_EQ(TreeText(), "doc\r\n");
}

TEST_F(PreflightProcessTest, TheRuleMapTakesOnlyEnabledRulesAndVisitsInProfileOrder) {
  // Rules that are off are never asked for their types; each object is visited by the rules of its
  // type in the profile's order, and objects in the order they were queued.
  StartProcess(MakeProfile({MakeRule("R_B", {{kOTPage, kOTPageItem}, {}}),
                            MakeRule("R_Off", {{kOTPage}, {}}, 0), MakeRule("R_A", {{kOTPage}, {}})}));
  RunToEnd();
  EXPECT_EQ(LogOf("types:"), (Strings{"types:R_B", "types:R_A"}));
  EXPECT_EQ(LogOf("visit:"), (Strings{"visit:R_B:p1", "visit:R_A:p1", "visit:R_B:p2", "visit:R_A:p2",
                                      "visit:R_B:i1", "visit:R_B:i2", "visit:R_B:i3"}));
  EXPECT_EQ(TreeText(),
            "doc\r\n   s1\r\n      p1 (R=2)\r\n         i1 (R=1)\r\n         i2 (R=1)\r\n"
            "      p2 (R=2)\r\n         i3 (R=1)\r\n");
}

TEST_F(PreflightProcessTest, EveryRuleVisitingANodeSeesOneObjectMadeAfreshForEachVisitOfTheNode) {
  // Two rules visit each page: the page's object is made once for both and goes after them. A visit
  // that invalidates p1 has it visited again with a new object, not the one the edit made stale.
  W().makeObjects = true;
  StartProcess(
      MakeProfile({MakeRule("R_B", {{kOTPage, kOTPageItem}, {}}), MakeRule("R_A", {{kOTPage}, {}})}));
  int invalidations = 0;
  W().afterVisit = [&](const std::string& rule, const std::string& name) {
    if (rule == "R_B" && name == "p1" && invalidations++ == 0) fProcess->InvalidateObject(W().Id("p1"));
  };
  fProcess->Process(nullptr, kTrue);  // the invalidation ends the slice
  RunToEnd();
  EXPECT_EQ(invalidations, 2);
  for (const auto& [name, times] : std::map<std::string, int>{{"p1", 2}, {"p2", 1}, {"i1", 1}, {"i3", 1}})
    EXPECT_EQ(W().made[name], times) << name;
  EXPECT_EQ(W().seen["p2"].size(), 1u);
  EXPECT_EQ(W().seen["p1"].size(), 2u);
  EXPECT_EQ(W().liveObjects, 0);
  EXPECT_EQ(LogOf("visit:R_A:p"), (Strings{"visit:R_A:p1", "visit:R_A:p2"}))
      << "the invalidated visit of p1 ended before R_A saw its object";
}

TEST_F(PreflightProcessTest, ExpansionKeepsOnlyWantedTypesAndExpandsOnlyAncestorsOfVisitedTypes) {
  // A rule on pages: the story is not wanted, items are not wanted, and pages, which only rules
  // visit, are not expanded.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}})}));
  RunToEnd();
  EXPECT_EQ(LogOf("expand:"), (Strings{"expand:doc", "expand:s1"}));
  EXPECT_EQ(TreeText(), "doc\r\n   s1\r\n      p1 (R=1)\r\n      p2 (R=1)\r\n");
}

TEST_F(PreflightProcessTest, InvalidatingAnObjectRequeuesOnlyItAndItsResults) {
  // After completion, invalidating p1 drops p1's results and children, announces the change out of
  // state 5, and the next run expands and visits only p1 and its items; p2's results stay as they
  // were.
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPage, kOTPageItem}, {"p1", "i1", "p2", "i3"}})}));
  RunToEnd();
  ZorpVector<uint32> before;
  fProcess->GetResultNodes(&before);
  ASSERT_EQ(Results(), (Strings{"R_Items:p1", "R_Items:p2", "R_Items:i1", "R_Items:i3"}));
  W().log.clear();
  Recorder::announcements().clear();
  fProcess->InvalidateObject(W().Id("p1"));
  EXPECT_EQ(Recorder::announcements(), (Strings{"80594@2", "80598@2", "80594@2"}));
  EXPECT_EQ(LogOf("model-invalidate:"), (Strings{"model-invalidate:p1"}));
  EXPECT_EQ(Results(), (Strings{"R_Items:p2", "R_Items:i3"}));
  RunToEnd();
  EXPECT_EQ(LogOf("expand:"), (Strings{"expand:p1"}));
  EXPECT_EQ(LogOf("visit:"), (Strings{"visit:R_Items:p1", "visit:R_Items:i1", "visit:R_Items:i2"}));
  EXPECT_EQ(Results(), (Strings{"R_Items:p2", "R_Items:i3", "R_Items:p1", "R_Items:i1"}));
  // p2's and i3's result nodes are the very same nodes.
  ZorpVector<uint32> after;
  fProcess->GetResultNodes(&after);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[3]);
}

TEST_F(PreflightProcessTest, InvalidationsThatFindNothingToDoSendNothing) {
  // An object without a node, and an object already queued on both lists without children, leave
  // the state alone and send nothing.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}})}));
  RunToEnd();
  Recorder::announcements().clear();
  fProcess->InvalidateObject(W().Id("i1"));  // no node: items are not wanted
  EXPECT_TRUE(Recorder::announcements().empty());
  EXPECT_EQ(fProcess->GetState(), 5u);
  fProcess->InvalidateObject(W().Id("p1"));
  ASSERT_EQ(fProcess->GetState(), 2u);
  Recorder::announcements().clear();
  W().log.clear();
  fProcess->InvalidateObject(W().Id("p1"));  // queued on both lists, no children
  EXPECT_TRUE(Recorder::announcements().empty());
  EXPECT_TRUE(LogOf("model-invalidate:").empty());
}

TEST_F(PreflightProcessTest, PausingStopsWorkAndIsAnnounced) {
  // A paused run is not active and a slice does nothing; each change of the flag is announced once.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}})}));
  fProcess->SetPaused(kTrue);
  fProcess->SetPaused(kTrue);
  EXPECT_FALSE(fProcess->IsActive());
  EXPECT_EQ(fProcess->GetProgressPhase(), 0u);
  fProcess->Process(nullptr, kTrue);
  EXPECT_EQ(fProcess->GetState(), 1u);
  fProcess->SetPaused(kFalse);
  EXPECT_EQ(Recorder::announcements(), (Strings{"80594@1", "80594@1"}));
  EXPECT_EQ(fProcess->GetProgressPhase(), 2u);
}

TEST_F(PreflightProcessTest, AggregatedResultsHaveOneNodePerCategoryWithResults) {
  // Each rule with results adds its node under its category; the category's location text is its
  // ordering code; a category whose rules added nothing is removed.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {"p2"}, "kDocumentRuleCategory"}),
                            MakeRule("R_Items", {{kOTPageItem}, {"i2"}, "kObjectsRuleCategory"}),
                            MakeRule("R_Clean", {{kOTPageItem}, {}, "kTextRuleCategory"})}));
  RunToEnd();
  InterfacePtr<IPreflightAggregatedResults> tree(fProcess->CreateAggregatedResults());
  ASSERT_TRUE(tree);
  const uint32 root = tree->GetRootNode();
  ASSERT_EQ(tree->GetChildCount(root), 2u);
  std::vector<std::string> seen;
  ZorpVector<uint32> all;
  tree->CollectChildren(root, 0, true, &all);
  for (uint32 node : all) {
    InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(node));
    InterfacePtr<IPreflightResultNodeData> data(info.get(), kPreflightResultNodeDataIID);
    ASSERT_TRUE(data);
    seen.push_back(std::string(tree->GetDepth(node) * 2, ' ') + data->GetName().GetUTF8String());
  }
  EXPECT_EQ(seen, (Strings{"  kObjectsRuleCategory", "    R_Items", "      i2", "  kDocumentRuleCategory",
                           "    R_Pages", "      p2"}));
}

TEST_F(PreflightProcessTest, ARuleNoLongerInTheProfileIsLeftOutOfTheAggregatedResults) {
  // The rule's results stay in the database, but without the rule there is no aggregation, and its
  // category, left empty, is removed.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {"p1"}})}));
  RunToEnd();
  InterfacePtr<IPreflightProfileRules> rules(fProfile.get(), kPreflightProfileRulesIID);
  rules->RemoveRule(0, false);
  InterfacePtr<IPreflightAggregatedResults> tree(fProcess->CreateAggregatedResults());
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->GetChildCount(tree->GetRootNode()), 0u);
  EXPECT_EQ(Results(), (Strings{"R_Pages:p1"}));
}

TEST_F(PreflightProcessTest, ReadersSeeNodeAndLinkKindsAndTheRecords) {
  // The database root is kind 1, object nodes 2, rule-result nodes 3, list heads and unknown ids 0;
  // parent links are kind 1 and list links kind 2; a rule-result node decodes to its rule and records.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {"p2"}})}));
  RunToEnd();
  const uint32 root = fProcess->GetRootObjectNode();
  ZorpVector<uint32> results;
  fProcess->GetResultNodes(&results);
  ASSERT_EQ(results.size(), 1u);
  const uint32 result = results[0];
  ZorpVector<uint32> heads;
  fProcess->GetLinkTargets(fProcess->GetDatabaseRootNode(), &heads);
  ASSERT_EQ(heads.size(), 5u);
  const struct {
    uint32 node;
    uint32 kind;
  } kinds[] = {
      {fProcess->GetDatabaseRootNode(), 1}, {root, 2}, {result, 3}, {heads[0], 0}, {0, 0}, {9999, 0}};
  for (const auto& k : kinds) EXPECT_EQ(fProcess->GetNodeKind(k.node), k.kind) << k.node;
  EXPECT_EQ(fProcess->GetLinkKind(fProcess->GetFirstInLink(root)), 1u);
  EXPECT_EQ(fProcess->GetLinkKind(fProcess->GetFirstInLink(result)), 1u);  // from its object
  EXPECT_EQ(fProcess->GetLinkKind(fProcess->GetNextInLink(fProcess->GetFirstInLink(result))), 2u);  // Result
  WideString rule;
  fProcess->GetRuleID(&rule, result);
  EXPECT_EQ(QRString(rule).GetUTF8String(), "R_Pages");
  fProcess->GetRuleID(&rule, root);
  EXPECT_TRUE(rule.empty());
  InterfacePtr<IPreflightResultRecordTable> table(fProcess->QueryRecordTable(result));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->GetCount(), 1);
  InterfacePtr<IPreflightResultRecord> record(table->QueryRecord(0));
  EXPECT_EQ(record->GetObjectID(), W().Id("p2"));
  // The record keeps the node of its object.
  ZorpVector<uint32> owners;
  fProcess->GetLinkSources(result, &owners);
  ASSERT_FALSE(owners.empty());
  EXPECT_EQ(record->GetObjectNode(), owners[0]);
  EXPECT_EQ(InterfacePtr<IPreflightResultRecordTable>(fProcess->QueryRecordTable(root)).get(), nullptr);
  PreflightObjectID none;
  fProcess->GetNodeObjectID(result, &none);
  EXPECT_TRUE(none.IsNil());
}

TEST_F(PreflightProcessTest, AVisitThatInvalidatesItsOwnObjectLeavesNoStaleResults) {
  // The rule's visit of p1 invalidates p1 (as a host change reaching the content observer would):
  // the records of that visit are not kept, the slice stops, and p1 is expanded and visited again,
  // ending with exactly one result for it.
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPage, kOTPageItem}, {"p1"}})}));
  int reentries = 0;
  W().afterVisit = [&](const std::string&, const std::string& name) {
    if (name == "p1" && reentries++ == 0) fProcess->InvalidateObject(W().Id("p1"));
  };
  fProcess->Process(nullptr, kTrue);
  EXPECT_NE(fProcess->GetState(), 5u);  // the invalidation ended the slice
  RunToEnd();
  EXPECT_EQ(reentries, 2);
  EXPECT_EQ(Results(), (Strings{"R_Items:p1"}));
  // p1 keeps its place under the spread; its result node comes after its new children.
  EXPECT_EQ(TreeText(),
            "doc\r\n   s1\r\n      p1 (R=1)\r\n         i1 (R=1)\r\n         i2 (R=1)\r\n"
            "         \r\n      p2 (R=1)\r\n         i3 (R=1)\r\n");
}

TEST_F(PreflightProcessTest, AVisitThatInvalidatesAnAncestorLinksNothingToTheDeadNode) {
  // The visit of i1 invalidates its page, which removes i1's node: the records of that visit go
  // nowhere, the next visits are not disturbed, and the final results hang from live nodes only.
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPageItem}, {"i1", "i2", "i3"}})}));
  bool once = false;
  W().afterVisit = [&](const std::string&, const std::string& name) {
    if (name == "i1" && !once) {
      once = true;
      fProcess->InvalidateObject(W().Id("p1"));
    }
  };
  fProcess->Process(nullptr, kTrue);
  EXPECT_EQ(fProcess->GetState(), 2u);
  RunToEnd();
  EXPECT_EQ(Results(), (Strings{"R_Items:i3", "R_Items:i1", "R_Items:i2"}));
}

TEST_F(PreflightProcessTest, AnExpansionThatInvalidatesItsParentStopsTheSliceSafely) {
  // While the spread is expanded its document is invalidated, which removes the spread and every
  // node below the document; the children the service still reports are not linked to the dead
  // spread, and the next slices rebuild the tree whole.
  StartProcess(MakeProfile({MakeRule("R_Items", {{kOTPageItem}, {"i3"}})}));
  bool once = false;
  W().afterChild = [&](const std::string& parent, const std::string&) {
    if (parent == "s1" && !once) {
      once = true;
      fProcess->InvalidateObject(W().Id("doc"));
    }
  };
  fProcess->Process(nullptr, kTrue);
  RunToEnd();
  EXPECT_EQ(Results(), (Strings{"R_Items:i3"}));
  EXPECT_EQ(TreeText(),
            "doc\r\n   s1\r\n      p1\r\n         i1 (R=1)\r\n         i2 (R=1)\r\n"
            "      p2\r\n         i3 (R=1)\r\n            \r\n");
}

TEST_F(PreflightProcessTest, ARestartAskedForDuringASliceWaitsForItsEnd) {
  // A visit changes the run's options (a restart) and resets it: both wait until the slice ends, so
  // the slice's node ids stay valid; then the run starts over and completes.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {"p1", "p2"}})}));
  bool once = false;
  W().afterVisit = [&](const std::string&, const std::string& name) {
    if (name != "p1" || once) return;
    once = true;
    InterfacePtr<IPreflightOptions> changed(fHub->CreateOptionsCopy(nullptr));
    changed->SetOptionPB(kTrue);
    fProcess->SetOptions(changed);
    fProcess->Reset();
  };
  fProcess->Process(nullptr, kTrue);
  EXPECT_EQ(fProcess->GetState(), 1u);
  const Strings& heard = Recorder::announcements();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[heard.size() - 2], "80595@4");
  EXPECT_EQ(heard.back(), "80594@1");
  RunToEnd();
  EXPECT_EQ(Results(), (Strings{"R_Pages:p1", "R_Pages:p2"}));
}

TEST_F(PreflightProcessTest, OptionsRestartOnlyWhenARunAffectingFieldChanges) {
  // The profile name is copied without a restart; the layers scope restarts the run.
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}})}));
  RunToEnd();
  Recorder::announcements().clear();
  InterfacePtr<IPreflightOptions> changed(fHub->CreateOptionsCopy(nullptr));
  changed->SetProfileName(QRString("Another"));
  fProcess->SetOptions(changed);
  EXPECT_EQ(fProcess->GetState(), 5u);
  InterfacePtr<IPreflightOptions> own(fProcess->QueryOptions());
  EXPECT_EQ(own->GetProfileName().GetUTF8String(), "Another");
  changed->SetScope(int32(PreflightLayers::kVisible));
  fProcess->SetOptions(changed);
  EXPECT_EQ(fProcess->GetState(), 1u);
  EXPECT_EQ(Recorder::announcements(), (Strings{"80594@1", "80598@1"}));
}

TEST_F(PreflightProcessTest, AnEmbeddedProfileRunsAsAPrivateCopyThatFollowsRuleChanges) {
  // A document's profile is copied into no database; a change of its rules (kind 2) makes a fresh
  // copy and restarts; the process's profile is not the document's.
  IDataBase* db = ::GetDataBase(fDocument.get());
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("R_Pages", {{kOTPage}, {"p1"}}, 3, db);
  InterfacePtr<IPreflightProfile> embedded = MakeProfile({rule}, db);
  StartProcess(embedded);
  InterfacePtr<IPreflightProfile> running(fProcess->GetProfile());
  ASSERT_TRUE(running);
  EXPECT_NE(running.get(), embedded.get());
  EXPECT_EQ(::GetDataBase(running.get()), nullptr);
  RunToEnd();
  EXPECT_EQ(Results(), (Strings{"R_Pages:p1"}));

  rule->SetRuleState(0);
  FakeChange change(2, ::GetUIDRef(embedded.get()));
  fProcess->HandleChange(&change);
  EXPECT_EQ(fProcess->GetState(), 1u);
  RunToEnd();
  EXPECT_TRUE(Results().empty());
  // A change of another profile is not this run's.
  FakeChange other(2, UIDRef(db, UID(999)));
  fProcess->HandleChange(&other);
  EXPECT_EQ(fProcess->GetState(), 5u);
}

TEST_F(PreflightProcessTest, DeletingTheProfileWithoutAWorkingProfileLeavesNothingToDo) {
  // The run's profile is removed (kind 7) and the session has no working profile: the run is left
  // without a profile in state 0, and its options no longer name an embedded profile.
  IDataBase* db = ::GetDataBase(fDocument.get());
  InterfacePtr<IPreflightProfile> embedded = MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}}, 3, db)}, db);
  StartProcess(embedded);
  InterfacePtr<IPreflightOptions> flagged(fHub->CreateOptionsCopy(nullptr));
  flagged->SetTransientFlag(kTrue);
  fProcess->SetOptions(flagged);
  FakeChange removed(7, ::GetUIDRef(embedded.get()));
  fProcess->HandleChange(&removed);
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(fProcess->GetProfile()).get(), nullptr);
  EXPECT_EQ(fProcess->GetState(), 0u);
  InterfacePtr<IPreflightOptions> own(fProcess->QueryOptions());
  EXPECT_FALSE(own->GetTransientFlag());
  fProcess->Process(nullptr, kTrue);
  EXPECT_EQ(fProcess->GetState(), 0u);
}

TEST_F(PreflightProcessTest, TheDiagnosticTextNamesTheStateTheDatabaseAndTheTimers) {
  // Lines in order: state, database figures, then the six timers, each ending in "\r\n".
  StartProcess(MakeProfile({MakeRule("R_Pages", {{kOTPage}, {}})}));
  RunToEnd();
  QRString text;
  fProcess->GetDiagnosticText(&text);
  const std::string s = text.GetUTF8String();
  EXPECT_FALSE(text.IsTranslatable());
  EXPECT_EQ(s.rfind("State: Results complete\r\nDatabase: 10 nodes; 9 links; ", 0), 0u) << s;
  for (const char* part : {" ms setting up; \r\n", " ms expanding nodes; \r\n", " ms visiting nodes; \r\n",
                           " ms invalidating due to changes; \r\n", " ms compacting database; \r\n",
                           " ms total (includes misc). \r\n"})
    EXPECT_NE(s.find(part), std::string::npos) << part;
  QRString status;
  fProcess->GetStatusText(&status);
  EXPECT_EQ(status.GetUTF8String(), "None\r\n");
}

}  // namespace

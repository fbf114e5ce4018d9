// The test session of profiles and rules, the stand-in hub and the test rules.
#include "RulesTestSession.h"

#include <filesystem>

#include "database/DataBase.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightOptions.h"
#include "host/CObserver.h"
#include "host/CmdUtils.h"
#include "host/HostIDs.h"
#include "host/Session.h"
#include "host/StringTable.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/INewPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RuleDataKeys.h"

namespace rulestest {
namespace {

// Test-only numbers, far from the host's and the plug-in's.
constexpr ImplementationID kTestRuleVisitorImpl{0x7F100001};
constexpr ImplementationID kFakeHubImpl{0x7F100002};
constexpr ImplementationID kRecordingObserverImpl{0x7F100003};
constexpr ClassID kRecordingObserverBoss{0x7F100010};

// ---- the test rules -----------------------------------------------------------------------------

const preflight::rules::BuiltInRuleRegistration gOversetRule{kOversetRule};
const preflight::rules::BuiltInRuleRegistration gMissingFontsRule{kMissingFontsRule};
const preflight::rules::BuiltInRuleRegistration gPageCountRule{kPageCountRule};

// One visitor class serves all three test rules. Visiting and aggregating do nothing, so a test
// sees only how rules are created, listed and stored; bringing the rule's data up to date is the
// one method with an effect.
class TestRuleVisitor : public CQRUnknown<IPreflightRuleVisitor> {
 public:
  using CQRUnknown::CQRUnknown;
  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {ClassID{80388}}; }
  void Visit(IPreflightVisitInfo*) override {}
  void AggregateResults(IPreflightProcess*, const ZorpVector<uint32>&, IPreflightAggregatedResults*,
                        uint32) override {}
  // The data interface is queried from the visitor itself, so rule data and visitor have to sit on
  // the same boss. As an example, stored data {max_count: Real(9), old_key: 1} ends as {enabled:
  // true, max_count: 3, tolerance: 0.5}.
  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data(this, kPreflightRuleDataIID);
    const preflight::rules::RuleDataKey keys[] = {{"max_count", ScriptData::Int32(3)},
                                                  {"tolerance", ScriptData::Real(0.5)},
                                                  {"enabled", ScriptData::Boolean(true)}};
    const std::string_view obsolete[] = {"old_key"};
    preflight::rules::UpdateRuleDataKeys(data, keys, obsolete);
  }
  // Accepts any key and value, so a refusal seen in a test doesn't come from the rule.
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};
// Puts the visitor on the plug-in's own factory list under its test number, which is why
// DefineRulesTestClasses doesn't add it to test.implementations as it does the hub and the
// observer.
const preflight::FactoryRecord<TestRuleVisitor> gTestRuleVisitorRecord{kTestRuleVisitorImpl};

// ---- the stand-in hub ---------------------------------------------------------------------------

IQRUnknown* WorkspaceOf(IDataBase* db) {
  // No database means the session's workspace. A document database leads from its root document to
  // that document's workspace; for any other database the root object itself is taken. The caller
  // owns the returned reference.
  if (!db) return GetExecutionContextSession()->QueryWorkspace();
  if (db->GetRootClass() == kDocBoss) {
    InterfacePtr<IDocument> doc(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
    return doc ? doc->GetDocWorkSpace().Instantiate(kBossInfoIID) : nullptr;
  }
  return db->Instantiate(db->GetRootUID(), kBossInfoIID);
}

template <class I>
I* OnWorkspace(IDataBase* db) {
  InterfacePtr<IQRUnknown> ws(WorkspaceOf(db));
  return ws ? static_cast<I*>(ws->QueryInterface(I::kDefaultIID)) : nullptr;
}

// Lookups of profiles, rules, options and subjects go to the interfaces on the session and the
// workspaces, and new profiles are made by the real command. Applied document options are recorded
// as well as stored. The remaining methods answer null, empty or kFailure, so code under test that
// depends on them takes its failure path.
class FakeHub : public CQRUnknown<IPreflightUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  IPreflightManager* QueryPreflightManager() override { return nullptr; }
  IPreflightObjectModel* QueryObjectModel() override { return nullptr; }
  IPreflightRuleManager* QueryRuleManager() override {
    return static_cast<IPreflightRuleManager*>(
        GetExecutionContextSession()->QueryInterface(kPreflightRuleManagerIID));
  }
  IPreflightProcessManager* QueryProcessManager() override { return nullptr; }
  IPreflightProfileManager* QueryProfileManager(IDataBase* db) override {
    return OnWorkspace<IPreflightProfileManager>(db);
  }
  IPreflightProfileManager* QueryProfileManagerForDocument(IDocument* doc) override {
    return QueryProfileManager(doc ? doc->GetDocDataBase() : nullptr);
  }
  ISubject* QuerySessionSubject() override { return nullptr; }
  ISubject* QueryWorkspaceSubject(IDataBase* db) override { return OnWorkspace<ISubject>(db); }
  IPreflightOptions* QueryPreflightOptions(IDataBase* db) override {
    return OnWorkspace<IPreflightOptions>(db);
  }
  IPreflightProcess* QueryDocumentProcess(IDataBase*) override { return nullptr; }
  // Recorded before the lookup, so the call shows in AppliedDocumentOptions() even when the
  // database has no options to copy into.
  void ApplyDocumentOptions(IDataBase* db, const IPreflightOptions* options) override {
    AppliedDocumentOptions().push_back({db, options ? options->GetProfileName().Units() : u""});
    InterfacePtr<IPreflightOptions> stored(QueryPreflightOptions(db));
    if (stored) stored->CopyFrom(options);
  }
  IPreflightProfile* QueryFirstProfile(IDataBase*) override { return nullptr; }
  // The working profile is the one named in the session options. A name that matches no profile
  // gives index -1 and falls back to the default profile; null comes back if the options or the
  // profile manager are absent.
  IPreflightProfile* QueryWorkingProfile() override {
    InterfacePtr<IPreflightOptions> options(QueryPreflightOptions(nullptr));
    InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(nullptr));
    if (!options || !profiles) return nullptr;
    const int32 index = profiles->FindProfileByName(options->GetProfileName());
    return index >= 0 ? profiles->QueryNthProfile(index) : QueryDefaultProfile();
  }
  IPreflightProfile* QueryDefaultProfile() override {
    InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(nullptr));
    // A missing manager also yields -1, so the line below dereferences `profiles` only when it
    // exists.
    const int32 index = profiles ? profiles->FindProfileByName(preflight::DefaultProfileNameKey()) : -1;
    return index >= 0 ? profiles->QueryNthProfile(index) : nullptr;
  }
  void BeginPreflightShapeGroup(IQRUnknown*, const UID*, const uint32*) override {}
  void EndPreflightShapeGroup(IQRUnknown*, const UID*, const uint32*) override {}
  bool16 ScrollItemIntoView(const UIDRef&) override { return kFalse; }
  QRString GetPageName(IQRUnknown*) override { return QRString(); }
  QRString GetPageListName(IQRUnknown*) override { return QRString(); }
  // Runs the new-profile command on the given database, or on the session's workspace database for
  // null. The profile manager is looked up with the original `db`, because null is what selects
  // the session workspace there.
  ErrorCode CreateNewProfile(IDataBase* db, const QRString& baseName, const QRString& description,
                             bool16 allRules, UID* outUID) override {
    IDataBase* target = db ? db : GetExecutionContextSession()->GetWorkspaceDataBase();
    InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(db));
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kNewPreflightProfileCmdBoss));
    InterfacePtr<INewPreflightProfileCmdData> data(cmd.get(), kNewPreflightProfileCmdDataIID);
    if (!profiles || !data) return kFailure;
    data->SetDataBase(target);
    // The base name is only a proposal: the manager turns it into a name not yet in use, so the
    // new profile's name can differ from `baseName`.
    data->SetName(profiles->GetUniqueProfileName(baseName));
    data->SetDescription(description);
    data->SetWithAllRules(allRules != kFalse);
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    // Written whatever the command's result was, so the caller has to check the returned code
    // before using the UID. The early kFailure above leaves it untouched.
    if (outUID) *outUID = data->GetNewProfile().GetUID();
    return result;
  }
  ErrorCode UpdateProfileFrom(const UIDRef&, IPreflightProfile*) override { return kFailure; }
  ErrorCode SetProfileNameAndDescription(const UIDRef&, bool16, const QRString&, bool16,
                                         const QRString&) override {
    return kFailure;
  }
  IPreflightBookOptions* QueryBookOptions(IDataBase*) override { return nullptr; }
  IPreflightBookOptions* QueryReferencedBookOptions(IDataBase*) override { return nullptr; }
  IPreflightBookOptions* CreateBookOptionsCopy(const IPreflightBookOptions*) override { return nullptr; }
  ErrorCode SetBookOptions(IDataBase*, const IPreflightBookOptions*) override { return kFailure; }
  ErrorCode SetReferencedBookOptions(IDataBase*, const IPreflightBookOptions*) override { return kFailure; }
  IPreflightOptions* QueryOptions(IDataBase* db) override { return QueryPreflightOptions(db); }
  IPreflightOptions* CreateOptionsCopy(const IPreflightOptions*) override { return nullptr; }
  ErrorCode SetDocumentOptions(IDataBase*, const IPreflightOptions*) override { return kFailure; }
  ErrorCode SetOptions(IDataBase*, const IPreflightOptions*) override { return kFailure; }
};

// ---- the recording observer ---------------------------------------------------------------------

class RecordingObserver : public CObserver {
 public:
  explicit RecordingObserver(IQRBoss* boss) : CObserver(boss) {}
  void Update(ChangeID change, ISubject*, PMIID protocol, void*) override {
    // fTold is borrowed from the Watcher and null until Watch sets it; changes that arrive before
    // then are dropped.
    if (fTold) fTold->emplace_back(change.Get(), protocol.Get());
  }
  void Attach(ISubject* s, PMIID p) { AttachTo(s, p); }
  void Detach(ISubject* s, PMIID p) { DetachFrom(s, p); }
  Told* fTold = nullptr;
};

// Walks the linked list of factory records and answers the first with this number, or null.
const preflight::ImplementationFactoryRecord* FindRecord(ImplementationID impl) {
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next)
    if (r->implementationID == impl.Get()) return r;
  return nullptr;
}

}  // namespace

// One list for the whole process, created on first use. It outlives each test, so SetUp clears it.
std::vector<AppliedOptions>& AppliedDocumentOptions() {
  static std::vector<AppliedOptions> applied;
  return applied;
}

// Takes the place of the current recorder and remembers it; while installed, before-images are
// counted here and not passed on. Counters on the same database must be destroyed in reverse order
// of creation, and the database must outlive them.
PreDirtyCounter::PreDirtyCounter(IDataBase* db) : fDataBase(db), fSaved(db->GetChangeRecorder()) {
  db->SetChangeRecorder(this);
}
PreDirtyCounter::~PreDirtyCounter() { fDataBase->SetChangeRecorder(fSaved); }

// Registers the plug-in's implementations, then gathers the definition sets and applies them in a
// single call at the end. A file that can't be read returns its status at once, before any
// definition is applied. It has to run while start-up is still open, before FinishStartup.
hostkernel::Status DefineRulesTestClasses(const std::vector<std::string>& extraFiles) {
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  hostkernel::DefinitionSet rules;
  hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(
      std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / "rules.json", &rules);
  if (!s.ok()) return s;

  hostkernel::DefinitionSet test;
  test.source = "rules test classes";
  test.implementations.push_back(hostkernel::MakeHostImplementation<FakeHub>(kFakeHubImpl, "FakeHub"));
  test.implementations.push_back(
      hostkernel::MakeHostImplementation<RecordingObserver>(kRecordingObserverImpl, "RecordingObserver"));
  test.classes.push_back(
      {kRecordingObserverBoss, "RecordingObserverBoss", {}, {{kObserverIID, kRecordingObserverImpl}}});
  // Gives the boss class that the built-in table names for each rule a definition with the test
  // visitor on the common rule base. Creating a rule by its usual ID therefore yields a test rule.
  // Each ID must be a row of the table.
  for (const char* rule : {kOversetRule, kMissingFontsRule, kPageCountRule}) {
    const preflight::rules::BuiltInRuleRow* row = preflight::rules::FindBuiltInRuleRow(WideString(rule));
    test.classes.push_back({row->bossClass,
                            std::string(rule) + "Boss",
                            hostkernel::ClassRef(kPreflightBuiltInRuleBaseBoss),
                            {{kPreflightRuleVisitorIID, kTestRuleVisitorImpl}}});
  }
  test.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kPreflightUtilsIID, kFakeHubImpl}}});
  // The session workspace and the document workspace get different options implementations, so the
  // two add-ins can't be merged.
  test.addIns.push_back(
      {hostkernel::ClassRef(kWorkspaceBoss), {{kPreflightOptionsIID, kPreflightOptionsImpl}}});
  test.addIns.push_back(
      {hostkernel::ClassRef(kDocWorkspaceBoss), {{kPreflightOptionsIID, kDocPreflightOptionsImpl}}});
  // Stops with a clear message when the options implementation isn't on the factory list, rather
  // than leaving the add-in above to refer to a number without a factory.
  if (!FindRecord(kPreflightOptionsImpl))
    return hostkernel::Status::Failure(kFailure, "no options implementation");
  std::vector<hostkernel::DefinitionSet> sets;
  sets.push_back(std::move(rules));
  for (const std::string& name : extraFiles) {
    hostkernel::DefinitionSet extra;
    s = hostkernel::ReadBossDefinitionsFile(
        std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / name, &extra);
    if (!s.ok()) return s;
    sets.push_back(std::move(extra));
  }
  sets.push_back(std::move(test));
  return hostkernel::ApplyDefinitions(std::move(sets));
}

// Allocated on the heap for each watch, because Watch hands out the address of `told`, which must
// stay put while fWatchers grows.
struct RulesTest::Watcher {
  InterfacePtr<IObserver> observer;
  InterfacePtr<ISubject> subject;
  IID protocol;
  Told told;
};

// The order matters: classes are defined while start-up is open, FinishStartup closes it, and only
// then are strings loaded and the rule manager started. A failed assertion leaves the rest undone.
void RulesTest::SetUp() {
  ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
  hostkernel::Status s = DefineRulesTestClasses(ExtraDefinitionFiles());
  ASSERT_TRUE(s.ok()) << s.message;
  s = hostkernel::FinishStartup();
  ASSERT_TRUE(s.ok()) << s.message;
  std::string error;
  ASSERT_EQ(StringTable::LoadFolder(std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "strings", &error,
                                    "en"),
            kSuccess)
      << error;
  AppliedDocumentOptions().clear();
  // The rule services' rules; with no profile yet, nothing is seeded.
  RuleManager()->Startup();
}

void RulesTest::TearDown() {
  for (Watcher* w : fWatchers) {
    // Detach comes before delete: the observer writes through a raw pointer into this watcher's
    // `told`, so a change told later would hit freed memory.
    static_cast<RecordingObserver*>(w->observer.get())->Detach(w->subject, w->protocol);
    delete w;
  }
  fWatchers.clear();
  // The fixture's references go first, so that it holds no document while all of them are being
  // closed.
  fDocuments.clear();
  hostdoc::CloseAllDocuments();
}

IDataBase* RulesTest::SessionDataBase() const { return GetExecutionContextSession()->GetWorkspaceDataBase(); }

InterfacePtr<IPreflightProfileManager> RulesTest::SessionProfiles() const {
  return InterfacePtr<IPreflightProfileManager>(OnWorkspace<IPreflightProfileManager>(nullptr));
}

InterfacePtr<IPreflightRuleManager> RulesTest::RuleManager() const {
  return InterfacePtr<IPreflightRuleManager>(static_cast<IPreflightRuleManager*>(
      GetExecutionContextSession()->QueryInterface(kPreflightRuleManagerIID)));
}

InterfacePtr<IPreflightOptions> RulesTest::SessionOptions() const {
  return InterfacePtr<IPreflightOptions>(OnWorkspace<IPreflightOptions>(nullptr));
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value; on failure the
// caller gets null. The fixture keeps the document's reference, so the database stays usable until
// TearDown.
IDataBase* RulesTest::NewDocumentDataBase() {
  IDocument* raw = nullptr;
  hostdoc::DocStatus s = hostdoc::NewDocument(nullptr, &raw);
  EXPECT_TRUE(s.ok()) << s.message;
  if (!raw) return nullptr;
  fDocuments.emplace_back(raw);
  return raw->GetDocDataBase();
}

// Rules are created in the same database as the profile and added in the order given. An empty
// list leaves the profile as CreateProfile made it, apart from its name.
InterfacePtr<IPreflightProfile> RulesTest::MakeProfile(IDataBase* db, const char* name,
                                                       const std::vector<const char*>& rules) {
  InterfacePtr<IPreflightProfileUtils> utils(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
  InterfacePtr<IPreflightProfile> profile(utils->CreateProfile(db));
  profile->SetName(QRString(name));
  InterfacePtr<IPreflightProfileRules> list(profile.get(), kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleManager> manager = RuleManager();
  for (const char* id : rules) {
    InterfacePtr<IPreflightRuleInfo> rule(manager->CreateRule(WideString(id), db));
    list->AddRule(rule);
  }
  return profile;
}

// The returned record belongs to the watcher and is valid until TearDown deletes it, so tests
// mustn't delete or keep it.
Told* RulesTest::Watch(ISubject* subject, IID protocol) {
  auto* w = new Watcher;
  w->observer.reset(static_cast<IObserver*>(CreateObject(kRecordingObserverBoss, kObserverIID)));
  // The watcher needs its own reference to detach in TearDown, since the pointers in
  // WatchProfileList and WatchProfile are released when those return.
  w->subject = InterfacePtr<ISubject>::Share(subject);
  w->protocol = protocol;
  auto* rec = static_cast<RecordingObserver*>(w->observer.get());
  // Set before attaching, so that no change told from then on is missed.
  rec->fTold = &w->told;
  rec->Attach(subject, protocol);
  fWatchers.push_back(w);
  return &w->told;
}

Told* RulesTest::WatchProfileList(IDataBase* db, IID protocol) {
  // The session's database is turned into null because WorkspaceOf picks the session workspace by
  // null; passed as it is, its root object would be watched.
  InterfacePtr<ISubject> subject(OnWorkspace<ISubject>(db == SessionDataBase() ? nullptr : db));
  return Watch(subject, protocol);
}

Told* RulesTest::WatchProfile(IQRUnknown* profile, IID protocol) {
  InterfacePtr<ISubject> subject(profile, kSubjectIID);
  return Watch(subject, protocol);
}

}  // namespace rulestest

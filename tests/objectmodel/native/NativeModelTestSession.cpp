// The native object model's test session and recording expansion helper.
#include "NativeModelTestSession.h"

#include "document/DocumentModel.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "host/HostIDs.h"
#include "host/Session.h"
#include "host/StringTable.h"
#include "objectmodel/native/NativeObjectHandler_Text.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace nativetest {

namespace {

std::filesystem::path Bosses(const char* file) {
  return std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / file;
}

// Gives an empty pointer when the utilities interface is absent, so callers test the result before
// using it.
InterfacePtr<IPreflightManager> Manager() {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  return InterfacePtr<IPreflightManager>(hub ? hub->QueryPreflightManager() : nullptr);
}

}  // namespace

// Start-up runs as a chain that stops at the first failure, leaving its message in fProblem and
// fModel and fService empty. Tests therefore check problem() before they touch Service() or
// Model().
NativeModelTestSession::NativeModelTestSession(hostkernel::DefinitionSet extra) {
  if (!fSession.status().ok()) {
    fProblem = fSession.status().message;
    return;
  }
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  // Only the files whose implementations this binary links: the native model's, the managers' and
  // the drawings' (the draw helper and the non-printing handler the layer handler draws with).
  for (const char* file : {"native-objectmodel.json", "engine-managers.json", "artwork-drawing.json"}) {
    hostkernel::DefinitionSet set;
    hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(Bosses(file), &set);
    // Runs only after a successful read, so s holds whichever of the two steps failed first and
    // one check covers both.
    if (s.ok()) s = hostkernel::ApplyDefinitions(std::move(set));
    if (!s.ok()) {
      fProblem = s.message;
      return;
    }
  }
  // Every English table of the tree, so that a key given two texts anywhere is caught here too.
  std::string error;
  if (StringTable::LoadFolder(std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "strings", &error,
                              "en") != kSuccess) {
    fProblem = error;
    return;
  }
  // The engine's object-model registry on the session, where the preflight manager finds it.
  hostkernel::DefinitionSet registry;
  registry.source = "native object model tests";
  // Adds the registry's interface to the session boss. The QueryInterface call on the session
  // further down depends on this entry.
  registry.addIns.push_back({kSessionBoss, {{kPreflightObjectModelIID, kPreflightObjectModelImpl}}});
  if (hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(registry)); !s.ok()) {
    fProblem = s.message;
    return;
  }
  // A set with nothing but a source name counts as empty and is skipped.
  if (!extra.classes.empty() || !extra.implementations.empty() || !extra.addIns.empty()) {
    if (hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(extra)); !s.ok()) {
      fProblem = s.message;
      return;
    }
  }
  // Has to follow every ApplyDefinitions call, the test's own definitions included, because it
  // closes the start-up phase.
  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) {
    fProblem = s.message;
    return;
  }
  fModel.reset(static_cast<IPreflightObjectModel*>(
      GetExecutionContextSession()->QueryInterface(kPreflightObjectModelIID)));
  if (!fModel) {
    fProblem = "the session has no object-model registry";
    return;
  }
  // From here the registry is started, so the destructor owes it a Shutdown even if making the
  // service fails below.
  fModel->Startup();
  fService.reset(static_cast<IPreflightObjectModelService*>(
      CreateObject(kPreflightNativeObjectModelServiceBoss, kPreflightObjectModelServiceIID)));
  if (!fService) fProblem = "the native service boss could not be made";
}

// The held references go first, then the registry is shut down and released, and the documents are
// closed last, when this object no longer points at any. fModel is empty after an early start-up
// failure, hence the test. fSession is the first member declared, so it is destroyed after all the
// others and the host outlives this whole sequence.
NativeModelTestSession::~NativeModelTestSession() {
  fDocuments.clear();
  fService.reset();
  if (fModel) fModel->Shutdown();
  fModel.reset();
  hostdoc::CloseAllDocuments();
}

IDocument* NativeModelTestSession::Open(const std::string& fixture) {
  return OpenFile(std::string(QUILL_TEST_DIR) + "/fixtures/" + fixture);
}

IDocument* NativeModelTestSession::OpenFile(const std::string& path) {
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(path), hostdoc::OpenMode::kNormal, &raw);
  if (!st.ok()) {
    fProblem = st.message;
    return nullptr;
  }
  // The session keeps the document until its destructor, so the raw pointer returned is borrowed
  // and the caller must not release it.
  fDocuments.emplace_back(raw);
  // Called for its effect alone: asking the manager for the number is what makes it.
  DocumentNumber(raw);
  return raw;
}

// Answers 0 for a null document or when there is no manager, and ID() then builds an identifier
// with document number 0.
uint32 NativeModelTestSession::DocumentNumber(IDocument* document) const {
  InterfacePtr<IPreflightManager> manager = Manager();
  return manager && document ? manager->GetDocumentID(document->GetDocDataBase()) : 0;
}

PreflightObjectID NativeModelTestSession::ID(IDocument* document, ClassID type, uint32 uid) const {
  return objectinstance::MakeUIDObjectID(type, DocumentNumber(document), UID(uid));
}

InterfacePtr<IPreflightOptions> NativeModelTestSession::NewOptions() const {
  return InterfacePtr<IPreflightOptions>(CreateObject2<IPreflightOptions>(kPreflightOptionsBoss));
}

// The type's row in the object type table decides how the instance data is read. A class without a
// row is written as its number and read as a UID kind, so class 5000 with UID 7 gives "5000:7".
std::string Describe(const PreflightObjectID& object) {
  const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(object.GetClassID());
  std::string text = row ? std::string(row->name) : std::to_string(object.GetClassID().Get());
  const objecttypes::InstanceKind kind = row ? row->kind : objecttypes::InstanceKind::kUID;
  if (kind == objecttypes::InstanceKind::kTextRange || kind == objecttypes::InstanceKind::kWaxRun) {
    const nativetext::TextSpan span = nativetext::SpanOf(object);
    // A span of 3 characters from 1045 in story 812 adds ":812@1045+3".
    text += ":" + std::to_string(span.story.GetUID().Get()) + "@" + std::to_string(span.start) + "+" +
            std::to_string(span.length);
    const std::optional<objectinstance::WaxRunBlock> wax = objectinstance::ReadWaxRun(object);
    // Only a wax run with an adornment other than the plain class gets the suffix, for example
    // "/5000".
    if (wax && wax->adornment != objectinstance::kPlainWaxRunClass) text += "/" + std::to_string(wax->adornment.Get());
    return text;
  }
  if (kind == objecttypes::InstanceKind::kTableArea) {
    const std::optional<objectinstance::TableAreaBlock> area = objectinstance::ReadTableArea(object);
    if (!area) return text + ":?";
    // Rows come before columns here, unlike in the service's identifier strings. Frame 12, table
    // 207, row 2 to 3 and column 0 to 1 add ":12:207:2,0-3,1".
    return text + ":" + std::to_string(area->frame.Get()) + ":" + std::to_string(area->table.Get()) + ":" +
           std::to_string(area->firstRow) + "," + std::to_string(area->firstColumn) + "-" +
           std::to_string(area->endRow) + "," + std::to_string(area->endColumn);
  }
  return text + ":" + std::to_string(objectinstance::ReadUID(object).Get());
}

// Both pointers are stored without taking a reference, so the service and the options must outlive
// the helper.
FakeExpansionHelper::FakeExpansionHelper(IPreflightObjectModelService* service, IPreflightOptions* options)
    : fService(service), fOptions(options) {}

FakeExpansionHelper::~FakeExpansionHelper() = default;

// The boss is empty when there is no service or the service makes no object, as for a dead UID.
// The recorded lists are not cleared, so results of several objects add up in one helper.
void FakeExpansionHelper::SetCurrent(const PreflightObjectID& object) {
  fCurrent = object;
  fCurrentBoss.reset(fService ? fService->CreatePreflightObject(object) : nullptr);
}

// Share takes an extra reference and forget hands it to the caller, who must release it. The
// helper's own pointer is unaffected.
IPreflightOptions* FakeExpansionHelper::QueryProcessOptions() const {
  return InterfacePtr<IPreflightOptions>::Share(fOptions).forget();
}

// Follows the current object's document number, so SetCurrent has to come first.
IDataBase* FakeExpansionHelper::GetTargetDocument() {
  return nativeobjectmodel::DataBaseOfDocument(fCurrent.GetDocumentID());
}

bool FakeExpansionHelper::IsClassWanted(ClassID type) const {
  // An empty set means no restriction, not that nothing is wanted.
  if (fWanted.empty()) return true;
  return fWanted.count(type) > 0;
}

uint32 FakeExpansionHelper::AddChild(const PreflightObjectID& child, bool unlinked) {
  return Add(child, unlinked ? " unlinked" : "");
}

uint32 FakeExpansionHelper::AddChildSecondary(const PreflightObjectID& child) {
  return Add(child, " secondary");
}

// The mode shows up only in the text in children; accepted and nodes record linked, unlinked and
// secondary children alike. A refused child gets no node, so HasNode stays false for it. A child
// offered twice is listed twice in children but held once in nodes.
uint32 FakeExpansionHelper::Add(const PreflightObjectID& child, const char* mode) {
  if (!IsClassWanted(child.GetClassID())) {
    refused.push_back(Describe(child));
    return ExpansionResult::kNotWanted;
  }
  children.push_back(Describe(child) + mode);
  accepted.push_back(child);
  nodes.insert(child);
  return ExpansionResult::kNodeCreated | ExpansionResult::kLinked;
}

bool FakeExpansionHelper::Finish(bool* isLive) {
  if (isLive) *isLive = true;
  return false;
}

// The session's problem is checked before the fixture is opened, so a start-up failure is reported
// as itself. A failed ASSERT here also keeps the test body from running with a null fDoc.
void PageItemsTest::SetUp() {
  ASSERT_EQ(fSession.problem(), "");
  fDoc = fSession.Open("pageitems.qdoc");
  ASSERT_NE(fDoc, nullptr) << fSession.problem();
}

void ScopeTest::SetUp() {
  ASSERT_EQ(fSession.problem(), "");
  fDoc = fSession.Open("scope.qdoc");
  ASSERT_NE(fDoc, nullptr) << fSession.problem();
  fOptions = fSession.NewOptions();
  ASSERT_TRUE(fOptions);
}

// Each call uses its own helper, so nothing carries over between calls. The service reports
// through AddChild and AddChildSecondary, and the result keeps the order in which children were
// offered. The options are declared before the helper so that they outlive it.
std::vector<std::string> PageItemsTest::Children(ClassID type, uint32 uid) {
  InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
  FakeExpansionHelper helper(fSession.Service(), options);
  helper.SetCurrent(fSession.ID(fDoc, type, uid));
  fSession.Service()->IterateChildren(&helper);
  return helper.children;
}

std::string PageItemsTest::Description(ClassID type, uint32 uid) {
  QRString text;
  fSession.Service()->GetObjectDescription(&text, fSession.ID(fDoc, type, uid));
  return text.GetUTF8String();
}

}  // namespace nativetest

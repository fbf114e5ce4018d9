// The aggregated-results test session and its fakes.
#include "ResultsTestSupport.h"

#include <cstring>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/HostIDs.h"
#include "host/IDocument.h"
#include "host/IPageItem.h"
#include "host/IUnitPrefs.h"
#include "host/Session.h"
#include "host/StringTable.h"
#include "objectmodel/artwork/IPreflightArtworkShapeContext.h"
#include "objectmodel/artwork/IPreflightArtworkTableContext.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"

namespace resultstest {

namespace {

// Fakes that the host builds itself get no constructor argument for test state, so they read it
// through this pointer. The session constructor sets it and the destructor clears it, and the
// readers test it for null because they can be called when no session exists. It holds one value,
// so two sessions alive together would share the state of whichever was constructed last.
Fakes* gFakes = nullptr;

// These constants tie each fake implementation to the class or add-in entry that exposes it, so
// the session constructor must use the same constant in both places.
constexpr ImplementationID kFakeHubImpl{0x7E00A101};
constexpr ImplementationID kFakeObjectModelUtilsImpl{0x7E00A102};
constexpr ImplementationID kFakePageItemImpl{0x7E00A103};
constexpr ImplementationID kFakeUnitPrefsImpl{0x7E00A104};

// Layout of the instance data in text object ids. TextRangeID writes it and the FakeObject
// constructor reads it back, so both sides follow any change made here. The length field does not
// always hold a length: MakeWaxRunAdornmentObjectID stores an adornment class in it.
struct TextBlock {
  uint32 story;
  int32 start;
  int32 length;
};
// Layout of the instance data in table object ids, written by TableAreaID and read back by
// FakeObject.
struct CellBlock {
  uint32 table;
  uint32 frame;
  GridArea area;
};

// The answer decides two things at once: whether an id's bytes are read as a TextBlock, and
// whether the object offers the text range interface. A type added to only one of those uses would
// expose zeros or hide real data, so both go through this test.
bool IsTextType(ClassID t) { return t == kOTTextRange || t == kOTWaxRun || t == kOTWaxRunAdornment; }
bool IsCellType(ClassID t) {
  return t == kOTTableArea || t == kOTTableFrameArea || t == kOTTableCell || t == kOTTableFrameCell;
}

// One preflight object answering every interface the aggregation asks of objects.
class FakeObject final : public IPreflightObject,
                         public IPreflightTextRangeInfo,
                         public IPreflightTableCellInfo,
                         public IPreflightArtworkShapeContext,
                         public IPreflightArtworkTextContext,
                         public IPreflightArtworkTableContext {
 public:
  // Takes a copy of the facts, so later edits to the model's map do not reach an object that
  // already exists. With null facts the object keeps default ones and still answers according to
  // its id.
  FakeObject(const PreflightObjectID& id, const ObjectFacts* facts) : fID(id) {
    if (facts) fFacts = *facts;
    const ClassID t = id.GetClassID();
    // Data longer than a TextBlock is accepted and the tail ignored. Shorter data is not read at
    // all, which leaves story, start and length at zero.
    if (IsTextType(t) && id.GetInstanceDataSize() >= sizeof(TextBlock))
      std::memcpy(&fText, id.GetInstanceData(), sizeof(TextBlock));
    // Cell data must match the block size exactly; with any other size the table, frame and area
    // keep their defaults.
    if (IsCellType(t) && id.GetInstanceDataSize() == sizeof(CellBlock))
      std::memcpy(&fCell, id.GetInstanceData(), sizeof(CellBlock));
  }

  // Two sources decide the answer. The text range and table cell interfaces depend on the class of
  // the object id, while the three artwork contexts depend on the context kind in the facts. A
  // page item id can therefore still answer the text context if its facts say kText.
  IQRUnknown* QueryInterface(IID iid) const override {
    auto* self = const_cast<FakeObject*>(this);
    IQRUnknown* answer = nullptr;
    const ClassID t = fID.GetClassID();
    using K = ContextFacts::Kind;
    // The cast picks one base explicitly because the class has six interface bases, and the
    // pointer returned must be the one belonging to the interface asked for.
    if (iid == kPreflightObjectIID) answer = static_cast<IPreflightObject*>(self);
    if (iid == kPreflightTextRangeInfoIID && IsTextType(t))
      answer = static_cast<IPreflightTextRangeInfo*>(self);
    if (iid == kPreflightTableCellInfoIID && IsCellType(t))
      answer = static_cast<IPreflightTableCellInfo*>(self);
    // The interface is answered for kShape even when the page item in the facts is invalid.
    // IsShapeContext then returns false, so a test can set up a shape context that exists but
    // reports that it is not one.
    if (iid == kPreflightArtworkShapeContextIID && fFacts.context.kind == K::kShape)
      answer = static_cast<IPreflightArtworkShapeContext*>(self);
    if (iid == kPreflightArtworkTextContextIID && fFacts.context.kind == K::kText)
      answer = static_cast<IPreflightArtworkTextContext*>(self);
    if (iid == kPreflightArtworkTableContextIID && fFacts.context.kind == K::kTable)
      answer = static_cast<IPreflightArtworkTableContext*>(self);
    // A successful query hands the caller a reference to release. An interface that is not offered
    // returns null and leaves the count alone.
    if (answer) AddRef();
    return answer;
  }
  void AddRef() const override { ++fCount; }
  // The object deletes itself when the last reference goes, so it must not be touched after the
  // final Release.
  void Release() const override {
    if (--fCount == 0) delete this;
  }

  // IPreflightObject
  void SetObjectID(const PreflightObjectID& id) override { fID = id; }
  void GetObjectID(PreflightObjectID* out) const override { *out = fID; }
  IDataBase* GetDataBase(bool16) const override { return fFacts.ref.GetDataBase(); }
  IQRUnknown* QueryDocument(bool16) const override { return nullptr; }
  void SetUIDRef(const UIDRef& ref) override { fFacts.ref = ref; }
  UIDRef GetUIDRef() const override { return fFacts.ref; }

  // IPreflightTextRangeInfo
  IQRUnknown* QueryTextModel() const override { return nullptr; }
  // Built from the id alone, so the ref has a UID but a null database. The artwork overload of
  // GetStoryRef below returns the full ref from the facts instead.
  UIDRef GetStoryRef() const override { return UIDRef(nullptr, UID(fText.story)); }
  UID GetThreadOwnerUID() const override { return kInvalidUID; }
  uint32 GetThreadKey() const override { return 0; }
  uint32 GetParcelKey() const override { return 0; }
  // The start index doubles as the parcel offset, as if the story were one parcel starting at
  // index 0. A range starting at 5 reports 5 for both.
  uint32 GetParcelOffset() const override { return uint32(fText.start); }
  int32 GetStartIndex() const override { return fText.start; }
  uint32 GetLength() const override { return uint32(fText.length); }

  // IPreflightTableCellInfo
  UIDRef GetTableRef() const override { return UIDRef(nullptr, UID(fCell.table)); }
  GridArea GetCellArea() const override { return fCell.area; }
  UIDRef GetFrameRef() const override { return UIDRef(nullptr, UID(fCell.frame)); }
  // Nothing is left to do here because the constructor has already decoded the id. SetObjectID
  // replaces only the id, so the decoded text and cell blocks remain those of the id given at
  // construction.
  void InitFromObjectID() override {}

  // IPreflightArtworkShapeContext
  bool IsShapeContext() const override { return fFacts.context.pageItem.GetUID().IsValid(); }
  void GetPageItemRef(UIDRef* out) const override { *out = fFacts.context.pageItem; }
  void GetSubpart(ClassID* out) const override { *out = fFacts.context.subpart; }
  void GetSpreadRef(UIDRef* out) const override { *out = UIDRef(); }

  // IPreflightArtworkTextContext
  bool IsTextRunContext() const override { return true; }
  void GetStoryRef(UIDRef* out) const override { *out = fFacts.context.story; }
  void GetThreadOwnerUID(UID* out) const override { *out = kInvalidUID; }
  void GetParcelKey(uint32* out) const override { *out = 0; }
  uint32 GetTextIndex() const override { return fFacts.context.textIndex; }
  // Every text context is a run of one character at run index 0, so the text index from the facts
  // is the sole position a test has to set.
  uint32 GetRunLength() const override { return 1; }
  uint32 GetRunIndex() const override { return 0; }
  void GetAdornmentClass(ClassID* out) const override { *out = fFacts.context.adornment; }

  // IPreflightArtworkTableContext
  bool IsTableContext() const override { return true; }
  // One context with no enclosing one: nested tables are not modelled, and a walk outwards through
  // the tables ends after this object.
  uint32 CountTableContexts(bool) const override { return 1; }
  IPreflightArtworkTableContext* QueryEnclosingTableContext() const override { return nullptr; }
  void GetTableModelRef(UIDRef* out) const override { *out = fFacts.context.table; }
  void GetTableFrameRef(UIDRef* out) const override { *out = fFacts.context.frame; }
  void GetCellArea(GridArea* out) const override { *out = fFacts.context.area; }

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; Release is the way
  // to end it.
  ~FakeObject() = default;

  // Starts at one, which is the reference owned by whoever called new. It is a plain int, so the
  // object is meant for use on a single thread.
  mutable int fCount = 1;
  PreflightObjectID fID;
  ObjectFacts fFacts;
  TextBlock fText{0, 0, 0};
  CellBlock fCell{0, 0, GridArea{}};
};

// Has static lifetime, so AddRef and Release do nothing and callers may balance references as
// usual without destroying it. The workspace is looked up in gFakes on each call, so a test can
// change it between calls.
class FakeDocument final : public IDocument {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  UIDRef GetDocWorkSpace() const override { return gFakes ? gFakes->documentWorkspace : UIDRef(); }
  void GetName(QRString* name) const override { *name = QRString("Test"); }
  void SetName(const QRString&) override {}
  QLFile GetFile() const override { return QLFile(); }
  IDataBase* GetDocDataBase() const override { return nullptr; }
};
FakeDocument gDocument;

// Answers the document lookup and returns null, zero or nothing for nearly everything else. Like
// the document, it is a static object whose reference counting is empty.
class FakeManager final : public IPreflightManager {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  void Startup() override {}
  void Shutdown() override {}
  IPreflightProfileManager* QueryProfileManagerForDataBase(IDataBase*) override { return nullptr; }
  IPreflightProfileManager* QueryProfileManager(IDocument*) override { return nullptr; }
  IPreflightObjectModel* QueryObjectModel() override { return nullptr; }
  IPreflightProcessManager* QueryProcessManager() override { return nullptr; }
  IPreflightRuleManager* QueryRuleManager() override { return nullptr; }
  uint32 GetDocumentID(IDataBase*) override { return 0; }
  uint32 GetDocumentIDOf(const IQRUnknown*) override { return 0; }
  IDocument* QueryDocument(uint32 documentID, bool16) override {
    // Zero means that the test has no document, so it never matches, even when zero is asked for.
    // With documentID set to 7, a query for 7 returns the document and a query for 8 returns null.
    return gFakes && gFakes->documentID != 0 && documentID == gFakes->documentID ? &gDocument : nullptr;
  }
  IDataBase* GetDataBase(uint32, bool16) override { return nullptr; }
  QLFile GetDocumentFile(uint32) override { return QLFile(); }
  void SetActivityState(uint32) override {}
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
FakeManager gManager;

// Reads the units from gFakes on each call instead of keeping them, so a test can switch units
// after the preferences object has been created. Without a session each unit is built from 0.
class FakeUnitPrefs : public CQRUnknown<IUnitPrefs> {
 public:
  explicit FakeUnitPrefs(IQRBoss* boss) : CQRUnknown(boss) {}
  Unit GetHorizontalUnit() const override { return Unit(gFakes ? gFakes->horizontalUnit : 0); }
  Unit GetVerticalUnit() const override { return Unit(gFakes ? gFakes->verticalUnit : 0); }
  Unit GetTextSizeUnit() const override { return Unit(gFakes ? gFakes->textSizeUnit : 0); }
  Unit GetStrokeUnit() const override { return Unit(gFakes ? gFakes->strokeUnit : 0); }
};

// The session adds this to the utils boss, which is how code under test reaches the fake manager,
// object model and rule manager. The other queries return null and the operations that report an
// error code return kFailure.
class FakeHub : public CQRUnknown<IPreflightUtils> {
 public:
  explicit FakeHub(IQRBoss* boss) : CQRUnknown(boss) {}
  IPreflightManager* QueryPreflightManager() override { return &gManager; }
  IPreflightObjectModel* QueryObjectModel() override {
    // Clearing withObjectModel lets a test exercise the path where no model is available. The
    // model is a member of the session's Fakes, so the pointer must not outlive the session.
    return gFakes && gFakes->withObjectModel ? &gFakes->model : nullptr;
  }
  IPreflightRuleManager* QueryRuleManager() override {
    // The rule manager can be withheld in the same way, independently of the object model.
    return gFakes && gFakes->withRuleManager ? &gFakes->rules : nullptr;
  }
  IPreflightProcessManager* QueryProcessManager() override { return nullptr; }
  IPreflightProfileManager* QueryProfileManager(IDataBase*) override { return nullptr; }
  IPreflightProfileManager* QueryProfileManagerForDocument(IDocument*) override { return nullptr; }
  ISubject* QuerySessionSubject() override { return nullptr; }
  ISubject* QueryWorkspaceSubject(IDataBase*) override { return nullptr; }
  IPreflightOptions* QueryPreflightOptions(IDataBase*) override { return nullptr; }
  IPreflightProcess* QueryDocumentProcess(IDataBase*) override { return nullptr; }
  void ApplyDocumentOptions(IDataBase*, const IPreflightOptions*) override {}
  IPreflightProfile* QueryFirstProfile(IDataBase*) override { return nullptr; }
  IPreflightProfile* QueryWorkingProfile() override { return nullptr; }
  IPreflightProfile* QueryDefaultProfile() override { return nullptr; }
  void BeginPreflightShapeGroup(IQRUnknown*, const UID*, const uint32*) override {}
  void EndPreflightShapeGroup(IQRUnknown*, const UID*, const uint32*) override {}
  bool16 ScrollItemIntoView(const UIDRef&) override { return kFalse; }
  QRString GetPageName(IQRUnknown*) override { return QRString(); }
  QRString GetPageListName(IQRUnknown*) override { return QRString(); }
  ErrorCode CreateNewProfile(IDataBase*, const QRString&, const QRString&, bool16, UID*) override {
    return kFailure;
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
  IPreflightOptions* QueryOptions(IDataBase*) override { return nullptr; }
  IPreflightOptions* CreateOptionsCopy(const IPreflightOptions*) override { return nullptr; }
  ErrorCode SetDocumentOptions(IDataBase*, const IPreflightOptions*) override { return kFailure; }
  ErrorCode SetOptions(IDataBase*, const IPreflightOptions*) override { return kFailure; }
};

// Builds ids with the same helpers that tests call. An id made by the code under test then has the
// same type and bytes as the key a test put in the model's facts, and the lookup finds it. Kinds
// without a helper come back as a default id.
class FakeObjectModelUtils : public CQRUnknown<IPreflightObjectModelUtils> {
 public:
  explicit FakeObjectModelUtils(IQRBoss* boss) : CQRUnknown(boss) {}
  PreflightObjectID& MakeDocumentObjectID(PreflightObjectID& out, const IQRUnknown*) override {
    return Nil(out);
  }
  PreflightObjectID& MakeSpreadObjectID(PreflightObjectID& out, const IQRUnknown*) override {
    return Nil(out);
  }
  PreflightObjectID& MakePageItemObjectID(PreflightObjectID& out, const IQRUnknown* item) override {
    // The leading colons select the global GetUID function that takes an interface.
    return out = UIDObjectID(kOTPageItem, ::GetUID(item).Get());
  }
  PreflightObjectID& MakeTextRangeObjectID(PreflightObjectID& out, const UIDRef& story, int32 start,
                                           int32 length) override {
    return out = TextRangeID(kOTTextRange, story.GetUID().Get(), start, length);
  }
  PreflightObjectID& MakeWaxRunObjectID(PreflightObjectID& out, const UIDRef& story, int32 index) override {
    // A wax run is identified by its position alone, so the length is fixed at 0. Story 12 at
    // index 5 is stored as 12, 5, 0, and a test that builds the key itself must pass 0 too.
    return out = TextRangeID(kOTWaxRun, story.GetUID().Get(), index, 0);
  }
  PreflightObjectID& MakeWaxRunAdornmentObjectID(PreflightObjectID& out, const UIDRef& story, int32 index,
                                                 ClassID adornment) override {
    // The adornment class goes into the length field, so two adornments at the same index of one
    // story get different ids.
    return out = TextRangeID(kOTWaxRunAdornment, story.GetUID().Get(), index, int32(adornment.Get()));
  }
  PreflightObjectID& MakeTextCharacterObjectID(PreflightObjectID& out, const UIDRef&, int32) override {
    return Nil(out);
  }
  PreflightObjectID& MakeTableCellObjectID(PreflightObjectID& out, const UIDRef& table, const UIDRef& frame,
                                           const GridArea& area) override {
    // The frame decides the type: table 20 with frame 30 gives kOTTableFrameArea, while table 20
    // with an invalid frame gives kOTTableArea. The frame's UID is stored in both cases.
    return out = TableAreaID(frame.GetUID().IsValid() ? kOTTableFrameArea : kOTTableArea,
                             table.GetUID().Get(), frame.GetUID().Get(), area);
  }
  PreflightObjectID& MakeSpellingObjectID(PreflightObjectID& out, const IQRUnknown*) override {
    return Nil(out);
  }
  PreflightObjectID& MakeTrackedChangeObjectID(PreflightObjectID& out, const IQRUnknown*) override {
    return Nil(out);
  }

 private:
  // Overwrites whatever the caller's id held before, so an old value cannot pass for a result.
  static PreflightObjectID& Nil(PreflightObjectID& out) { return out = PreflightObjectID(); }
};

// Gives the test page item boss an IPageItem to answer with; its bounds are default ones and
// drawing does nothing.
class FakePageItem : public CQRUnknown<IPageItem> {
 public:
  explicit FakePageItem(IQRBoss* boss) : CQRUnknown(boss) {}
  QRRect GetBounds(const QRMatrix&, int32) const override { return QRRect(); }
  void Draw(const QRMatrix&, ICallback*, int32) override {}
};

// Walks the linked list of factory records and returns the first match, or null when the
// implementation was not linked into the test.
const preflight::ImplementationFactoryRecord* FindRecord(ImplementationID impl) {
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next)
    if (r->implementationID == impl.Get()) return r;
  return nullptr;
}

// Null means either that no session exists or that the test registered no facts for this id. The
// result points into the model's map, so use it at once and do not keep it while the map changes.
const ObjectFacts* FactsOf(const PreflightObjectID& o) {
  if (!gFakes) return nullptr;
  auto it = gFakes->model.facts.find(o);
  return it == gFakes->model.facts.end() ? nullptr : &it->second;
}

}  // namespace

// TextRangeID(kOTTextRange, 12, 5, 3) stores 12, 5 and 3, and a FakeObject made from it reports
// story 12, start 5 and length 3.
PreflightObjectID TextRangeID(ClassID type, uint32 story, int32 start, int32 length) {
  const TextBlock block{story, start, length};
  return PreflightObjectID(type, 1, sizeof block, &block);
}
// The data is exactly one CellBlock, which is the size FakeObject insists on before it decodes a
// table id.
PreflightObjectID TableAreaID(ClassID type, uint32 table, uint32 frame, const GridArea& area) {
  const CellBlock block{table, frame, area};
  return PreflightObjectID(type, 1, sizeof block, &block);
}
// Stores the bare UID as data. FakeObject does not decode it, so the refs for such objects have to
// come from the facts.
PreflightObjectID UIDObjectID(ClassID type, uint32 uid) {
  return PreflightObjectID(type, 1, sizeof uid, &uid);
}

// An id without facts still yields an object, one with default facts; only a nil id yields null.
// The new object starts with one reference, which passes to the caller.
IPreflightObject* FakeObjectModel::CreatePreflightObject(const PreflightObjectID& o) const {
  if (o.IsNil()) return nullptr;
  return new FakeObject(o, FactsOf(o));
}
void FakeObjectModel::GetObjectDescription(QRString* out, const PreflightObjectID& o) const {
  // Unlike the other lookups, a missing entry gives a visible placeholder text here, so an object
  // without facts can be told from one whose description is empty.
  const ObjectFacts* f = FactsOf(o);
  *out = f ? f->description : QRString("[Object With No Service!]");
}
void FakeObjectModel::GetObjectIDString(QRString* out, const PreflightObjectID& o) const {
  const ObjectFacts* f = FactsOf(o);
  *out = f ? f->idString : QRString();
}
bool FakeObjectModel::CanShowObject(const PreflightObjectID& o) const {
  const ObjectFacts* f = FactsOf(o);
  return f && f->canShow;
}
bool FakeObjectModel::ShowObject(const PreflightObjectID& o) const {
  // The request is logged before the answer is worked out, so the list also contains objects that
  // could not be shown.
  shown.push_back(o);
  return CanShowObject(o);
}
void FakeObjectModel::GetObjectPageString(QRString* out, const PreflightObjectID& o) const {
  const ObjectFacts* f = FactsOf(o);
  *out = f ? f->pageString : QRString();
}
void FakeObjectModel::GetSubpartName(QRString* out, ClassID subpart) const {
  // Names are keyed by the numeric class value. The string is built with translation turned off,
  // so the caller receives the test's text as it was written.
  auto it = subpartNames.find(subpart.Get());
  *out = it == subpartNames.end() ? QRString() : QRString(it->second, QRString::TranslateDuringCall::kNo);
}

std::vector<WideString> FakeRuleService::GetRuleIDs() const {
  std::vector<WideString> ids;
  // The ids come out in the iteration order of sortKeys, not in the order of the sort keys
  // themselves.
  for (const auto& [id, key] : sortKeys) ids.emplace_back(id);
  return ids;
}
QRString FakeRuleService::GetRuleSortKey(const WideString& ruleID) const {
  // The map is keyed by UTF-8 text, so the wide id is converted first. An unknown rule gives an
  // empty sort key.
  auto it = sortKeys.find(ruleID.GetUTF8String());
  return it == sortKeys.end() ? QRString() : QRString(it->second);
}
IPreflightRuleService* FakeRuleManager::QueryRuleService(const WideString& ruleID) const {
  // All known rules share one service object, which tells them apart by the rule id passed to its
  // methods. A rule counts as known once it has an entry in sortKeys, even one with an empty key.
  return service.sortKeys.count(ruleID.GetUTF8String()) ? &service : nullptr;
}

uint32 FakeProcess::GetNodeKind(uint32 node) const {
  // An unknown node reports kind 0, which differs from the kinds that AddObjectNode (2) and
  // AddResultNode (3) assign.
  auto it = fNodes.find(node);
  return it == fNodes.end() ? 0 : it->second.kind;
}
void FakeProcess::GetLinkSources(uint32 node, ZorpVector<uint32>* out) const {
  // Cleared before the lookup, so an unknown node leaves an empty list and not the caller's
  // earlier contents.
  out->clear();
  auto it = fNodes.find(node);
  if (it != fNodes.end())
    for (uint32 s : it->second.sources) out->push_back(s);
}
void FakeProcess::GetNodeObjectID(uint32 node, PreflightObjectID* out) const {
  auto it = fNodes.find(node);
  *out = it == fNodes.end() ? PreflightObjectID() : it->second.object;
}
void FakeProcess::GetResultNodes(ZorpVector<uint32>* out) const {
  out->clear();
  for (const auto& [id, n] : fNodes)
    if (n.kind == 3) out->push_back(id);
}
IPreflightResultRecordTable* FakeProcess::QueryRecordTable(uint32 node) const {
  auto it = fNodes.find(node);
  // Object nodes are refused along with unknown ones, so a table is returned for kind 3 alone.
  if (it == fNodes.end() || it->second.kind != 3) return nullptr;
  // Copying the stored pointer takes an extra reference, and forget passes that one to the caller.
  // The node keeps its own, so the table can be queried repeatedly.
  return InterfacePtr<IPreflightResultRecordTable>(it->second.table).forget();
}
void FakeProcess::AddObjectNode(uint32 node, const PreflightObjectID& object, std::vector<uint32> sources) {
  // Creates the node or reuses an existing one, so adding the same number twice overwrites the
  // first. A table left from an earlier result node is not cleared, but the kind check in
  // QueryRecordTable keeps it from being returned.
  Node& n = fNodes[node];
  n.kind = 2;
  n.object = object;
  n.sources = std::move(sources);
}
void FakeProcess::AddResultNode(uint32 node, IPreflightResultRecordTable* table) {
  Node& n = fNodes[node];
  n.kind = 3;
  // Share takes a reference for the node, so the caller keeps its own and may release it after
  // this call.
  n.table = InterfacePtr<IPreflightResultRecordTable>::Share(table);
}

// Setup runs in stages, and the first failure stores its text in fProblem and returns. The object
// still counts as constructed, so its destructor runs and clears gFakes. A test must look at the
// problem text before using the session, since the later stages may not have happened.
ResultsTestSession::ResultsTestSession() {
  // Set before any registration, so fakes that the host creates during startup already find their
  // state.
  gFakes = fFakes.get();
  if (!fSession.status().ok()) {
    fProblem = fSession.status().message;
    return;
  }
  hostkernel::DefinitionSet results;
  const std::filesystem::path root(QUILL_SOURCE_DIR);
  if (auto s = hostkernel::ReadBossDefinitionsFile(root / "resources/bosses/results.json", &results);
      !s.ok()) {
    fProblem = s.message;
    return;
  }
  // The plug-in is linked into the test, so its records are registered here rather than by a load.
  for (const auto& [impl, name] : results.implementationNames) {
    // The definitions file and the linked code must agree: each implementation named in the file
    // needs a factory record, and the first one without it stops the setup with its number in the
    // message.
    const preflight::ImplementationFactoryRecord* r = FindRecord(impl);
    if (!r) {
      fProblem = "no factory record for implementation " + std::to_string(impl.Get());
      return;
    }
    // Carries the factory record over into the host's form. The id and name come from the
    // definitions file, and the functions and size from the linked code.
    hostkernel::ImplementationRecord rec;
    rec.id = impl;
    rec.create = r->create;
    rec.destroy = r->destroy;
    rec.size = r->size;
    rec.readWrite = r->readWrite;
    rec.plugin = kVeluPluginID;
    rec.name = name;
    if (auto s = hostkernel::RegisterImplementation(rec); !s.ok()) {
      fProblem = s.message;
      return;
    }
  }
  hostkernel::DefinitionSet fakes;
  fakes.source = "aggregated-results tests";
  fakes.implementations.push_back(hostkernel::MakeHostImplementation<FakeHub>(kFakeHubImpl, "FakeHub"));
  fakes.implementations.push_back(hostkernel::MakeHostImplementation<FakeObjectModelUtils>(
      kFakeObjectModelUtilsImpl, "FakeObjectModelUtils"));
  fakes.implementations.push_back(
      hostkernel::MakeHostImplementation<FakePageItem>(kFakePageItemImpl, "FakePageItem"));
  // A minimal class whose sole listed interface is the page item, used as the boss class of the
  // page item database.
  fakes.classes.push_back(hostkernel::ClassDefinition{
      kTestPageItemBoss, "kTestPageItemBoss", {}, {{kPageItemIID, kFakePageItemImpl}}});
  fakes.implementations.push_back(
      hostkernel::MakeHostImplementation<FakeUnitPrefs>(kFakeUnitPrefsImpl, "FakeUnitPrefs"));
  fakes.classes.push_back(hostkernel::ClassDefinition{
      kTestWorkspaceBoss, "kTestWorkspaceBoss", {}, {{kUnitPrefsIID, kFakeUnitPrefsImpl}}});
  // The fakes are added to the existing utils boss and not put on a class of their own, because
  // that is where code under test looks up its utility interfaces.
  fakes.addIns.push_back(hostkernel::AddInDefinition{
      hostkernel::ClassRef(kUtilsBoss),
      {{kPreflightUtilsIID, kFakeHubImpl}, {kPreflightObjectModelUtilsIID, kFakeObjectModelUtilsImpl}}});
  // Both sets go in with one call, after the registration loop has finished reading results; its
  // contents are moved away here and must not be used afterwards.
  if (auto s = hostkernel::ApplyDefinitions(
          std::vector<hostkernel::DefinitionSet>{std::move(results), std::move(fakes)});
      !s.ok()) {
    fProblem = s.message;
    return;
  }
  if (auto s = hostkernel::FinishStartup(); !s.ok()) {
    fProblem = s.message;
    return;
  }
  // Cleared first so that strings loaded by an earlier session in the same process do not remain.
  StringTable::Clear();
  std::string error;
  // This is the last stage, so recording the error is enough and no return is needed.
  if (StringTable::LoadFolder(root / "resources/strings", &error, "en") != kSuccess) fProblem = error;
}

// The databases go first, while gFakes is still set and the host session still exists, because
// objects in them may use both as they are torn down. The pointer is cleared before the members
// are destroyed, so it never refers to a freed Fakes.
ResultsTestSession::~ResultsTestSession() {
  fPageItems.reset();
  fWorkspace.reset();
  gFakes = nullptr;
}

// Created on first use and then reused, so refs taken from separate calls belong to the same
// database. The class it needs is registered by the constructor, so setup must have succeeded. The
// session keeps ownership and the pointer dies with it.
IDataBase* ResultsTestSession::PageItemDataBase() {
  if (!fPageItems) fPageItems = hostdb::DataBase::Create(kTestPageItemBoss, "page items");
  return fPageItems.get();
}

// Follows the same create-once rule, with a boss class that carries the fake unit preferences.
IDataBase* ResultsTestSession::WorkspaceDataBase() {
  if (!fWorkspace) fWorkspace = hostdb::DataBase::Create(kTestWorkspaceBoss, "workspace");
  return fWorkspace.get();
}

InterfacePtr<IPreflightAggregatedResultsUtils> ResultsTestSession::Utils() {
  // The pointer takes over the reference returned by the query, so callers have nothing to release
  // by hand.
  return InterfacePtr<IPreflightAggregatedResultsUtils>(
      UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
}

InterfacePtr<IPreflightResultRecord> ResultsTestSession::NewRecord(const PreflightObjectID& object,
                                                                   ClassID subpart,
                                                                   const std::string& detail) {
  // The record comes from the real utility and not from a fake, so this works only after setup has
  // succeeded.
  InterfacePtr<IPreflightResultRecord> r(Utils()->CreateResultRecord());
  r->SetObjectID(object);
  r->SetSubpart(subpart);
  // An empty detail is left unset instead of being stored as an empty string, so the record stays
  // as if no detail had been given.
  if (!detail.empty()) r->SetDetail(QRString(detail));
  return r;
}

InterfacePtr<IPreflightResultRecordTable> ResultsTestSession::NewTable(
    const std::vector<IPreflightResultRecord*>& records) {
  InterfacePtr<IPreflightResultRecordTable> t(Utils()->CreateResultRecordTable());
  // Records go in by position in the vector, with no sorting or removal of duplicates, so a test
  // controls the exact contents of the table.
  for (IPreflightResultRecord* r : records) t->AddRecord(r);
  return t;
}

}  // namespace resultstest

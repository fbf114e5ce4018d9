// The content observer of one document: which notification invalidates which preflight objects, and
// the invalidation handler and cookies that replay those invalidations on undo and redo.
#include "engine/PreflightContentObserver.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

#include "engine/IPreflightProcessManager.h"
#include "host/CObserver.h"
#include "host/DBUtils.h"
#include "host/IColorSettingsState.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentPrefs.h"
#include "host/IInvalCookie.h"
#include "host/IInvalHandler.h"
#include "host/IMasterSpread.h"
#include "host/IMasterSpreadList.h"
#include "host/IPageItemUtils.h"
#include "host/IRelatedObjects.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/IStoryList.h"
#include "host/ISubject.h"
#include "host/ITransparencyPrefs.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Host protocols the observer listens to that no host header of the plug-in names.
constexpr IID kWorkspaceSwatchProtocol{332};
constexpr IID kLayerListProtocol{769};
constexpr IID kItemGeometryProtocol{4108};
constexpr IID kMasterPageProtocol{5124};
constexpr IID kMasterOverrideProtocol{5126};
constexpr IID kItemResizedProtocol{5837};
constexpr IID kItemPaintProtocol{5887};
constexpr IID kWorkspaceInkProtocol{7944};
constexpr IID kWorkspaceStyleProtocol{7961};
constexpr IID kItemMovedProtocol{11295};
constexpr IID kItemAddedProtocol{11296};
constexpr IID kItemDeletedProtocol{11301};
constexpr IID kItemOrderProtocol{11306};
constexpr IID kSectionProtocol{19458};
constexpr IID kItemTransformProtocol{28194};
constexpr IID kColorSettingsProtocol{31753};
constexpr IID kLinkProtocol{35900};
constexpr IID kLinkResourceProtocol{35901};
constexpr IID kTrackChangesProtocol{42026};
constexpr IID kDocumentVariableProtocol{79139};
constexpr IID kPreflightItemChangedProtocol{80481};
constexpr IID kItemVisibilityProtocol{118787};
constexpr IID kItemEffectsProtocol{132399};
constexpr IID kWorkspaceConditionProtocol{132870};

// The font-usage change that means the document's fonts changed; others on 15873 are ignored.
constexpr ChangeID kDocFontsChangedMessage{16074};

// Where a row's protocol is sent.
enum SubjectMask : unsigned {
  // Each value is a single bit, so one row can name several subjects: kDocument |
  // kSessionWorkspace is 1 | 4 = 5, and ForEachAttachment tests each bit separately and attaches
  // the protocol to both.
  kDocument = 1,          // the document's own subject
  kDocWorkspace = 2,      // the subject of the document's workspace
  kSessionWorkspace = 4,  // the session workspace's subject
  kSessionSubject = 8,    // the session's subject
};

// The reaction also fixes how the untyped `changedBy` is read: kChangedObjects casts it to an
// ICommand and kChangedObjectsFromUID to a UID, with no runtime check. Giving a protocol the wrong
// one of these would make InvalidateChangedObjects read the pointer as the wrong type.
enum class Reaction {
  kWholeDocument,
  kStoryList,
  kWholeDocumentThenStoryList,
  kChangedObjects,             // the command's items, else the subject
  kChangedObjectsFromSubject,  // always the subject
  kChangedObjectsFromUID,      // `changedBy` points at the item's UID
  kDocumentFonts,              // whole document for kDocFontsChangedMessage only
  kColorSettings,              // whole document when the session's colour settings say so
  kTrackedChange,
};

struct ProtocolRow {
  IID protocol;
  unsigned subjects;
  Reaction reaction;
};

// One table drives attaching, detaching and the dispatch in Update, so a new row takes part in all
// three at once. FindRow stops at the first row with a given protocol; a second row for the same
// one would be attached, but its reaction would not run.
constexpr ProtocolRow kProtocolTable[] = {
    {kWorkspaceSwatchProtocol, kDocWorkspace, Reaction::kWholeDocument},
    {kStoryListIID, kDocument, Reaction::kStoryList},
    {kLayerListProtocol, kDocument, Reaction::kWholeDocument},
    {kSpreadListIID, kDocument, Reaction::kWholeDocument},
    {kDocumentPrefsIID, kDocWorkspace, Reaction::kWholeDocument},
    {kDocItemListIID, kDocument, Reaction::kWholeDocument},
    {kItemGeometryProtocol, kDocument, Reaction::kChangedObjectsFromSubject},
    {kMasterSpreadListIID, kDocument, Reaction::kWholeDocumentThenStoryList},
    {kMasterPageProtocol, kDocument, Reaction::kWholeDocument},
    {kMasterOverrideProtocol, kDocument, Reaction::kWholeDocument},
    {kItemResizedProtocol, kDocument, Reaction::kChangedObjects},
    {kItemPaintProtocol, kDocument, Reaction::kChangedObjects},
    {kWorkspaceInkProtocol, kDocWorkspace, Reaction::kWholeDocument},
    {kWorkspaceStyleProtocol, kDocWorkspace, Reaction::kWholeDocument},
    {kItemMovedProtocol, kDocument, Reaction::kChangedObjects},
    {kItemAddedProtocol, kDocument, Reaction::kChangedObjects},
    {kItemDeletedProtocol, kDocument, Reaction::kChangedObjects},
    {kItemOrderProtocol, kDocument, Reaction::kChangedObjects},
    {kDocFontUsageIID, kSessionSubject, Reaction::kDocumentFonts},
    {kSectionProtocol, kDocument, Reaction::kWholeDocumentThenStoryList},
    {kItemTransformProtocol, kDocument, Reaction::kChangedObjects},
    {kColorSettingsProtocol, kDocument | kSessionWorkspace, Reaction::kColorSettings},
    {kLinkProtocol, kDocument, Reaction::kWholeDocument},
    {kLinkResourceProtocol, kDocument, Reaction::kWholeDocument},
    {kTrackChangesProtocol, kDocument, Reaction::kTrackedChange},
    {kTransparencyPrefsIID, kDocWorkspace, Reaction::kWholeDocument},
    {kDocumentVariableProtocol, kDocument, Reaction::kWholeDocument},
    {kPreflightItemChangedProtocol, kDocument, Reaction::kChangedObjectsFromUID},
    {kItemVisibilityProtocol, kDocument, Reaction::kChangedObjects},
    {kItemEffectsProtocol, kDocument, Reaction::kChangedObjects},
    {kWorkspaceConditionProtocol, kDocWorkspace, Reaction::kWholeDocument},
};

// Changes of colour settings that alter what the document's colours are (its source profiles, colour
// management on or off); others, as the session's state tells them, leave the results as they are.
constexpr uint32 kColorSettingsRecheckFlags = 0x60000;

// One shared bit is enough: a state of 0x20000 masked with 0x60000 leaves 0x20000 and asks for a
// recheck, while 0x10000 leaves 0 and does not. A session without this state interface counts as
// no recheck.
bool ColorSettingsChangeAsksForRecheck() {
  InterfacePtr<IColorSettingsState> state(GetExecutionContextSession(), kColorSettingsStateIID);
  return state && (state->GetChangeState() & kColorSettingsRecheckFlags) != 0;
}

const ProtocolRow* FindRow(PMIID protocol) {
  const auto row = std::find_if(std::begin(kProtocolTable), std::end(kProtocolTable),
                                [protocol](const ProtocolRow& r) { return r.protocol == protocol; });
  return row == std::end(kProtocolTable) ? nullptr : row;
}

// Only the name is needed up to the observer's definition. The cookie's Replay, the handler's
// destructor and InvalidateEverything call the observer's methods, so their bodies stand after
// that class.
class PreflightContentObserver;

// What outlives the observer: the host keeps cookies with undo steps of a database whose document
// may close (and take the observer with it) before the steps go. A cookie asks the link, never a
// pointer of its own, whether the observer is still there.
struct ObserverLink {
  PreflightContentObserver* observer = nullptr;
};

// Holds what one undoable step invalidated, in one of two states: a set of single objects, or the
// whole-document flag with the set empty. Undo and redo replay the same content, since either
// direction changes the same objects again.
class PreflightContentInvalCookie : public IInvalCookie {
 public:
  explicit PreflightContentInvalCookie(std::shared_ptr<ObserverLink> link) : fLink(std::move(link)) {}

  void Merge(IInvalCookie* other) override;
  void PrepareUndo() override {}
  void Undo() override { Replay(); }
  void PrepareRedo() override {}
  void Redo() override { Replay(); }

  // Once the whole document is marked, single objects add nothing and are dropped; this keeps the
  // set empty while the flag is up. The set also absorbs repeats, so an object changed twice in a
  // step is replayed once.
  void Add(const PreflightObjectID& object) {
    if (!fWholeDocument) fObjects.insert(object);
  }
  void SetWholeDocument() {
    fWholeDocument = true;
    fObjects.clear();
  }
  bool IsWholeDocument() const { return fWholeDocument; }
  const std::set<PreflightObjectID>& Objects() const { return fObjects; }

 private:
  void Replay();

  std::shared_ptr<ObserverLink> fLink;
  bool fWholeDocument = false;
  std::set<PreflightObjectID> fObjects;
};

// Sits on the document's database and hands the host one cookie for each step in which something
// was recorded. Its life is tied to the database and not to the observer, so it reaches the
// observer through the link and has to cope with finding none.
class PreflightContentInvalHandler : public IInvalHandler {
 public:
  PreflightContentInvalHandler(std::shared_ptr<ObserverLink> link, IDataBase* db)
      : fLink(std::move(link)), fDataBase(db) {}
  ~PreflightContentInvalHandler() override;

  IInvalCookie* EndCollectingInvals() override {
    // Ownership of the cookie passes to the caller, and the empty fCookie makes the next recorded
    // change start a new one. If nothing was recorded in the step, release() gives nil.
    fCollecting = false;
    return fCookie.release();
  }
  InvalHandlerTypeID GetID() const override { return kPreflightContentInvalHandlerID; }
  const std::shared_ptr<ObserverLink>& Link() const { return fLink; }
  // A step recorded before the handler came: everything may have changed.
  void InvalidateAllForUndo() override { InvalidateEverything(); }
  void InvalidateAllForRedo() override { InvalidateEverything(); }

  // The cookie of the step the host is collecting; nil when it collects nothing now.
  PreflightContentInvalCookie* StartRecording() {
    // The host is asked only while no collection is known to be running. A refusal is not
    // remembered, so the next change asks again; a success holds until EndCollectingInvals clears
    // the flag.
    if (!fCollecting) fCollecting = DBUtils::StartCollectingInvals(fDataBase, this) != 0;
    if (!fCollecting) return nullptr;
    // The cookie is made on first use and then shared by the later changes of the same step. It
    // carries the handler's link, so it follows the same observer as the handler does, even after
    // a takeover.
    if (!fCookie) fCookie = std::make_unique<PreflightContentInvalCookie>(fLink);
    return fCookie.get();
  }

 private:
  void InvalidateEverything();

  std::shared_ptr<ObserverLink> fLink;
  IDataBase* fDataBase;
  bool fCollecting = false;
  std::unique_ptr<PreflightContentInvalCookie> fCookie;
};

class PreflightContentObserver : public CObserver {
 public:
  explicit PreflightContentObserver(IQRBoss* boss)
      : CObserver(boss, kPreflightContentObserverIID), fLink(std::make_shared<ObserverLink>()) {
    // From here on the link leads to this object; the handler and cookies created with it hold
    // shared ownership of the link and none of the observer.
    fLink->observer = this;
  }
  ~PreflightContentObserver() override {
    // The handler and the cookies learn through the link that the observer is gone.
    if (fLink->observer == this) fLink->observer = nullptr;
  }

  void Update(ChangeID theChange, ISubject* theSubject, PMIID protocol, void* changedBy) override {
    const ProtocolRow* row = FindRow(protocol);
    if (!row) return;
    // Asked once and passed down as `now`. When it is false nothing is broadcast, but the change
    // is still recorded for undo, because a process may be running by the time the step is undone.
    const bool now = HasDocumentProcess();
    switch (row->reaction) {
      case Reaction::kWholeDocument:
        InvalidateDocument(now, true);
        return;
      case Reaction::kStoryList:
        InvalidateStoryList(now);
        return;
      case Reaction::kWholeDocumentThenStoryList:
        InvalidateDocument(now, true);
        InvalidateStoryList(now);
        return;
      case Reaction::kChangedObjects:
      case Reaction::kChangedObjectsFromSubject:
      case Reaction::kChangedObjectsFromUID:
        InvalidateChangedObjects(*row, theSubject, changedBy, now);
        return;
      case Reaction::kDocumentFonts:
        if (theChange == kDocFontsChangedMessage) InvalidateDocument(now, true);
        return;
      case Reaction::kColorSettings:
        if (ColorSettingsChangeAsksForRecheck()) InvalidateDocument(now, true);
        return;
      case Reaction::kTrackedChange:
        InvalidateTrackedChanges(now);
        return;
    }
  }

  void AutoAttach() override {
    ForEachAttachment([this](ISubject* subject, PMIID protocol) { AttachTo(subject, protocol); });
    IDataBase* db = ::GetDataBase(this);
    // A handler kept from an earlier AutoAttach is reused, since AutoDetach does not drop it. On a
    // database without undo support the observer works without one: live invalidation goes on and
    // the recording code returns early at the nil fHandler.
    if (fHandler || !db || DBUtils::GetUndoSupport(db) == 0) return;
    // A handler left on the database by an earlier observer of this document is taken over with its
    // link, so that the steps it recorded replay through this observer.
    if (auto* left = dynamic_cast<PreflightContentInvalHandler*>(
            DBUtils::GetInvalHandler(db, kPreflightContentInvalHandlerID))) {
      // The order matters: the observer first leaves its own link, then adopts the handler's and
      // points it here. Cookies already recorded share that adopted link, so this one assignment
      // redirects them all. The earlier observer's destructor then finds another observer in the
      // link and leaves it alone.
      fLink->observer = nullptr;
      fLink = left->Link();
      fLink->observer = this;
      fHandler = left;
      return;
    }
    auto handler = std::make_unique<PreflightContentInvalHandler>(fLink, db);
    // The raw pointer has to be taken before release() empties the unique_ptr. It is stored in
    // fHandler only on success, because after a refusal it points at a deleted object.
    PreflightContentInvalHandler* kept = handler.get();
    // The host takes the handler whatever it answers; a refused one is already deleted.
    if (DBUtils::AttachInvalHandler(db, handler.release(), kPreflightContentInvalHandlerID) == kSuccess)
      fHandler = kept;
  }

  // The handler stays with the database: undo steps recorded so far still need it.
  void AutoDetach() override {
    // Runs through the same table and the same subject lookup as AutoAttach, so each pair attached
    // there is detached here as long as the subjects can still be found.
    ForEachAttachment([this](ISubject* subject, PMIID protocol) { DetachFrom(subject, protocol); });
  }

  void ForgetHandler() { fHandler = nullptr; }

  // Broadcasts directly and passes record = false for the whole document. Replaying happens inside
  // an undo or redo, and recording it again would feed the replay into a cookie of its own.
  // Without a process for the document there is nobody to tell, so it stops at once.
  void ReplayInvalidations(const PreflightContentInvalCookie& cookie) {
    if (!HasDocumentProcess()) return;
    if (cookie.IsWholeDocument()) {
      InvalidateDocument(true, false);
      return;
    }
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    if (!processes) return;
    for (const PreflightObjectID& object : cookie.Objects()) processes->BroadcastInvalidateObject(object);
  }

  // `now` broadcasts to the running processes and `record` notes the change in the current step's
  // cookie; the two are independent. Update passes record = true, the undo and redo paths false.
  void InvalidateDocument(bool now, bool record) {
    if (now) {
      if (InterfacePtr<IPreflightProcessManager> processes = ProcessManager(); processes)
        processes->BroadcastInvalidateObject(DocumentObjectID());
    }
    if (!record || !fHandler) return;
    if (PreflightContentInvalCookie* cookie = fHandler->StartRecording();
        cookie && !cookie->IsWholeDocument())
      cookie->SetWholeDocument();
  }

  bool HasDocumentProcess() {
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    InterfacePtr<IDocument> document = Document();
    return processes && document && processes->HasProcessForDocument(document) != kFalse;
  }

 private:
  static InterfacePtr<IPreflightProcessManager> ProcessManager() {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    return InterfacePtr<IPreflightProcessManager>(hub ? hub->QueryProcessManager() : nullptr);
  }
  static InterfacePtr<IPreflightObjectModelUtils> ObjectModelUtils() {
    return InterfacePtr<IPreflightObjectModelUtils>(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  }

  InterfacePtr<IDocument> Document() const {
    IDataBase* db = ::GetDataBase(this);
    if (!db) return InterfacePtr<IDocument>();
    return InterfacePtr<IDocument>(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  }

  PreflightObjectID DocumentObjectID() const {
    PreflightObjectID id;
    InterfacePtr<IPreflightObjectModelUtils> utils = ObjectModelUtils();
    if (InterfacePtr<IDocument> document = Document(); utils && document)
      utils->MakeDocumentObjectID(id, document);
    return id;
  }

  template <class F>
  void ForEachAttachment(F&& attach) {
    // The InterfacePtrs keep the subjects referenced until the loop is done; the callback gets
    // plain pointers that it must not keep. A subject that cannot be found, such as the workspace
    // of a document without one, is skipped together with its share of the rows.
    InterfacePtr<ISubject> document(this, kSubjectIID);
    InterfacePtr<ISubject> docWorkspace;
    if (InterfacePtr<IDocument> doc = Document(); doc) {
      const UIDRef ws = doc->GetDocWorkSpace();
      if (ws.GetDataBase())
        docWorkspace.reset(static_cast<ISubject*>(ws.GetDataBase()->Instantiate(ws.GetUID(), kSubjectIID)));
    }
    InterfacePtr<ISubject> sessionWorkspace;
    InterfacePtr<ISubject> sessionSubject;
    if (ISession* session = GetExecutionContextSession()) {
      InterfacePtr<IQRUnknown> ws(session->QueryWorkspace());
      sessionWorkspace = InterfacePtr<ISubject>(ws, kSubjectIID);
      sessionSubject = InterfacePtr<ISubject>(session, kSubjectIID);
    }
    for (const ProtocolRow& row : kProtocolTable) {
      if ((row.subjects & kDocument) && document) attach(document.get(), row.protocol);
      if ((row.subjects & kDocWorkspace) && docWorkspace) attach(docWorkspace.get(), row.protocol);
      if ((row.subjects & kSessionWorkspace) && sessionWorkspace)
        attach(sessionWorkspace.get(), row.protocol);
      if ((row.subjects & kSessionSubject) && sessionSubject) attach(sessionSubject.get(), row.protocol);
    }
  }

  // Counterpart of InvalidateDocument for a single object. Nil IDs are dropped here, so callers
  // may pass on an ID that a helper could not fill in.
  void InvalidateContentObject(const PreflightObjectID& object, bool now, bool record) {
    if (object.IsNil()) return;
    if (now) {
      if (InterfacePtr<IPreflightProcessManager> processes = ProcessManager(); processes)
        processes->BroadcastInvalidateObject(object);
    }
    if (!record || !fHandler) return;
    if (PreflightContentInvalCookie* cookie = fHandler->StartRecording()) cookie->Add(object);
  }

  // The story list is named by the document root's UID, as the document itself is.
  void InvalidateStoryList(bool now) {
    // Borrows the document's ID and instance data and changes only the object type to
    // kOTStoryList. A nil document ID has to stop here, as the new ID would otherwise carry a type
    // but no document.
    const PreflightObjectID document = DocumentObjectID();
    if (document.IsNil()) return;
    InvalidateContentObject(PreflightObjectID(kOTStoryList, document.GetDocumentID(),
                                              document.GetInstanceDataSize(), document.GetInstanceData()),
                            now, true);
  }

  void InvalidateTrackedChanges(bool now) {
    PreflightObjectID id;
    InterfacePtr<IPreflightObjectModelUtils> utils = ObjectModelUtils();
    if (InterfacePtr<IDocument> document = Document(); utils && document)
      utils->MakeTrackedChangeObjectID(id, document);
    InvalidateContentObject(id, now, true);
  }

  // The spreads of the changed items; an item on a master spread may show on any page, so it
  // invalidates the whole document instead.
  void InvalidateChangedObjects(const ProtocolRow& row, ISubject* subject, void* changedBy, bool now) {
    IDataBase* db = ::GetDataBase(this);
    if (!db) return;
    // A set, so that many items on one spread cost one invalidation: items on spreads 5, 5 and 8
    // leave {5, 8} and lead to two broadcasts, not three.
    std::set<UID> spreads;
    const auto addSpreadOf = [&spreads](const IRelatedObjects* item) {
      if (item) spreads.insert(item->GetSpreadUID());
    };
    // A nil `changedBy` fails this test and the next one, so both the UID and the command
    // reactions fall back to the subject. kChangedObjectsFromSubject goes there even when
    // `changedBy` is set.
    if (row.reaction == Reaction::kChangedObjectsFromUID && changedBy) {
      const UID uid = *static_cast<const UID*>(changedBy);
      InterfacePtr<IRelatedObjects> item(
          static_cast<IRelatedObjects*>(db->Instantiate(uid, kRelatedObjectsIID)));
      addSpreadOf(item);
    } else if (changedBy && row.reaction == Reaction::kChangedObjects) {
      const ICommand* cmd = static_cast<const ICommand*>(changedBy);
      const UIDList* items = cmd->GetItemList();
      for (int32 i = 0; items && i < items->Length(); ++i) {
        const UID uid = (*items)[i];
        // A command's list may name items that are no longer in the database, for example after a
        // deletion; these are passed over before they are instantiated.
        if (!db->IsValidUID(uid)) continue;
        InterfacePtr<IRelatedObjects> item(
            static_cast<IRelatedObjects*>(db->Instantiate(uid, kRelatedObjectsIID)));
        addSpreadOf(item);
      }
    } else if (subject && IsChangedItem(subject, db)) {
      InterfacePtr<IRelatedObjects> item(subject, kRelatedObjectsIID);
      addSpreadOf(item);
    }
    // An item that lies on no spread reports kInvalidUID. It is taken out once here, so that
    // neither loop below tries to instantiate it.
    spreads.erase(kInvalidUID);
    // All spreads are checked for masters before any single one is invalidated. With {5, 8} and 8
    // a master spread, the document is invalidated once and spread 5 gets no broadcast of its own,
    // as the document covers it.
    for (UID spread : spreads) {
      if (InterfacePtr<IMasterSpread>(
              static_cast<IMasterSpread*>(db->Instantiate(spread, kMasterSpreadIID)))) {
        InvalidateDocument(now, true);
        return;
      }
    }
    InterfacePtr<IPreflightObjectModelUtils> utils = ObjectModelUtils();
    if (!utils) return;
    for (UID spread : spreads) {
      InterfacePtr<ISpread> s(static_cast<ISpread*>(db->Instantiate(spread, kSpreadIID)));
      if (!s) continue;
      PreflightObjectID id;
      InvalidateContentObject(utils->MakeSpreadObjectID(id, s), now, true);
    }
  }

  // A subject counts as the changed item when it names itself, or else when the host calls it a page
  // item.
  static bool IsChangedItem(ISubject* subject, IDataBase* db) {
    InterfacePtr<IRelatedObjects> related(subject, kRelatedObjectsIID);
    if (!related) return false;
    if (related->GetUID() != kInvalidUID) return true;
    InterfacePtr<IPageItemUtils> items(UtilsBoss::QueryUtils<IPageItemUtils>());
    return items && items->IsPageItem(UIDRef(db, ::GetUID(subject))) != kFalse;
  }

  std::shared_ptr<ObserverLink> fLink;
  // Not owned. The handler's destructor clears it through ForgetHandler, so a pointer that is not
  // nil refers to a living handler.
  PreflightContentInvalHandler* fHandler = nullptr;  // the database's; cleared when it goes
};

// Brings another cookie's content into this one, with the whole document winning from either side:
// {A} merged with {B} gives {A, B}, and {A} merged with a whole-document cookie gives the whole
// document. Nil and foreign cookie types fail the dynamic_cast and change nothing.
void PreflightContentInvalCookie::Merge(IInvalCookie* other) {
  const auto* theirs = dynamic_cast<const PreflightContentInvalCookie*>(other);
  if (!theirs || fWholeDocument) return;
  if (theirs->fWholeDocument) {
    SetWholeDocument();
    return;
  }
  fObjects.insert(theirs->fObjects.begin(), theirs->fObjects.end());
}

// Does nothing once the observer is gone, which is the normal case for a step that outlives its
// document. After a takeover the link leads to the newer observer, and the replay goes there.
void PreflightContentInvalCookie::Replay() {
  if (fLink && fLink->observer) fLink->observer->ReplayInvalidations(*this);
}

PreflightContentInvalHandler::~PreflightContentInvalHandler() {
  if (fLink && fLink->observer) fLink->observer->ForgetHandler();
}

// The step left no cookie to tell what it touched, so the whole document is invalidated. Nothing
// is recorded, for the same reason as in ReplayInvalidations, and without a process the call has
// no effect.
void PreflightContentInvalHandler::InvalidateEverything() {
  if (!fLink || !fLink->observer) return;
  PreflightContentObserver* observer = fLink->observer;
  observer->InvalidateDocument(observer->HasDocumentProcess(), false);
}

const preflight::FactoryRecord<PreflightContentObserver> gPreflightContentObserverRecord{
    kPreflightContentObserverImpl};

}  // namespace

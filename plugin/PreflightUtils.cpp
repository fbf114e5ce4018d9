// The preflight utilities hub: the managers, subjects, options and profile lists of the session and
// its documents, and the step that turns a document's new options into its live process.
#include <optional>

#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/CmdUtils.h"
#include "host/HostIDs.h"
#include "host/IBookContent.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDrawMgr.h"
#include "host/IDrawPort.h"
#include "host/IShowItemUtils.h"
#include "host/ISpread.h"
#include "host/ISubject.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/artwork/ArtworkGroupInfos.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/INewPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IUpdatePreflightProfileCmdData.h"

namespace {

// The string is built on the first call and shared by later ones, so callers may keep the
// reference but must not change what it names.
const QRString& DefaultProfileNameKey() {
  static const QRString key("kDefaultProfileName");
  return key;
}

// The root document of a document's database; nil for any other database.
InterfacePtr<IDocument> DocumentOf(IDataBase* db) {
  // The root class is tested before anything is instantiated, so a database with another kind of
  // root, such as a book's, answers nil. Callers use that nil as the test for "not a document".
  if (!db || db->GetRootClass() != kDocBoss) return nullptr;
  return InterfacePtr<IDocument>(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
}

// The boss that holds a database's preflight data: the session workspace for nil (or the session's own
// database), a document's workspace for a document's database, nothing for any other.
IQRUnknown* QueryWorkspace(IDataBase* db, IID iid) {
  ISession* session = GetExecutionContextSession();
  // Nil and the session's own database lead to the same workspace, so callers may pass either.
  // This test must come before the document one, because DocumentOf would answer nil for both.
  if (!db || (session && db == session->GetWorkspaceDataBase())) {
    if (!session) return nullptr;
    InterfacePtr<IQRUnknown> workspace(session->QueryWorkspace());
    // The caller receives a reference of its own to the interface; the local pointer gives back
    // only the one on the workspace.
    return workspace ? workspace->QueryInterface(iid) : nullptr;
  }
  InterfacePtr<IDocument> document = DocumentOf(db);
  if (!document) return nullptr;
  const UIDRef ws = document->GetDocWorkSpace();
  return ws.GetDataBase() ? ws.GetDataBase()->Instantiate(ws.GetUID(), iid) : nullptr;
}

// The drawing's option that suppresses every preflight marker.
bool ShapeMarkersSuppressed(IQRUnknown* port) {
  // The fallback of 0 means that a port without a draw manager, or a drawing that never set the
  // option, still gets its markers.
  InterfacePtr<IDrawMgr> options(port, kDrawManagerIID);
  return options && options->GetDrawOption(kSuppressPreflightTagsDrawOption, 0) != 0;
}

// The managers are looked up once and kept, while whatever depends on a database is looked up anew
// at each call. Pointers returned by the Query and Create methods carry a reference that the
// caller must release, usually by putting them in an InterfacePtr.
class PreflightUtils : public CQRUnknown<IPreflightUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  // Gives back the one reference the cache holds on each object. The preflight manager goes last
  // because the other three were obtained through it.
  ~PreflightUtils() {
    if (fProcessManager) fProcessManager->Release();
    if (fRuleManager) fRuleManager->Release();
    if (fObjectModel) fObjectModel->Release();
    if (fManager) fManager->Release();
  }

  // The reference from the session stays in the cache and Shared adds another for the caller. When
  // there is no session or no manager yet, the field stays nil and the next call tries again.
  IPreflightManager* QueryPreflightManager() override {
    if (!fManager) {
      ISession* session = GetExecutionContextSession();
      if (session) fManager = static_cast<IPreflightManager*>(session->QueryInterface(kPreflightManagerIID));
    }
    return Shared(fManager);
  }

  IPreflightObjectModel* QueryObjectModel() override {
    if (!fObjectModel) {
      // Going through QueryPreflightManager also fills fManager, so asking for the object model,
      // the rule manager or the process manager first needs no set-up call.
      InterfacePtr<IPreflightManager> manager(QueryPreflightManager());
      if (manager) fObjectModel = manager->QueryObjectModel();
    }
    return Shared(fObjectModel);
  }

  IPreflightRuleManager* QueryRuleManager() override {
    if (!fRuleManager) {
      InterfacePtr<IPreflightManager> manager(QueryPreflightManager());
      if (manager) fRuleManager = manager->QueryRuleManager();
    }
    return Shared(fRuleManager);
  }

  IPreflightProcessManager* QueryProcessManager() override {
    if (!fProcessManager) {
      InterfacePtr<IPreflightManager> manager(QueryPreflightManager());
      if (manager) fProcessManager = manager->QueryProcessManager();
    }
    return Shared(fProcessManager);
  }

  // Not cached, since the answer depends on the database. Nil is passed on as it is; the methods
  // below use it to ask for the session's profiles.
  IPreflightProfileManager* QueryProfileManager(IDataBase* db) override {
    InterfacePtr<IPreflightManager> manager(QueryPreflightManager());
    return manager ? manager->QueryProfileManagerForDataBase(db) : nullptr;
  }

  IPreflightProfileManager* QueryProfileManagerForDocument(IDocument* document) override {
    InterfacePtr<IPreflightManager> manager(QueryPreflightManager());
    return manager ? manager->QueryProfileManager(document) : nullptr;
  }

  // This is the subject on the session itself. QueryWorkspaceSubject with a nil database answers
  // the one on the session's workspace instead, so observers must attach to the right one.
  ISubject* QuerySessionSubject() override {
    ISession* session = GetExecutionContextSession();
    return session ? static_cast<ISubject*>(session->QueryInterface(kSubjectIID)) : nullptr;
  }

  ISubject* QueryWorkspaceSubject(IDataBase* db) override {
    // The cast is unchecked: it holds only because the interface ID asked for belongs to the type
    // cast to. Keep the two in step when copying this pattern.
    return static_cast<ISubject*>(QueryWorkspace(db, kSubjectIID));
  }

  IPreflightOptions* QueryPreflightOptions(IDataBase* db) override {
    return static_cast<IPreflightOptions*>(QueryWorkspace(db, kPreflightOptionsIID));
  }

  IPreflightProcess* QueryDocumentProcess(IDataBase* db) override {
    if (!db) return nullptr;
    InterfacePtr<IPreflightManager> manager(QueryPreflightManager());
    InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager());
    if (!manager || !processes) return nullptr;
    // A live process is identified by its target class together with the document ID. The index is
    // a mere position in the manager's list, so it is used at once and not kept.
    const int32 index =
        processes->FindProcessIndexByTarget(kLiveDocPreflightBoss, manager->GetDocumentID(db));
    return index < 0 ? nullptr : processes->QueryNthProcess(index);
  }

  // With a nil database only the session's stored options are replaced, as no live process belongs
  // to them. With a document the order is process, stored options, books.
  void ApplyDocumentOptions(IDataBase* db, const IPreflightOptions* newOptions) override {
    if (!newOptions) return;
    InterfacePtr<IPreflightOptions> stored(QueryPreflightOptions(db));
    if (!db) {
      if (stored) stored->CopyFrom(newOptions);
      return;
    }
    // The early returns in there, for instance when preflight is switched off, end only that step:
    // the options are still stored and the books still take their look.
    UpdateLiveProcess(db, newOptions);
    // The process is brought up to date before the options are stored, also when it was removed.
    if (stored) stored->CopyFrom(newOptions);
    // Every open book looks at the document's process again: it may follow the book now, or no more.
    if (InterfacePtr<IPreflightBookUtils> books = BookUtils(); books) books->AttachDocumentProcessToBooks(db);
  }

  // Nil is refused here although QueryProfileManager would take it, so a caller without a database
  // does not get a session profile by accident.
  IPreflightProfile* QueryFirstProfile(IDataBase* db) override {
    if (!db) return nullptr;
    InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(db));
    return profiles ? profiles->QueryNthProfile(0) : nullptr;
  }

  // Looks up the name held in the session's options among the session's profiles. If the options
  // name a profile that is no longer there, the index is negative and the default profile is the
  // answer.
  IPreflightProfile* QueryWorkingProfile() override {
    InterfacePtr<IPreflightOptions> options(QueryPreflightOptions(nullptr));
    InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(nullptr));
    if (options && profiles) {
      const int32 index = profiles->FindProfileByName(options->GetProfileName());
      if (index >= 0)
        if (IPreflightProfile* p = profiles->QueryNthProfile(index)) return p;
    }
    return QueryDefaultProfile();
  }

  IPreflightProfile* QueryDefaultProfile() override {
    InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(nullptr));
    if (!profiles) return nullptr;
    // The default profile is found by its name, not by its position. If the session has none of
    // that name the answer is nil, which QueryWorkingProfile passes on.
    const int32 index = profiles->FindProfileByName(DefaultProfileNameKey());
    return index < 0 ? nullptr : profiles->QueryNthProfile(index);
  }

  // A failure to make or store the marker's dictionary is raised by the binder glue to the drawing
  // that called the handler; the drawing then records no tree.
  void BeginPreflightShapeGroup(IQRUnknown* port, const UID* item, const uint32* value) override {
    // The closing handler makes the same tests, so a group that was not opened here is not closed
    // there either. Change both together.
    if (!port || ShapeMarkersSuppressed(port)) return;
    InterfacePtr<IDrawPort> drawPort(port, kDrawPortIID);
    if (!drawPort) return;
    auto* info = new artwork::PreflightShapeGroupInfo;
    // A missing item is recorded as kInvalidUID and a missing value as 0, so a reader of the
    // marker cannot tell a missing value from a real 0.
    info->item = item ? *item : kInvalidUID;
    info->subpart = value ? *value : 0;
    // The release function takes the address of a base-class pointer, and the address of `info`
    // would not convert to that. The guard below refers to this variable and drops this function's
    // reference on every way out, also when a later call throws.
    GraphicsRefCountedObject* local = info;
    struct ReleaseLocal {
      GraphicsRefCountedObject*& held;
      ~ReleaseLocal() { GraphicsRefCountedObjectRelease(&held); }
    } releaseLocal{local};
    // Declared after the guard, so it is destroyed before it: the dictionary lets go first, then
    // the local reference is released.
    qgmclient::GraphicsRef dict = artwork::MakeInfoDictionary(artwork::kShapeInfoKey, info);
    drawPort->OpenGroup(artwork::kShapeMarker, dict.get());
  }

  void EndPreflightShapeGroup(IQRUnknown* port, const UID*, const uint32*) override {
    if (!port || ShapeMarkersSuppressed(port)) return;
    InterfacePtr<IDrawPort> drawPort(port, kDrawPortIID);
    // The group is closed by its marker alone, so the item and value passed in play no part.
    if (drawPort) drawPort->CloseGroup(artwork::kShapeMarker);
  }

  bool16 ScrollItemIntoView(const UIDRef& item) override {
    InterfacePtr<IShowItemUtils> show(static_cast<IShowItemUtils*>(UtilsBoss::QueryUtils(IShowItemUtils::kDefaultIID)));
    // A missing utility and a failed attempt to show the item both answer kFalse.
    return show && show->ShowItem(item.GetDataBase(), item.GetUID()) == kSuccess ? kTrue : kFalse;
  }

  QRString GetPageName(IQRUnknown* page) override {
    QRString name;
    IDataBase* db = ::GetDataBase(page);
    InterfacePtr<IDocument> document = DocumentOf(db);
    // A page outside a document's database gets an empty name, not an error.
    if (!document) return name;
    InterfacePtr<IDocItemList> pages(document, kDocItemListIID);
    if (pages) pages->GetPageName(::GetUID(page), &name, kFalse);
    return name;
  }

  QRString GetPageListName(IQRUnknown* spreadPages) override {
    QRString name;
    InterfacePtr<ISpread> spread(spreadPages, kSpreadIID);
    InterfacePtr<IDocument> document = DocumentOf(::GetDataBase(spreadPages));
    // The object passed in must offer ISpread and live in a document; otherwise the name is empty.
    if (!spread || !document) return name;
    InterfacePtr<IDocItemList> pages(document, kDocItemListIID);
    if (pages) pages->GetPageListName(spread->GetPages(), &name);
    return name;
  }

  ErrorCode CreateNewProfile(IDataBase* db, const QRString& baseName, const QRString& description,
                             bool16 allRules, UID* outUID) override {
    InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(db));
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kNewPreflightProfileCmdBoss));
    InterfacePtr<INewPreflightProfileCmdData> data(cmd, kNewPreflightProfileCmdDataIID);
    if (!profiles || !cmd || !data) return kFailure;
    // The profile manager above takes nil for the session, but the command is given the actual
    // database, so nil is replaced here.
    data->SetDataBase(db ? db : SessionDataBase());
    // The name is made unique against the same manager the profile is meant for, so the new
    // profile may end up with a name other than `baseName`.
    data->SetName(profiles->GetUniqueProfileName(baseName));
    data->SetDescription(description);
    data->SetWithAllRules(allRules != kFalse);
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    // Written whatever the command answered, so check the returned code before using the UID. On
    // the early failure above it is left untouched.
    if (outUID) *outUID = data->GetNewProfile().GetUID();
    return result;
  }

  ErrorCode UpdateProfileFrom(const UIDRef& profile, IPreflightProfile* source) override {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kUpdatePreflightProfileCmdBoss));
    InterfacePtr<IUpdatePreflightProfileCmdData> data(cmd, kUpdatePreflightProfileCmdDataIID);
    if (!cmd || !data) return kFailure;
    data->SetTargetProfile(profile);
    data->SetSourceProfile(source, false);
    return CmdUtils::ProcessCommand(cmd);
  }

  ErrorCode SetProfileNameAndDescription(const UIDRef& profile, bool16 setName, const QRString& name,
                                         bool16 setDescription, const QRString& description) override {
    // A reference without a database leaves this nil, and the method fails before any command is
    // processed.
    InterfacePtr<IPreflightProfile> current(
        profile.GetDataBase() ? static_cast<IPreflightProfile*>(profile.GetDataBase()->Instantiate(
                                    profile.GetUID(), kPreflightProfileIID))
                              : nullptr);
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kUpdatePreflightProfileCmdBoss));
    InterfacePtr<IUpdatePreflightProfileCmdData> data(cmd, kUpdatePreflightProfileCmdDataIID);
    if (!current || !cmd || !data) return kFailure;
    data->SetTargetProfile(profile);
    data->SetSourceProfile(current, true);
    // The edits go on the profile the command data hands back, before the command runs. A part
    // whose flag is off keeps the value taken from the current profile.
    InterfacePtr<IPreflightProfile> copy(data->QuerySourceProfile());
    if (copy && setName) copy->SetName(name);
    if (copy && setDescription) copy->SetDescription(description);
    return CmdUtils::ProcessCommand(cmd);
  }

  IPreflightBookOptions* QueryBookOptions(IDataBase* bookDB) override {
    InterfacePtr<IPreflightBookUtils> books = BookUtils();
    return bookDB && books ? books->QueryBookOptionsForDataBase(bookDB) : nullptr;
  }

  // The book the root object's book reference names: its data know the book, whose options they are.
  IPreflightBookOptions* QueryReferencedBookOptions(IDataBase* db) override {
    InterfacePtr<IPreflightBookUtils> books = BookUtils();
    InterfacePtr<IPreflightBookData> data(db && books ? books->QueryBookDataForDataBase(db) : nullptr);
    IBookContent* book = data ? data->GetBook() : nullptr;
    // A book implies that `data` was found, and that implies `books`, so `books` needs no test of
    // its own here.
    return book ? books->QueryBookOptionsForObject(book) : nullptr;
  }

  IPreflightBookOptions* CreateBookOptionsCopy(const IPreflightBookOptions* source) override {
    auto* copy = static_cast<IPreflightBookOptions*>(
        CreateObject(kPreflightBookOptionsBoss, kPreflightBookOptionsIID));
    // Without a source the caller gets a newly created options object as it stands.
    if (copy && source) copy->CopyFrom(source);
    return copy;
  }

  // The book's options live in no database, so the command names the book's root; it finds them there.
  ErrorCode SetBookOptions(IDataBase* bookDB, const IPreflightBookOptions* options) override {
    InterfacePtr<IPreflightBookOptions> target(QueryBookOptions(bookDB));
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSetPreflightBookOptionsCmdBoss));
    InterfacePtr<IUIDData> named(cmd, kCommandItemListIID);
    InterfacePtr<IPreflightBookOptions> carried(cmd, kPreflightBookOptionsIID);
    if (!cmd || !named || !carried) return kFailure;
    // The test of `target` also covers a nil `bookDB`, for which QueryBookOptions answers nil; the
    // next line relies on that when it asks the database for its root.
    if (!target || !options) return kFailure;
    named->Set(bookDB, bookDB->GetRootUID());
    carried->CopyFrom(options);
    return CmdUtils::ProcessCommand(cmd);
  }

  ErrorCode SetReferencedBookOptions(IDataBase* db, const IPreflightBookOptions* options) override {
    InterfacePtr<IPreflightBookUtils> books = BookUtils();
    if (!books) return kFailure;
    // The test is inverted on purpose: a non-zero answer counts as an error here, and whichever it
    // was, the caller sees kFailure.
    return books->SetReferencedBookOptions(db, options) ? kFailure : kSuccess;
  }

  IPreflightOptions* QueryOptions(IDataBase* db) override {
    // Asks the registered utilities interface instead of calling the method of this object
    // directly; without one the answer is nil.
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    return hub ? hub->QueryPreflightOptions(db) : nullptr;
  }

  IPreflightOptions* CreateOptionsCopy(const IPreflightOptions* source) override {
    auto* copy = static_cast<IPreflightOptions*>(CreateObject(kPreflightOptionsBoss, kPreflightOptionsIID));
    if (copy && source) copy->CopyFrom(source);
    return copy;
  }

  ErrorCode SetDocumentOptions(IDataBase* db, const IPreflightOptions* options) override {
    return ProcessSetOptions(kSetDocumentPreflightOptionsCmdBoss, db, options,
                             ICommand::Undoability::kAutoUndo);
  }

  ErrorCode SetOptions(IDataBase* db, const IPreflightOptions* options) override {
    // Any database that is not a document's, nil included, ends up at the session's options: the
    // call below passes nil on and not `db`.
    if (DocumentOf(db)) return SetDocumentOptions(db, options);
    return ProcessSetOptions(kSetWorkspacePreflightOptionsCmdBoss, nullptr, options, std::nullopt);
  }

 private:
  // Adds the caller's reference to a cached pointer. Without it the caller's release would use up
  // the cache's own reference and leave the field dangling.
  template <class I>
  static I* Shared(I* p) {
    if (p) p->AddRef();
    return p;
  }

  static IDataBase* SessionDataBase() {
    ISession* session = GetExecutionContextSession();
    return session ? session->GetWorkspaceDataBase() : nullptr;
  }

  // The result owns its reference and may be nil, so callers test it before use.
  static InterfacePtr<IPreflightBookUtils> BookUtils() {
    return InterfacePtr<IPreflightBookUtils>(UtilsBoss::QueryUtils<IPreflightBookUtils>());
  }

  // The options ride on the command; its target data names the stored options it changes.
  ErrorCode ProcessSetOptions(ClassID cmdClass, IDataBase* db, const IPreflightOptions* options,
                              std::optional<ICommand::Undoability> undoability) {
    InterfacePtr<IPreflightOptions> stored(QueryPreflightOptions(db));
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cmdClass));
    InterfacePtr<IUIDData> target(cmd, kCommandItemListIID);
    InterfacePtr<IPreflightOptions> carried(cmd, kPreflightOptionsIID);
    if (!stored || !cmd || !target || !carried || !options) return kFailure;
    // The stored options serve only to name the target; they are not written here but left to the
    // command, which carries its own copy of the new values.
    target->Set(stored);
    carried->CopyFrom(options);
    // With no value given, the command keeps the undoability it was created with.
    if (undoability) cmd->SetUndoability(*undoability);
    return CmdUtils::ProcessCommand(cmd);
  }

  // Creates, re-profiles or removes the document's live process for the new options.
  void UpdateLiveProcess(IDataBase* db, const IPreflightOptions* newOptions) {
    InterfacePtr<IPreflightManager> manager(QueryPreflightManager());
    InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager());
    if (!manager || !processes) return;
    const uint32 documentID = manager->GetDocumentID(db);
    int32 index = processes->FindProcessIndexByTarget(kLiveDocPreflightBoss, documentID);
    // A negative index means the document has no live process yet; `process` and then `current`
    // stay nil, which later forces both a profile choice and a creation.
    InterfacePtr<IPreflightProcess> process(index >= 0 ? processes->QueryNthProcess(index) : nullptr);
    InterfacePtr<IPreflightProfile> current(process ? process->GetProfile() : nullptr);

    if (newOptions->IsPreflightOff()) {
      // Switching preflight off removes the process instead of pausing it, so switching it on
      // again builds a new one. The index is still good because the list has not been changed
      // since the search.
      if (process) processes->RemoveProcess(index);
      return;
    }

    // The flag decides where the profile is looked up: set means the document's own profiles,
    // clear means the session's.
    const bool embedded = newOptions->GetTransientFlag() != kFalse;
    // A process runs a private copy, in no database, of any profile that is not a session profile.
    const bool mustChoose = !current || current->GetName() != newOptions->GetProfileName() ||
                            embedded != (::GetDataBase(current) == nullptr);
    // Example: the process runs the session's "Print" and the new options name "Print" with the
    // flag set. The names agree, but `embedded` is true while the current profile has a database,
    // so a new choice is made. If the process already runs a private copy named "Print", both
    // sides are true and it is kept.
    InterfacePtr<IPreflightProfile> chosen;
    if (mustChoose) {
      InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(embedded ? db : nullptr));
      const int32 found = profiles ? profiles->FindProfileByName(newOptions->GetProfileName()) : -1;
      // If no profile has the name, `chosen` stays nil and an existing process goes on with the
      // profile it has.
      if (found >= 0) chosen.reset(profiles->QueryNthProfile(found));
    }

    if (!process) {
      process.reset(processes->CreateProcess());
      if (!process) return;
      // The document ID and target class are the pair the search above uses. Without both, the
      // next call would not find this process and would create a second one for the same document.
      process->SetDocumentID(documentID);
      process->SetTargetClass(kLiveDocPreflightBoss);
    }
    if (chosen) process->SetProfile(chosen);
    // A paused process is resumed by new options, and everything is invalidated so that results
    // from before the pause do not pass for current ones.
    if (process->IsPaused()) {
      process->SetPaused(kFalse);
      process->InvalidateAll();
    }
    // Done even when the profile was kept, so that a change in the other options reaches the
    // process too.
    process->SetOptions(newOptions);
  }

  // Each of these four is nil until its first successful query and then owns one reference until
  // the destructor.
  IPreflightManager* fManager = nullptr;
  IPreflightObjectModel* fObjectModel = nullptr;
  IPreflightRuleManager* fRuleManager = nullptr;
  IPreflightProcessManager* fProcessManager = nullptr;
};

const preflight::FactoryRecord<PreflightUtils> gPreflightUtilsRecord{kPreflightUtilsImpl};

}  // namespace

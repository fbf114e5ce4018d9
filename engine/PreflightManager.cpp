// The session-wide preflight manager: starts and stops the machinery in a fixed order, numbers the
// documents the session sees, follows their life cycle and chooses the profile a document starts
// with.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/CmdUtils.h"
#include "host/IBookContent.h"
#include "host/IBookList.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IEventWatcher.h"
#include "host/IIdleTask.h"
#include "host/IObserver.h"
#include "host/ISignalMgr.h"
#include "host/IUIDData.h"
#include "host/IWorkspaceOwner.h"
#include "host/InterfacePtr.h"
#include "host/Locale.h"
#include "host/QLThreading.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/PreflightRuleIDs.h"

namespace {

// The session interfaces that start-up starts and shut-down stops, when the session has them.
constexpr IID kPreflightGlobalObserverIID{80439};
constexpr IID kPreflightAppSettingsObserverIID{80463};
constexpr IID kPreflightEventWatcherIID{80470};
constexpr IID kPreflightSpellWatchIdleTaskIID{80482};
constexpr uint32 kSpellWatchIntervalMs = 1000;

// The sender of the start-up signal.
constexpr ClassID kPreflightStartupSignalMgrBoss{80606};

// In this host configuration documents get no live preflight.
constexpr uint16 kNoLivePreflightFeatureSet = 512;

// How long a created or opened document waits before its first slice.
constexpr double kNewDocumentHoldBackSeconds = 2.0;

// The kind decides two things in StartPreflightForDocument: only an opened document has the rule
// data of its embedded profile updated, and only an opened one can start with that profile's name.
enum class OpenKind { kCreated = 0, kOpened = 1 };

// The result can be nil, so both callers test it before they ask for options.
InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

// Documents with equal path strings share one key, which is why fByFile maps a key to a list of
// records and not to a single one.
std::string FileKey(const QLFile& file) { return file.GetPathString(); }

// Ties a document's number to its file and its database. fRecords owns the records and the three
// maps point into them. A record outlives its document while a process still refers to the number,
// so that reopening the file can bring the number back.
struct DocumentRecord {
  uint32 id = 0;
  QLFile file;
  IDataBase* db = nullptr;  // nil once the document closed
};

class PreflightManager : public CQRUnknown<IPreflightManager> {
 public:
  using CQRUnknown::CQRUnknown;

  void Startup() override {
    ISession* session = GetExecutionContextSession();
    // The object model first: the process manager's processes and the rule manager ask it for types.
    if (InterfacePtr<IPreflightObjectModel> objectModel(QueryObjectModel()); objectModel)
      objectModel->Startup();
    if (InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager()); processes)
      processes->Startup();
    // The rule manager seeds the first profile, so the default profile must exist before it starts.
    if (InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManagerForDataBase(nullptr)); profiles)
      profiles->EnsureDefaultProfile();
    if (InterfacePtr<IPreflightRuleManager> rules(QueryRuleManager()); rules) rules->Startup();
    // The observers, the event watcher and the idle task are the sources of events. They start
    // after the managers above, so that what they report finds those managers running.
    if (session) {
      if (InterfacePtr<IObserver> o(session, kPreflightGlobalObserverIID); o) o->AutoAttach();
      if (InterfacePtr<IObserver> o(session, kPreflightAppSettingsObserverIID); o) o->AutoAttach();
      if (InterfacePtr<IEventWatcher> w(session, kPreflightEventWatcherIID); w) w->StartWatching();
      if (InterfacePtr<IIdleTask> t(session, kPreflightSpellWatchIdleTaskIID); t)
        t->InstallTask(kSpellWatchIntervalMs);
    }
    // Rule data stored by an older plug-in gains the keys its rules now know.
    if (QLThreading::IsMainThreadDomain()) {
      if (InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManagerForDataBase(nullptr));
          profiles) {
        UIDList all(SessionDataBase());
        profiles->GetProfileUIDList(&all);
        // The list is bound to the session database once more after the call has filled it,
        // because UpdateProfilesRuleData takes the profile manager from the list's database.
        all.SetDataBase(SessionDataBase());
        UpdateProfilesRuleData(all);
      }
    }
    // Responders learn that preflight runs; what they answer does not matter.
    InterfacePtr<ISignalMgr> signal(
        static_cast<ISignalMgr*>(CreateObject(kPreflightStartupSignalMgrBoss, kSignalMgrIID)));
    if (signal) (void)signal->SendSignal(kPreflightStartupSignal, ISignalMgr::kReachAll);
  }

  // Stops the sources of events first, so that nothing new arrives while the managers go down.
  // Then the rule manager, the process manager and the object model stop in the reverse of their
  // start-up order, which leaves the object model there for the other two until they are done.
  void Shutdown() override {
    if (ISession* session = GetExecutionContextSession()) {
      if (InterfacePtr<IIdleTask> t(session, kPreflightSpellWatchIdleTaskIID); t) t->UninstallTask();
      if (InterfacePtr<IEventWatcher> w(session, kPreflightEventWatcherIID); w) w->StopWatching();
      if (InterfacePtr<IObserver> o(session, kPreflightGlobalObserverIID); o) o->AutoDetach();
      if (InterfacePtr<IObserver> o(session, kPreflightAppSettingsObserverIID); o) o->AutoDetach();
    }
    if (InterfacePtr<IPreflightRuleManager> rules(QueryRuleManager()); rules) rules->Shutdown();
    if (InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager()); processes)
      processes->Shutdown();
    if (InterfacePtr<IPreflightObjectModel> objectModel(QueryObjectModel()); objectModel)
      objectModel->Shutdown();
  }

  // A nil database means the session. A database with a document at its root gives that document's
  // manager, the session's own database gives the session's, and any other database gives nil.
  // Callers put the result in an InterfacePtr and test it.
  IPreflightProfileManager* QueryProfileManagerForDataBase(IDataBase* db) override {
    if (!db) return QueryProfileManager(nullptr);
    InterfacePtr<IDocument> document(
        static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
    // A database that is not a document's (the session's own, a book's) has the session's profiles.
    if (!document) return db == SessionDataBase() ? QueryProfileManager(nullptr) : nullptr;
    return QueryProfileManager(document);
  }

  // The profile manager is an interface on a workspace: the session's when no document is given,
  // otherwise the document's, reached through the database and UID of its workspace reference. The
  // result is nil when the session or the workspace cannot be had.
  IPreflightProfileManager* QueryProfileManager(IDocument* document) override {
    if (!document) {
      ISession* session = GetExecutionContextSession();
      if (!session) return nullptr;
      InterfacePtr<IQRUnknown> workspace(session->QueryWorkspace());
      return workspace ? static_cast<IPreflightProfileManager*>(
                             workspace->QueryInterface(kPreflightProfileManagerIID))
                       : nullptr;
    }
    const UIDRef workspace = document->GetDocWorkSpace();
    if (!workspace.GetDataBase()) return nullptr;
    return static_cast<IPreflightProfileManager*>(
        workspace.GetDataBase()->Instantiate(workspace.GetUID(), kPreflightProfileManagerIID));
  }

  // The object model, the process manager and the rule manager are looked up as interfaces on the
  // same object as this manager, so these three calls need no session.
  IPreflightObjectModel* QueryObjectModel() override {
    return static_cast<IPreflightObjectModel*>(QueryInterface(kPreflightObjectModelIID));
  }
  IPreflightProcessManager* QueryProcessManager() override {
    return static_cast<IPreflightProcessManager*>(QueryInterface(kPreflightProcessManagerIID));
  }
  IPreflightRuleManager* QueryRuleManager() override {
    return static_cast<IPreflightRuleManager*>(QueryInterface(kPreflightRuleManagerIID));
  }

  // This is more than a look-up: a database seen for the first time gets a record and the next
  // number. The first database gets 1, the second 2, and asking for the first again still gives 1.
  // Zero means that there is no database.
  uint32 GetDocumentID(IDataBase* db) override {
    if (!db) return 0;
    if (const auto found = fByDataBase.find(db); found != fByDataBase.end()) return found->second->id;
    auto record = std::make_unique<DocumentRecord>();
    record->id = fNextDocumentID++;
    record->file = db->GetSysFile();
    record->db = db;
    // The plain pointer is taken before the record moves into the vector. It stays valid when the
    // vector grows, since only the owning pointers move and not the records, and the three maps
    // rely on that.
    DocumentRecord* r = record.get();
    fRecords.push_back(std::move(record));
    fByID[r->id] = r;
    fByFile[FileKey(r->file)].push_back(r);
    fByDataBase[db] = r;
    return r->id;
  }

  uint32 GetDocumentIDOf(const IQRUnknown* object) override { return GetDocumentID(::GetDataBase(object)); }

  IDocument* QueryDocument(uint32 documentID, bool16 flag) override {
    IDataBase* db = GetDataBase(documentID, flag);
    if (!db) return nullptr;
    return static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID));
  }

  // Nil has two meanings here: the number is unknown, or its document has closed and the record is
  // kept for a process. The flag plays no part in the result.
  IDataBase* GetDataBase(uint32 documentID, bool16 /*flag*/) override {
    const auto found = fByID.find(documentID);
    return found == fByID.end() ? nullptr : found->second->db;
  }

  // The file can still be had after the document closed, as long as its record is kept. An unknown
  // number gives an empty file.
  QLFile GetDocumentFile(uint32 documentID) override {
    const auto found = fByID.find(documentID);
    return found == fByID.end() ? QLFile() : found->second->file;
  }

  // StartPreflightForDocument reads this state: kSuspended makes it do nothing, and
  // kOpeningForBook makes it look for the current book's options.
  void SetActivityState(uint32 state) override { fActivityState = state; }
  uint32 GetActivityState() const override { return fActivityState; }

  // Settles the document's number before preflight starts: either a closed record of the same file
  // is taken up again, or GetDocumentIDOf supplies the number.
  void HandleDocumentOpened(IDocument* document) override {
    if (!document) return;
    HoldBack(document);
    IDataBase* db = ::GetDataBase(document);
    bool known = false;
    if (db && !db->GetSysFile().IsEmpty()) {
      // A record left by the same file when it closed, kept because a process still uses its number:
      // the reopened document gets that number back.
      if (const auto list = fByFile.find(FileKey(db->GetSysFile())); list != fByFile.end()) {
        // Records at the same path whose database is still set belong to open documents and are
        // passed over, so two open documents do not end up sharing a number.
        const auto left = std::find_if(list->second.begin(), list->second.end(),
                                       [](const DocumentRecord* r) { return r->db == nullptr; });
        if (left != list->second.end()) {
          (*left)->db = db;
          // Only the database link has to be restored. The record stayed in fByID and fByFile
          // while the document was closed.
          fByDataBase[db] = *left;
          known = (*left)->id != 0;
        }
      }
    }
    if (!known) GetDocumentIDOf(document);
    StartPreflightForDocument(document, OpenKind::kOpened);
  }

  // Does nothing without a current book that has options. If the document's options already match
  // the book's, only the book's content states are refreshed; otherwise the start runs again with
  // the book as the source of the options.
  void HandleDocumentOpenedInteractive(IDocument* document) override {
    if (!document || IsLivePreflightUnavailable()) return;
    // Opening a book's document compares its options with the current book's.
    InterfacePtr<IBookContent> book;
    InterfacePtr<IPreflightBookOptions> bookOptions = CurrentBookOptions(&book);
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
    IDataBase* db = ::GetDataBase(document);
    if (!bookOptions || !hub || !books || !db) return;
    InterfacePtr<IPreflightOptions> options(hub->QueryPreflightOptions(db));
    if (books->DocumentOptionsMatchBook(bookOptions, options, db)) {
      books->UpdateBookContentStates(book);
      return;
    }
    // The state is how StartPreflightForDocument learns that it must use the book. It is set just
    // around this one call, so that later openings take the session's options again.
    SetActivityState(uint32(PreflightActivityState::kOpeningForBook));
    StartPreflightForDocument(document, OpenKind::kOpened);
    SetActivityState(uint32(PreflightActivityState::kNormal));
  }

  // No closed record is searched for by file here, so a created document does not take over the
  // number of an earlier one.
  void HandleDocumentCreated(IDocument* document) override {
    if (!document) return;
    GetDocumentIDOf(document);
    HoldBack(document);
    StartPreflightForDocument(document, OpenKind::kCreated);
  }

  // A plain save can share the code for saving under a new name, because that code returns early
  // when the file is unchanged.
  void HandleDocumentSaved(IDocument* document) override { HandleDocumentSavedAs(document); }

  // Moves the record to its new path and leaves its number alone. Document 3 saved from path A to
  // path B is still 3, but is then found under B in fByFile and no longer under A.
  void HandleDocumentSavedAs(IDocument* document) override {
    IDataBase* db = ::GetDataBase(document);
    if (!db) return;
    const auto found = fByDataBase.find(db);
    // A document without a record gets one now. The new record takes the file the database has at
    // this moment, so there is no old path to move it from.
    if (found == fByDataBase.end()) {
      GetDocumentIDOf(document);
      return;
    }
    DocumentRecord* r = found->second;
    const QLFile file = db->GetSysFile();
    // With an empty file there is no new path to file the record under, so the last known one
    // stays.
    if (file.IsEmpty() || r->file == file) return;
    std::vector<DocumentRecord*>& old = fByFile[FileKey(r->file)];
    if (const auto entry =
            std::find_if(old.begin(), old.end(), [db](const DocumentRecord* x) { return x->db == db; });
        entry != old.end())
      old.erase(entry);
    // The old key has to be worked out before r->file changes below. Removing the empty list ends
    // the life of what `old` refers to, so `old` must not be used after this line.
    if (old.empty()) fByFile.erase(FileKey(r->file));
    r->file = file;
    fByFile[FileKey(file)].push_back(r);
  }

  // Tells the object model and the process manager first, while the record still links the number
  // to its database, so that look-ups they make by number still work. Only then is the link cut
  // and the records purged.
  void HandleDocumentClosed(IDocument* document) override {
    if (!document) return;
    if (InterfacePtr<IPreflightObjectModel> objectModel(QueryObjectModel()); objectModel)
      objectModel->HandleDocumentClosed(document);
    if (InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager()); processes)
      processes->HandleDocumentClosed(document);
    if (IDataBase* db = ::GetDataBase(document)) {
      if (const auto found = fByDataBase.find(db); found != fByDataBase.end()) {
        found->second->db = nullptr;
        // The entry must go with the database. A later database could be given the same address,
        // and GetDocumentID would then hand it the closed document's number.
        fByDataBase.erase(found);
      }
    }
    PurgeDocumentRecords();
  }

  // The process manager deals with the change first, so that the purge after it counts the
  // processes as they stand afterwards.
  void HandleDocumentListChange(IBookContent* book) override {
    if (InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager()); processes)
      processes->HandleBookContentChange(book);
    PurgeDocumentRecords();
  }

  // Passes the settings change on to the process manager and keeps nothing of it here.
  void ForwardDocumentEvent(IPreflightSettingsChangeInfo* change) override {
    if (InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager()); processes)
      processes->BroadcastSettingsChange(change);
  }

 private:
  static IDataBase* SessionDataBase() {
    ISession* session = GetExecutionContextSession();
    return session ? session->GetWorkspaceDataBase() : nullptr;
  }

  // This stops the choice of options, not the bookkeeping: documents are still numbered, renamed
  // and purged when live preflight is unavailable.
  static bool IsLivePreflightUnavailable() {
    return WLocaleSetting::GetLocale().IsProductFS(kNoLivePreflightFeatureSet);
  }

  void HoldBack(IDocument* document) {
    if (InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager()); processes)
      processes->SetNextRunTime(kNewDocumentHoldBackSeconds, document);
  }

  // Keeps the records that some process still refers to, and every record of an open document: an
  // open document without a process (preflight off) must keep its number, or the next look-up would
  // give it a new one.
  void PurgeDocumentRecords() {
    std::set<uint32> used;
    if (InterfacePtr<IPreflightProcessManager> processes(QueryProcessManager()); processes) {
      for (int32 i = 0; i < processes->GetProcessCount(); ++i) {
        InterfacePtr<IPreflightProcess> p(processes->QueryNthProcess(i));
        if (p) used.insert(p->GetDocumentID());
      }
    }
    // Take record 1 with an open document, record 2 closed but named by a process, and record 3
    // closed with no process. Records 1 and 2 stay and 3 goes.
    const auto keep = [&used](const std::unique_ptr<DocumentRecord>& r) {
      return r->db || used.contains(r->id);
    };
    // When nothing is to be dropped, the vector and the maps are left as they are and need no
    // rebuilding.
    if (std::all_of(fRecords.begin(), fRecords.end(), keep)) return;
    std::vector<std::unique_ptr<DocumentRecord>> kept;
    for (auto& r : fRecords)
      if (keep(r)) kept.push_back(std::move(r));
    // This assignment destroys the dropped records. The maps may still point at them, so they must
    // be emptied and refilled before anything looks a record up.
    fRecords = std::move(kept);
    fByID.clear();
    fByFile.clear();
    fByDataBase.clear();
    for (const auto& r : fRecords) {
      fByID[r->id] = r.get();
      fByFile[FileKey(r->file)].push_back(r.get());
      // Closed records return to fByID and fByFile but not to this map, which has entries for open
      // documents alone.
      if (r->db) fByDataBase[r->db] = r.get();
    }
  }

  // Works out the options a document starts with and sets them through SetDocumentOptions. The
  // book's options come first when the activity state asks for them; otherwise the session's
  // options apply, with the embedded profile taking part if the policy says so. Each missing piece
  // ends the method with the document's options untouched.
  void StartPreflightForDocument(IDocument* document, OpenKind kind) {
    if (IsLivePreflightUnavailable()) return;
    if (PreflightActivityState(fActivityState) == PreflightActivityState::kSuspended) return;
    InterfacePtr<IPreflightUtils> hub = Hub();
    IDataBase* db = ::GetDataBase(document);
    if (!hub || !db) return;
    InterfacePtr<IPreflightOptions> session(hub->QueryPreflightOptions(nullptr));
    if (!session) return;
    // A document opened on a book's behalf takes its options from the current book's.
    InterfacePtr<IPreflightBookOptions> bookOptions;
    if (kind == OpenKind::kOpened &&
        PreflightActivityState(fActivityState) == PreflightActivityState::kOpeningForBook) {
      InterfacePtr<IBookContent> book;
      bookOptions = CurrentBookOptions(&book);
      // Without a current book the method stops here and does not fall back on the session's
      // options. A book that has no options yet does fall through to them, because bookOptions is
      // then nil further down.
      if (!book) return;
    }

    // The document's embedded profile is the first one in its own profile list, and stays nil when
    // that list is empty.
    InterfacePtr<IPreflightProfile> embedded;
    if (InterfacePtr<IPreflightProfileManager> profiles(QueryProfileManager(document));
        profiles && profiles->GetProfileCount() > 0)
      embedded.reset(profiles->QueryNthProfile(0));
    // This comes before the choice between book and session, so an opened document's embedded
    // profile gets its missing rule keys whichever one supplies the options.
    if (kind == OpenKind::kOpened && embedded) {
      UIDList own(::GetDataBase(embedded));
      own.Append(::GetUID(embedded));
      UpdateProfilesRuleData(own);
    }

    if (bookOptions) {
      InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
      InterfacePtr<IPreflightOptions> forBook(books ? books->CreateDocumentOptionsForBook(bookOptions, db)
                                                    : nullptr);
      if (forBook) (void)hub->SetDocumentOptions(db, forBook);
      // The book's case ends here even when no options could be made for the document, so the
      // session's options are not mixed in.
      return;
    }

    if (session->IsPreflightOff()) return;
    QRString name = session->GetProfileName();
    bool16 embeddedFlag = kFalse;
    // Suppose the session names profile A and the document embeds B. Under the embedded policy an
    // opened document gets B and a created one keeps A, both with the flag set. Under another
    // policy, or with nothing embedded, the name is A and the flag stays clear.
    if (PreflightProfilePolicy(session->GetOptionInt()) == PreflightProfilePolicy::kEmbeddedProfile &&
        embedded) {
      if (kind == OpenKind::kOpened) name = embedded->GetName();
      embeddedFlag = kTrue;
    }
    if (name.IsEmpty()) return;

    InterfacePtr<IPreflightOptions> current(hub->QueryPreflightOptions(db));
    // The changes go into a copy of the document's options, so the values not set below carry over
    // and the document sees the new ones together through SetDocumentOptions.
    InterfacePtr<IPreflightOptions> copy(hub->CreateOptionsCopy(current));
    if (!copy) return;
    copy->SetPreflightOff(kFalse);
    copy->SetProfileName(name);
    copy->SetTransientFlag(embeddedFlag);
    copy->SetScope(session->GetScope());
    copy->SetOptionPB(session->GetOptionPB());
    copy->SetOptionNp(session->GetOptionNp());
    (void)hub->SetDocumentOptions(db, copy);
  }

  // The options of the session's current book (nil when it has no preflight data yet); `book` is the
  // current book, nil when no book is open.
  static InterfacePtr<IPreflightBookOptions> CurrentBookOptions(InterfacePtr<IBookContent>* book) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IBookList> list(session, IBookList::kDefaultIID);
    // The book is handed out apart from the options, so that a caller can tell a missing book from
    // a book without options.
    book->reset(list ? list->QueryCurrentBook() : nullptr);
    InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
    if (!*book || !books) return InterfacePtr<IPreflightBookOptions>();
    return InterfacePtr<IPreflightBookOptions>(books->QueryBookOptionsForObject(book->get()));
  }

  // Brings the rule data of the profiles up to date through their update command, not undoable on
  // its own; the command names the profile list of their database.
  void UpdateProfilesRuleData(const UIDList& profiles) {
    // An empty list would leave the command nothing to work on, so none is made.
    if (profiles.IsEmpty()) return;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kUpdatePreflightProfileAllRulesDataCmdBoss));
    if (!cmd) return;
    cmd->SetItemList(profiles);
    cmd->SetUndoability(ICommand::Undoability::kAutoUndo);
    // Session profiles and a document's embedded profile both come through here, so the list to
    // name is found from the database the UIDs belong to.
    InterfacePtr<IPreflightProfileManager> list(QueryProfileManagerForDataBase(profiles.GetDataBase()));
    if (InterfacePtr<IUIDData> named(cmd, kCommandItemListIID); named && list) named->Set(list);
    (void)CmdUtils::ProcessCommand(cmd);
  }

  // This vector is the sole owner of the records. The maps below hold plain pointers, so removing
  // a record here means taking it out of them too.
  std::vector<std::unique_ptr<DocumentRecord>> fRecords;  // in the order of creation
  std::map<uint32, DocumentRecord*> fByID;
  // Closed records that are still kept stay listed here, which is how a reopened file finds its
  // old number.
  std::map<std::string, std::vector<DocumentRecord*>> fByFile;
  std::map<IDataBase*, DocumentRecord*> fByDataBase;  // open documents only
  // Counting starts at 1 because GetDocumentID returns 0 for a missing database. The counter is
  // not turned back when records are purged.
  uint32 fNextDocumentID = 1;
  uint32 fActivityState = uint32(PreflightActivityState::kNormal);
};

const preflight::FactoryRecord<PreflightManager> gPreflightManagerRecord{kPreflightManagerImpl};

}  // namespace

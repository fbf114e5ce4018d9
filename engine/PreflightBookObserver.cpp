// One book's observer, on its preflight data boss: keeps the book's records and options in step with
// documents added to and removed from the book, its documents' results completing or going stale,
// profiles renamed or removed, and the host events that can change documents on disk.
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightSettingsChangeInfo.h"
#include "engine/PreflightBookIDs.h"
#include "engine/PreflightEventWatcher.h"
#include "engine/PreflightGlobalObserver.h"
#include "host/BookIDs.h"
#include "host/CObserver.h"
#include "host/IBookContent.h"
#include "host/IBookContentMgr.h"
#include "host/ICommand.h"
#include "host/ISubject.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"

namespace {

using Kind = PreflightSettingsChangeKind;
using State = PreflightBookContentState;

// Asked for at each use and not kept; callers have to expect null.
InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

InterfacePtr<IPreflightBookUtils> BookUtils() {
  return InterfacePtr<IPreflightBookUtils>(UtilsBoss::QueryUtils<IPreflightBookUtils>());
}

// Shares a boss with the data it serves and reaches them by interface at each call, so it keeps no
// state of its own. Messages lead to changes in the records or options, mostly through
// IPreflightBookUtils, which finds the data again by way of the book.
class PreflightBookObserver final : public CObserver {
 public:
  explicit PreflightBookObserver(IQRBoss* boss) : CObserver(boss, kObserverIID) {}

  // Attaching and detaching walk the same list, so the two stay symmetric as long as that list
  // gives the same answer both times. The data need their database before this call, or the book's
  // own subject is left out.
  void AutoAttach() override {
    ForEachAttachment([this](ISubject* subject, PMIID protocol) { AttachTo(subject, protocol); });
  }
  void AutoDetach() override {
    ForEachAttachment([this](ISubject* subject, PMIID protocol) { DetachFrom(subject, protocol); });
  }

  // What changedBy points at depends on the protocol: a command for the book, a process for
  // results, a change description for settings. The casts below rely on that pairing, so the
  // protocol has to be tested first.
  void Update(ChangeID change, ISubject* subject, PMIID protocol, void* changedBy) override {
    InterfacePtr<IPreflightBookData> data(this, kPreflightBookDataIID);
    if (!data) return;
    if (protocol == kBookProtocol) {
      BookChanged(data, change, subject, static_cast<const ICommand*>(changedBy));
    } else if (protocol == kPreflightProcessProtocol) {
      if (change == kPreflightResultsChangedMessage && changedBy)
        ResultsChanged(data, static_cast<IPreflightProcess*>(changedBy));
    } else if (protocol == kPreflightSettingsProtocol) {
      // Doing, undoing and redoing a settings change all go through one handler, which looks only
      // at the kind of change and the values it carries.
      if ((change == kPreflightSettingsChangedMessage || change == kPreflightSettingsUndoneMessage ||
           change == kPreflightSettingsRedoneMessage) &&
          changedBy)
        SettingsChanged(data, static_cast<const IPreflightSettingsChangeInfo*>(changedBy));
    } else if (protocol == kPreflightEventWatcherProtocol) {
      if (change != kPreflightEventWatchedMessage) return;
      // The sweep covers the open books and not just this one. With two books open each observer
      // runs it over both; a record reset by the first sweep has process ID 0 by then and is
      // skipped by the second.
      if (InterfacePtr<IPreflightBookUtils> books = BookUtils(); books)
        books->ResetChangedContentsOfOpenBooks();
    }
  }

 private:
  // The one list of subjects and protocols this observer listens to. A new source belongs here, so
  // that AutoAttach and AutoDetach both pick it up.
  template <class F>
  void ForEachAttachment(F&& attach) {
    InterfacePtr<IPreflightBookData> data(this, kPreflightBookDataIID);
    // Data without a database have no book, and the book's subject is then skipped while the
    // others are still visited. PreflightBookRef relies on this when the book itself is going: it
    // clears the database before it detaches.
    if (IBookContent* book = data ? data->GetBook() : nullptr) {
      InterfacePtr<ISubject> bookSubject(book, kSubjectIID);
      if (bookSubject) attach(bookSubject.get(), kBookProtocol);
    }
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<ISubject> workspace(hub->QueryWorkspaceSubject(nullptr));
    if (workspace) attach(workspace.get(), kPreflightSettingsProtocol);
    InterfacePtr<ISubject> session(hub->QuerySessionSubject());
    if (session) {
      attach(session.get(), kPreflightProcessProtocol);
      attach(session.get(), kPreflightEventWatcherProtocol);
    }
  }

  // Brings the records in line with the documents as they are now: open documents may have their
  // live processes adopted, and closed ones whose process no longer fits the options are reset.
  static void Refresh(IPreflightBookData* data) {
    IBookContent* book = data->GetBook();
    InterfacePtr<IPreflightBookUtils> books = BookUtils();
    if (book && books) books->UpdateBookContentStates(book);
  }

  // Cuts the record's tie to its process and lets the process go if nobody else needs it. The
  // record itself stays. Nothing happens once the data are detached, because the record is looked
  // up through the book's database.
  static void Release(IPreflightBookData* data, UID content) {
    IBookContent* book = data->GetBook();
    InterfacePtr<IPreflightBookUtils> books = BookUtils();
    if (book && books) books->ResetBookContent(UIDRef(::GetDataBase(book), content));
  }

  void BookChanged(IPreflightBookData* data, ChangeID change, ISubject* subject, const ICommand* cmd) {
    if (change == kBookEntriesChangedMessage) {
      const UIDList* items = cmd ? cmd->GetItemList() : nullptr;
      for (int32 i = 0; items && i < items->Length(); ++i) {
        const UID content = items->At(i);
        InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
        if (!record) record.reset(data->CreateProcessData(content));
        if (record) record->SetState(uint32(State::kNeverPreflighted));
        Refresh(data);
      }
      return;
    }
    if (change == kBookEntriesRemovedMessage) {
      InterfacePtr<IBookContentMgr> contents(subject, kBookContentMgrIID);
      if (!contents) return;
      UIDList held;
      // The entries that went are found by comparing the held records with what the book still
      // contains. The UIDs are copied out first, since the loop below erases records from the map
      // they come from.
      data->GetContentUIDs(&held);
      for (UID content : held.UIDs()) {
        // An index of zero or more means that the entry is still in the book.
        if (contents->GetEntryIndex(content) >= 0) continue;
        if (InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content)); !record) continue;
        // This must come before the record is dropped: the process ID is read from the record, and
        // without it the process could no longer be found and removed.
        Release(data, content);
        data->SetProcessData(content, nullptr);
      }
      return;
    }
    if (change == kBookEntryChangedMessage) {
      InterfacePtr<IUIDData> target(cmd, kCommandItemListIID);
      if (!target) return;
      // Releasing first sets the record's process ID to 0. If the document is open, the refresh
      // then sees its live process as a new one and takes its results and state afresh, instead of
      // stopping early because the ID is unchanged.
      Release(data, target->GetUID());
      Refresh(data);
    }
  }

  // A document's results became or stopped being complete: its record follows the process, and the
  // book's listeners learn that one of its documents changed.
  void ResultsChanged(IPreflightBookData* data, IPreflightProcess* process) {
    UID content;
    data->FindContentByProcessID(&content, process->GetProcessID());
    // Processes of other documents arrive here too, as the session's subject serves them all; one
    // that no record of this book names ends here.
    if (!content.IsValid()) return;
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
    if (!record) return;
    const uint32 before = record->GetState();
    if (PreflightProcessState(process->GetState()) == PreflightProcessState::kResultsComplete) {
      // Results go in before the state, because setting a new state is what tells listeners to
      // read them.
      InterfacePtr<IPreflightAggregatedResults> results(process->CreateAggregatedResults());
      record->SetResults(results);
      record->SetState(uint32(State::kComplete));
    } else if (PreflightBookContentState(record->GetState()) == State::kComplete) {
      // An edit made the document's results stale: it is being checked again.
      record->SetState(uint32(State::kInProgress));
    }
    // A new state has been announced already; new results of the same state are announced here, so
    // that each change of a document's results is told once.
    if (record->GetState() != before) return;
    // Reached when the state stayed the same. A record going from in progress to complete has
    // returned above, while one that was complete and is given newer complete results is announced
    // here.
    InterfacePtr<ISubject> own(this, kSubjectIID);
    if (own) own->Change(kPreflightBookDataChangedMessage, kPreflightBookDataProtocol, nullptr);
  }

  // Keeps the profile name in the book's options valid. Removal comes in two steps: the name is
  // replaced before the profile goes, and the records are brought up to date once it is gone.
  void SettingsChanged(IPreflightBookData* data, const IPreflightSettingsChangeInfo* change) {
    InterfacePtr<IPreflightBookOptions> options(data->QueryBookOptions());
    if (!options) return;
    switch (Kind(change->GetKind())) {
      case Kind::kProfileRemovingBefore: {
        // A change that carries an object is passed over, as is the removal of a profile the book
        // does not use.
        if (change->GetObject() || !(options->GetProfileName() == change->GetOldValue())) return;
        InterfacePtr<IPreflightUtils> hub = Hub();
        InterfacePtr<IPreflightProfile> working(hub ? hub->QueryWorkingProfile() : nullptr);
        // The working profile takes over unless it is the one being removed. If the book uses
        // "Print" and the working profile is "Web", the book moves to "Web"; if both are "Print",
        // it falls back to the default profile.
        if (working && !(working->GetName() == change->GetOldValue()))
          options->SetProfileName(working->GetName());
        else
          options->SetProfileName(preflight::DefaultProfileNameKey());
        return;
      }
      case Kind::kProfileRemovedDone:
        // The options were given another name in the step before, so processes that ran with the
        // removed profile no longer match and are reset by this refresh.
        if (!change->GetObject()) Refresh(data);
        return;
      case Kind::kProfileRenamed:
        if (options->GetProfileName() == change->GetOldValue())
          options->SetProfileName(change->GetNewValue());
        return;
      default:
        return;
    }
  }
};

const preflight::FactoryRecord<PreflightBookObserver> gPreflightBookObserverRecord{
    kPreflightBookObserverImpl};

}  // namespace

// The rules that tie book options to the live processes of a book's documents: matching options,
// making a book document's options, adopting live processes into books, resetting records whose
// documents changed, and running a whole book.
#include <cmath>
#include <vector>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookController.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IBookContentMgr.h"
#include "host/IBookList.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ITargetFileUtils.h"
#include "host/InterfacePtr.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"

namespace {

// The budget of one controller call while a whole book runs: the progress bar moves between calls.
constexpr double kRunSliceSeconds = 0.5;
// The progress bar's range while a book runs.
constexpr int32 kProgressScale = 100;

// Null when the utilities are not available, which callers check before use.
InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

// Null if either the hub or its manager is missing, so callers need only one test.
InterfacePtr<IPreflightProcessManager> ProcessManager() {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return InterfacePtr<IPreflightProcessManager>(hub ? hub->QueryProcessManager() : nullptr);
}

InterfacePtr<ITargetFileUtils> TargetFileUtils() {
  return InterfacePtr<ITargetFileUtils>(UtilsBoss::QueryUtils<ITargetFileUtils>());
}

InterfacePtr<IBookList> BookList() {
  ISession* session = GetExecutionContextSession();
  return InterfacePtr<IBookList>(session, kBookListIID);
}

// The process must not be null. Anything short of complete results counts as not complete.
bool IsComplete(const IPreflightProcess* process) {
  return PreflightProcessState(process->GetState()) == PreflightProcessState::kResultsComplete;
}

// Holds no state: it works on the records of each book's data, which name their processes by ID,
// with 0 for none. Several books may name the same process, so a process is removed only when it
// is paused and no open book's record names it any more.
class PreflightBookUtils final : public CQRUnknown<IPreflightBookUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  // The reference to the data sits on the root object of the book's database. This only looks: a
  // book that was never preflighted may have no data, and the answer is then null.
  // RunBookPreflight is the method here that creates them.
  IPreflightBookData* QueryBookDataForDataBase(IDataBase* bookDB) override {
    if (!bookDB) return nullptr;
    InterfacePtr<IPreflightBookRef> ref(
        static_cast<IPreflightBookRef*>(bookDB->Instantiate(bookDB->GetRootUID(), kPreflightBookRefIID)));
    return ref ? ref->QueryBookData() : nullptr;
  }

  IPreflightBookData* QueryBookDataForObject(IQRUnknown* book) override {
    InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
    return ref ? ref->QueryBookData() : nullptr;
  }

  // The options live with the preflight data, so a book without such data has no options either,
  // and callers must be ready for null.
  IPreflightBookOptions* QueryBookOptionsForDataBase(IDataBase* bookDB) override {
    InterfacePtr<IPreflightBookData> data(QueryBookDataForDataBase(bookDB));
    return data ? data->QueryBookOptions() : nullptr;
  }

  IPreflightBookOptions* QueryBookOptionsForObject(IQRUnknown* book) override {
    InterfacePtr<IPreflightBookData> data(QueryBookDataForObject(book));
    return data ? data->QueryBookOptions() : nullptr;
  }

  // Answers whether a process run with the document's options can stand for the book's check of
  // that document. One difference is enough for a no, and missing options never match.
  // CreateDocumentOptionsForBook has to produce options that pass here, so a rule changed in one
  // needs the same change in the other.
  bool16 DocumentOptionsMatchBook(const IPreflightBookOptions* book, const IPreflightOptions* document,
                                  IDataBase* documentDB) override {
    if (!book || !document) return kFalse;
    // A book checks whole documents, so results for a part of the pages cannot be used.
    if (PreflightPageScope(document->GetTransientID()) != PreflightPageScope::kAllPages) return kFalse;
    if (document->GetScope() != book->GetModeA()) return kFalse;
    // Both sides are reduced to true or false before they are compared, so two different nonzero
    // values still count as equal.
    if ((document->GetOptionPB() != kFalse) != (book->GetFlagB() != kFalse)) return kFalse;
    if ((document->GetOptionNp() != kFalse) != (book->GetFlagC() != kFalse)) return kFalse;
    const bool embedded = document->GetTransientFlag() != kFalse;
    if (PreflightBookProfileMode(book->GetModeB()) == PreflightBookProfileMode::kDocumentProfile) {
      // In this mode the embedded profile is the one wanted, whatever it is called, so names are
      // not compared.
      if (embedded) return kTrue;
      if (documentDB) {
        InterfacePtr<IPreflightUtils> hub = Hub();
        InterfacePtr<IPreflightProfileManager> own(hub ? hub->QueryProfileManager(documentDB) : nullptr);
        // The book asks for the document's own profile, which this one has but does not use.
        if (own && own->GetProfileCount() > 0) return kFalse;
      }
      InterfacePtr<IPreflightUtils> hub = Hub();
      InterfacePtr<IPreflightOptions> session(hub ? hub->QueryPreflightOptions(nullptr) : nullptr);
      // A document with no profile of its own is checked with the session's, so that is the name
      // to compare with. When no document database was given, the test for an own profile above
      // was skipped and this comparison alone decides.
      return session && document->GetProfileName() == session->GetProfileName() ? kTrue : kFalse;
    }
    // With a book profile the names must agree and the document's profile must not be embedded: an
    // embedded "Print" does not match a book set to "Print", as the two may differ in content.
    return !embedded && document->GetProfileName() == book->GetProfileName() ? kTrue : kFalse;
  }

  // Starts from a copy of the options in force for the document and overwrites what the book
  // decides; the rest carries over. The document's own options are not touched, and the caller
  // owns the result.
  IPreflightOptions* CreateDocumentOptionsForBook(const IPreflightBookOptions* book,
                                                  IDataBase* documentDB) override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!book || !hub) return nullptr;
    InterfacePtr<IPreflightOptions> current(hub->QueryOptions(documentDB));
    InterfacePtr<IPreflightOptions> copy(hub->CreateOptionsCopy(current));
    if (!copy) return nullptr;
    // A document whose own preflight is switched off is still checked as part of the book.
    copy->SetPreflightOff(kFalse);
    InterfacePtr<IPreflightProfile> first;
    if (PreflightBookProfileMode(book->GetModeB()) == PreflightBookProfileMode::kDocumentProfile)
      first.reset(hub->QueryFirstProfile(documentDB));
    // Three cases: the book's profile by name; in document mode, the document's first profile,
    // marked as embedded; and, if the document has none, the session's profile, not embedded.
    if (PreflightBookProfileMode(book->GetModeB()) == PreflightBookProfileMode::kBookProfile) {
      copy->SetProfileName(book->GetProfileName());
      copy->SetTransientFlag(kFalse);
    } else if (first) {
      copy->SetProfileName(first->GetName());
      copy->SetTransientFlag(kTrue);
    } else {
      InterfacePtr<IPreflightOptions> session(hub->QueryPreflightOptions(nullptr));
      // Without session options the name copied from the current options stays.
      if (session) copy->SetProfileName(session->GetProfileName());
      copy->SetTransientFlag(kFalse);
    }
    copy->SetScope(book->GetModeA());
    copy->SetOptionPB(book->GetFlagB());
    copy->SetOptionNp(book->GetFlagC());
    // Together with the three settings above, this covers what DocumentOptionsMatchBook compares
    // besides the profile.
    copy->SetTransientID(uint32(PreflightPageScope::kAllPages));
    return copy.forget();
  }

  // Offers the process to each open book, since a document may belong to several. A document
  // without a process is offered too: Adopt then resets the record that a book holds for it.
  void AttachDocumentProcessToBooks(IDataBase* documentDB) override {
    InterfacePtr<IBookList> books = BookList();
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!books || !hub || books->GetBookCount() == 0) return;
    InterfacePtr<IPreflightProcess> process(hub->QueryDocumentProcess(documentDB));
    bool adopted = false;
    for (int32 i = 0; i < books->GetBookCount(); ++i) {
      InterfacePtr<IBookContent> book(books->QueryNthBook(i));
      if (book && Adopt(book, documentDB, process)) adopted = true;
    }
    // Set once after the loop from the combined answer, so a book that refuses cannot undo the yes
    // of an earlier one, and the option is cleared when no book took the process.
    if (process) process->SetOptionA(adopted ? kTrue : kFalse);
  }

  // Goes through the entries in two ways. An open document has its live process offered to this
  // book; for a closed one, the process its record still names is checked against the present
  // options.
  void UpdateBookContentStates(IBookContent* book) override {
    InterfacePtr<IBookContentMgr> contents(book, kBookContentMgrIID);
    InterfacePtr<IPreflightBookData> data(QueryBookDataForObject(book));
    InterfacePtr<IPreflightBookOptions> options(data ? data->QueryBookOptions() : nullptr);
    InterfacePtr<ITargetFileUtils> files = TargetFileUtils();
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    IDataBase* bookDB = ::GetDataBase(book);
    if (!contents || !options || !files || !hub || !processes || !bookDB) return;
    for (int32 i = 0; i < contents->GetEntryCount(); ++i) {
      const UID content = contents->GetEntryUID(i);
      InterfacePtr<IDocument> document(files->QueryOpenDocument(bookDB, content, nullptr, nullptr, 0));
      if (document) {
        IDataBase* documentDB = ::GetDataBase(document);
        InterfacePtr<IPreflightProcess> process(hub->QueryDocumentProcess(documentDB));
        // Only ever switched on here: this pass asks a single book, and its refusal says nothing
        // about the other books that may use the process.
        if (Adopt(book, documentDB, process) && process) process->SetOptionA(kTrue);
        continue;
      }
      InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
      // A record without a process has nothing that could disagree with the options.
      if (!record || record->GetProcessID() == 0) continue;
      InterfacePtr<IPreflightProcess> process(record->QueryProcess());
      // The record names a process that no longer exists. There is nothing to release, so the ID
      // is cleared directly and the record marked out of date.
      if (!process) {
        record->SetProcessID(0);
        record->SetState(uint32(PreflightBookContentState::kOutOfDate));
        continue;
      }
      InterfacePtr<IPreflightOptions> processOptions(process->QueryOptions());
      // The document is closed, so there is no database to pass, and whether it holds profiles of
      // its own is not considered.
      if (!DocumentOptionsMatchBook(options, processOptions, nullptr))
        ResetBookContent(UIDRef(bookDB, content));
    }
  }

  // Matches by file, so a document that has none yet, such as a new unsaved one, belongs to no
  // entry and the answer is the invalid UID.
  void FindBookContentForDocument(UID* out, IBookContent* book, IDataBase* documentDB) override {
    if (!out) return;
    *out = kInvalidUID;
    InterfacePtr<IBookContentMgr> contents(book, kBookContentMgrIID);
    if (!contents || !documentDB) return;
    QLFile file = documentDB->GetSysFile();
    // The database may not name a file although the document does, so the document is asked before
    // giving up.
    if (file.IsEmpty()) {
      InterfacePtr<IDocument> document(
          static_cast<IDocument*>(documentDB->Instantiate(documentDB->GetRootUID(), kDocumentIID)));
      if (document) file = document->GetFile();
    }
    if (file.IsEmpty()) return;
    *out = contents->FindEntryByFile(file);
  }

  void ResetChangedContentsOfOpenBooks() override {
    InterfacePtr<IBookList> books = BookList();
    if (!books) return;
    for (int32 i = 0; i < books->GetBookCount(); ++i) {
      InterfacePtr<IBookContent> book(books->QueryNthBook(i));
      if (book) ResetChangedBookContents(book);
    }
  }

  // Resets the records whose document is missing or was modified on disk. Records without a
  // process are skipped, which makes a repeated call cheap: the first one has set their IDs to 0.
  void ResetChangedBookContents(IBookContent* book) override {
    InterfacePtr<IPreflightBookData> data(QueryBookDataForObject(book));
    InterfacePtr<ITargetFileUtils> files = TargetFileUtils();
    IDataBase* bookDB = ::GetDataBase(book);
    if (!data || !files || !bookDB) return;
    UIDList contents;
    data->GetContentUIDs(&contents);
    for (UID content : contents.UIDs()) {
      InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
      if (!record || record->GetProcessID() == 0) continue;
      const int32 status = files->GetEntryStatus(bookDB, content);
      if (status == IBookContentEntry::kEntryMissing || status == IBookContentEntry::kEntryModified)
        ResetBookContent(UIDRef(bookDB, content));
    }
  }

  // Separates a record from its process and marks it out of date. The data are found through the
  // database in the reference, so this is harmless for a book without data or an entry without a
  // record.
  void ResetBookContent(const UIDRef& content) override {
    InterfacePtr<IPreflightBookData> data(QueryBookDataForDataBase(content.GetDataBase()));
    InterfacePtr<IPreflightBookContentData> record(data ? data->GetProcessData(content.GetUID()) : nullptr);
    if (!record) return;
    const uint32 processID = record->GetProcessID();
    // The ID is cleared before ReleaseProcess is called, because that looks for records still
    // naming the process and would otherwise find this one and keep it. If books A and B both name
    // process 7, resetting A's record leaves it in place, and resetting B's then removes it if it
    // is paused.
    record->SetProcessID(0);
    // A document that was never checked has no results that could be out of date, so it keeps its
    // state.
    if (PreflightBookContentState(record->GetState()) != PreflightBookContentState::kNeverPreflighted)
      record->SetState(uint32(PreflightBookContentState::kOutOfDate));
    ReleaseProcess(processID);
  }

  void FindBooksUsingProcess(uint32 processID, std::vector<InterfacePtr<IBookContent>>* out) override {
    if (!out) return;
    out->clear();
    InterfacePtr<IBookList> books = BookList();
    // Zero stands for no process; without this test it would match the records that have none.
    if (!books || processID == 0) return;
    for (int32 i = 0; i < books->GetBookCount(); ++i) {
      InterfacePtr<IBookContent> book(books->QueryNthBook(i));
      InterfacePtr<IPreflightBookData> data(QueryBookDataForObject(book));
      if (!data) continue;
      UID content;
      data->FindContentByProcessID(&content, processID);
      // One match is enough, so a book appears at most once, and the references in the list keep
      // the books alive for the caller.
      if (content.IsValid()) out->push_back(book);
    }
  }

  // The answer is an error flag: kTrue when the book has no options to set, kFalse on success.
  bool16 SetReferencedBookOptions(IDataBase* bookDB, const IPreflightBookOptions* options) override {
    InterfacePtr<IPreflightBookData> data(QueryBookDataForDataBase(bookDB));
    InterfacePtr<IPreflightBookOptions> own(data ? data->QueryBookOptions() : nullptr);
    if (!own) return kTrue;
    own->CopyFrom(options);
    // New options can make present processes unfit and others usable, so the records are checked
    // again at once.
    if (IBookContent* book = data->GetBook()) UpdateBookContentStates(book);
    return kFalse;
  }

  // Runs to the end before it returns, in slices so that the progress bar can move and a cancel
  // can be noticed. The caller owns the returned data; null means that none could be found or
  // made.
  IPreflightBookData* RunBookPreflight(IBookContent* book, const UIDList& contents,
                                       const IPreflightBookOptions* options,
                                       BaseProgressBar* progress) override {
    InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
    if (!ref) return nullptr;
    InterfacePtr<IPreflightBookData> data(ref->QueryBookData());
    if (!data) data.reset(ref->CreateBookData());
    if (!data) return nullptr;
    (void)SetReferencedBookOptions(::GetDataBase(book), options);
    InterfacePtr<IPreflightBookController> controller(data, kPreflightBookControllerIID);
    // Without a controller nothing is run, but the data, with the new options already applied, are
    // still returned.
    if (!controller) return data.forget();
    controller->Start(contents);
    bool cancelAsked = false;
    for (;;) {
      // Cancelling is asked for once, and the loop then goes on until DoWork reports the end,
      // which gives the controller the time to wind down.
      if (progress && !cancelAsked && progress->WasCancelled(kTrue)) {
        controller->Cancel();
        cancelAsked = true;
      }
      double fraction = 0.0;
      QRString key;
      (void)controller->GetStatus(&fraction, &key);
      if (progress) {
        key.Translate();
        progress->SetTaskText(key);
        // The fraction is cut and not rounded: 0.678 gives 67, so the bar does not reach 100
        // before the work does.
        progress->SetPosition(int32(std::trunc(fraction * kProgressScale)));
      }
      // Each call has a budget of half a second, which also bounds how often a cancel is looked
      // for. True means that no work is left.
      if (controller->DoWork(kRunSliceSeconds)) break;
    }
    controller->Stop();
    return data.forget();
  }

 private:
  // Offers the document's live process to one book. Answers whether the book took it.
  bool Adopt(IBookContent* book, IDataBase* documentDB, IPreflightProcess* process) {
    // Gives up without a change if the book has no preflight data or does not contain the
    // document.
    InterfacePtr<IPreflightBookData> data(QueryBookDataForObject(book));
    InterfacePtr<IPreflightBookOptions> options(data ? data->QueryBookOptions() : nullptr);
    if (!options) return false;
    UID content;
    FindBookContentForDocument(&content, book, documentDB);
    if (!content.IsValid()) return false;
    InterfacePtr<IPreflightOptions> processOptions(process ? process->QueryOptions() : nullptr);
    // A missing or unfit process also means that whatever the record named before no longer
    // describes the document, so the record is reset and not just left alone.
    if (!process || !DocumentOptionsMatchBook(options, processOptions, documentDB)) {
      ResetBookContent(UIDRef(::GetDataBase(book), content));
      return false;
    }
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
    // Made only now that the process is accepted, so a refusal never creates a record.
    if (!record) record.reset(data->CreateProcessData(content));
    if (!record) return false;
    const uint32 previous = record->GetProcessID();
    // Already adopted, so results and state stay as they are; later changes reach the record
    // through the observer's handling of results.
    if (previous == process->GetProcessID()) return true;
    // The new ID replaces the old one before the old process is released below, so this record no
    // longer counts as a user of it.
    record->SetProcessID(process->GetProcessID());
    // The record holds what the new process found; a process still at work has found nothing yet.
    InterfacePtr<IPreflightAggregatedResults> results(IsComplete(process) ? process->CreateAggregatedResults()
                                                                          : nullptr);
    // Null results are passed on purpose while the process is at work, so that the findings of the
    // former process do not show under the new one. The state follows last, as it is what
    // listeners react to.
    record->SetResults(results);
    record->SetState(uint32(IsComplete(process) ? PreflightBookContentState::kComplete
                                                : PreflightBookContentState::kInProgress));
    // The process the record named before feeds no record of this book now.
    ReleaseProcess(previous);
    return true;
  }

  // Removes a book process nobody needs: one that is paused (its document closed) and that no open
  // book's record names. A document's live process is never paused, so it is never removed here.
  void ReleaseProcess(uint32 processID) {
    // A record that had no process passes 0 here, and there is nothing to release.
    if (processID == 0) return;
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    InterfacePtr<IPreflightProcess> process(processes ? processes->QueryProcess(processID) : nullptr);
    if (!process || !process->IsPaused()) return;
    std::vector<InterfacePtr<IBookContent>> users;
    FindBooksUsingProcess(processID, &users);
    // Callers have already taken the ID out of their own record, so a book found here is another
    // real user and the process must stay.
    if (!users.empty()) return;
    process->Reset();
    // The manager removes by position, so the index is looked up right at the removal and not
    // earlier, when the list could still have changed.
    processes->RemoveProcess(processes->FindProcessIndex(process));
  }
};

const preflight::FactoryRecord<PreflightBookUtils> gPreflightBookUtilsRecord{kPreflightBookUtilsImpl};

}  // namespace

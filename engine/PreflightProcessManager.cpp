// The session's preflight processes and their idle-time scheduling: hold-backs per document and for
// all documents, one slice per runnable process and call, and the interval the idle task answers.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/IPreflightBookController.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "engine/PreflightBookIDs.h"
#include "host/IBookContent.h"
#include "host/IBookList.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IIdleTask.h"
#include "host/ISubject.h"
#include "host/IdleTimer.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/CountdownTimer.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// What the idle task is told when nothing asks for sooner, while a process waits, and while one has
// work ready.
constexpr uint32 kDefaultIntervalMs = 500;
constexpr uint32 kWaitingIntervalMs = 250;
// The shortest interval the phase loop of ProcessPendingWork sets itself; since it lies below the
// waiting interval, one process with work ready outweighs any number that wait.
constexpr uint32 kWorkReadyIntervalMs = 1;

constexpr uint32 kFirstProcessID = 1;
constexpr uint32 kFirstJobNumber = 10000;

// Whole milliseconds from `now` to `until`, truncated; 0 when it has passed. Times are sums of
// seconds on a counter, so a whole number of milliseconds can come out a hair short; the tolerance
// keeps it whole.
uint32 MillisecondsLeft(double now, double until) {
  constexpr double kToleranceMs = 1e-6;
  // Written as a negated comparison so that a NaN also ends here with 0 rather than reaching the
  // conversion below.
  if (!(until > now)) return 0;
  // With 0.25 s left, the subtraction may yield 249.9999999999 ms; adding the tolerance lifts it
  // past 250, so the truncation gives 250 and not 249.
  const double ms = (until - now) * 1000.0 + kToleranceMs;
  if (!(ms > 0.0)) return 0;
  // Converting a double beyond the range of uint32 is undefined in C++, so long waits are capped
  // at the largest value.
  if (ms >= 4294967295.0) return 0xFFFFFFFFu;
  return uint32(ms);
}

InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

// Null when the hub is not available, so callers test the result before use.
InterfacePtr<IPreflightManager> PreflightManager() {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? InterfacePtr<IPreflightManager>(hub->QueryPreflightManager()) : nullptr;
}

// Which open books record a process, and whether one of the session's books is closing a document
// it opened for a book run.
struct BookUse {
  bool anyBook = false;
  // True only if exactly one book records the process and it is the book passed in; a null book
  // leaves it false.
  bool onlyThisBook = false;
  // Concerns any book in the session's list, not just those that record the process, and is looked
  // up only when anyBook is true.
  bool someBookClosing = false;
};

// A book counts as closing when its controller's GetStatus returns false and the key it fills in
// is the closing status; books without preflight data or a controller are passed over.
bool IsSomeBookClosing(IPreflightBookUtils* books) {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IBookList> list(session, kBookListIID);
  for (int32 i = 0; list && i < list->GetBookCount(); ++i) {
    InterfacePtr<IBookContent> book(list->QueryNthBook(i));
    InterfacePtr<IPreflightBookData> data(books->QueryBookDataForObject(book));
    InterfacePtr<IPreflightBookController> run(data, kPreflightBookControllerIID);
    if (!run) continue;
    QRString key;
    double progress = 0.0;
    if (!run->GetStatus(&progress, &key) && key.GetUTF8String() == kPreflightStatusClosing) return true;
  }
  return false;
}

BookUse FindBooksUsingProcess(uint32 processID, const IBookContent* book) {
  BookUse use;
  InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
  if (!books) return use;
  std::vector<InterfacePtr<IBookContent>> users;
  books->FindBooksUsingProcess(processID, &users);
  use.anyBook = !users.empty();
  // Bosses are compared, not interface pointers, because two interfaces of one object can have
  // different addresses.
  use.onlyThisBook = users.size() == 1 && book && GetBossOf(users.front().get()) == GetBossOf(book);
  use.someBookClosing = use.anyBook && IsSomeBookClosing(books);
  return use;
}

// Holds one reference to each process in its list. Calls on a process, and the change messages,
// can lead back into this class and alter that list, so loops that make such calls work by index
// and take a reference of their own first.
class PreflightProcessManager : public CQRUnknown<IPreflightProcessManager> {
 public:
  explicit PreflightProcessManager(IQRBoss* boss) : CQRUnknown(boss) {
    // The entry for all processes exists from the start, so that "all" is never held back by nothing.
    fNextRunTimes[nullptr] = PreflightClock::NowSeconds();
  }

  // Only gives back the references; resetting the processes and announcing their removal is the
  // work of Shutdown.
  ~PreflightProcessManager() {
    for (IPreflightProcess* p : fProcesses) p->Release();
  }

  void Startup() override {
    InterfacePtr<IIdleTask> task(this, kPreflightIdleTaskIID);
    if (task) task->InstallTask(0);
  }

  // The idle task goes first, so that it does not ask for slices while the processes are being
  // taken down.
  void Shutdown() override {
    InterfacePtr<IIdleTask> task(this, kPreflightIdleTaskIID);
    if (task) task->UninstallTask();
    while (!fProcesses.empty()) {
      fProcesses.front()->Reset();
      RemoveProcess(0);
    }
  }

  // Ends, pauses or keeps the processes of a closing document. Those without option B stay in the
  // list; those with it stay only while some book records them, and are then paused.
  void HandleDocumentClosed(IQRUnknown* document) override {
    if (!document) return;
    InterfacePtr<IPreflightManager> manager = PreflightManager();
    const uint32 documentID = manager ? manager->GetDocumentIDOf(document) : 0;
    // Done before the ID check, so a document without an ID loses its hold-back too. The key is an
    // address, and a later document allocated at the same place would otherwise inherit the old
    // delay.
    fNextRunTimes.erase(KeyOf(document));
    IDataBase* db = ::GetDataBase(document);
    // Closing discards what was not saved, so a surviving run over unsaved edits starts over.
    const bool revalidate = db && db->IsModified();
    if (documentID == 0) return;
    // Runs from the back so that removing an entry does not shift those still to be visited. The
    // bounds are tested again in each pass because a reset or removal may have shortened the list
    // by more than one.
    for (int32 i = int32(fProcesses.size()) - 1; i >= 0; --i) {
      if (i >= int32(fProcesses.size())) continue;
      InterfacePtr<IPreflightProcess> p = InterfacePtr<IPreflightProcess>::Share(fProcesses[size_t(i)]);
      if (p->GetDocumentID() != documentID) continue;
      if (!p->GetOptionB()) {
        if (revalidate) p->InvalidateAll();
        continue;
      }
      const BookUse use = FindBooksUsingProcess(p->GetProcessID(), nullptr);
      if (!use.anyBook) {
        p->Reset();
        // The index is looked up again since Reset may have changed the list; if the process is
        // already gone, the lookup gives -1, which RemoveProcess ignores.
        RemoveProcess(FindProcessIndex(p));
        continue;
      }
      // While a book is closing a document it opened for its own run, the results are kept even if
      // the document was modified.
      if (revalidate && !use.someBookClosing) p->InvalidateAll();
      p->SetPaused(kTrue);
    }
  }

  // Drops an option B process when this book is the only one that records it and the manager finds
  // no database for its document. Without a manager that second test is skipped and the process is
  // dropped.
  void HandleBookContentChange(IBookContent* book) override {
    if (!book) return;
    InterfacePtr<IPreflightManager> manager = PreflightManager();
    for (int32 i = int32(fProcesses.size()) - 1; i >= 0; --i) {
      if (i >= int32(fProcesses.size())) continue;
      InterfacePtr<IPreflightProcess> p = InterfacePtr<IPreflightProcess>::Share(fProcesses[size_t(i)]);
      if (!p->GetOptionB()) continue;
      if (!FindBooksUsingProcess(p->GetProcessID(), book).onlyThisBook) continue;
      if (manager && manager->GetDataBase(p->GetDocumentID(), kFalse)) continue;
      p->Reset();
      RemoveProcess(FindProcessIndex(p));
    }
  }

  int32 GetProcessCount() const override { return int32(fProcesses.size()); }

  int32 GetActiveProcessCount() override {
    int32 count = 0;
    for (IPreflightProcess* p : fProcesses) {
      const auto state = PreflightProcessState(p->GetState());
      if (state != PreflightProcessState::kNothingToDo && state != PreflightProcessState::kResultsComplete)
        ++count;
    }
    return count;
  }

  // The caller receives a reference of its own and must release it; an index out of range gives
  // null. QueryProcess relies on this, as an unknown ID reaches here as -1.
  IPreflightProcess* QueryNthProcess(int32 index) const override {
    if (index < 0 || index >= int32(fProcesses.size())) return nullptr;
    IPreflightProcess* p = fProcesses[size_t(index)];
    p->AddRef();
    return p;
  }

  IPreflightProcess* QueryProcess(uint32 processID) const override {
    return QueryNthProcess(FindProcessIndexByID(processID));
  }

  int32 FindProcessIndexByTarget(ClassID targetClass, uint32 documentID) const override {
    for (size_t i = 0; i < fProcesses.size(); ++i)
      if (fProcesses[i]->GetTargetClass() == targetClass && fProcesses[i]->GetDocumentID() == documentID)
        return int32(i);
    return -1;
  }

  int32 FindProcessIndexByID(uint32 processID) const override {
    for (size_t i = 0; i < fProcesses.size(); ++i)
      if (fProcesses[i]->GetProcessID() == processID) return int32(i);
    return -1;
  }

  int32 FindProcessIndex(const IPreflightProcess* process) const override {
    if (!process) return -1;
    for (size_t i = 0; i < fProcesses.size(); ++i)
      if (fProcesses[i] == process) return int32(i);
    return -1;
  }

  // Matches are appended to what the vector already holds, and it is not cleared first. With a
  // null vector the search stops at the first match. The indexes hold good only until the list
  // next changes.
  bool16 HasProcessForDocument(IQRUnknown* document, std::vector<int32>* indexes) override {
    InterfacePtr<IPreflightManager> manager = PreflightManager();
    if (!manager || !document) return kFalse;
    const uint32 documentID = manager->GetDocumentIDOf(document);
    if (documentID == 0) return kFalse;
    bool16 found = kFalse;
    for (size_t i = 0; i < fProcesses.size(); ++i) {
      if (fProcesses[i]->GetDocumentID() != documentID) continue;
      found = kTrue;
      if (!indexes) break;
      indexes->push_back(int32(i));
    }
    return found;
  }

  void RemoveProcess(int32 index) override {
    if (index < 0 || index >= int32(fProcesses.size())) return;
    IPreflightProcess* p = fProcesses[size_t(index)];
    // The entry leaves the list before the reference is released, which may destroy the process,
    // and before the announcement, so observers already see the shorter list.
    fProcesses.erase(fProcesses.begin() + index);
    p->Release();
    AnnounceChange();
  }

  IPreflightProcess* CreateProcess() override {
    InterfacePtr<IPreflightProcess> p(CreateObject2<IPreflightProcess>(kPreflightProcessBoss));
    if (!p) return nullptr;
    // The list takes a second reference here; the first one goes to the caller on return. The ID
    // is set before the announcement, so that observers can find the new process by it.
    fProcesses.push_back(InterfacePtr<IPreflightProcess>::Share(p).forget());
    p->SetProcessID(NewProcessID());
    AnnounceChange();
    return p.forget();
  }

  // Gives each active process that is not held back one slice, then works out when to be called
  // again. Forcing, which a missing timer implies, ignores both kinds of hold-back.
  void ProcessPendingWork(IdleTimer* timer, bool force, uint32* nextInterval) override {
    if (!timer) force = true;
    InterfacePtr<IPreflightManager> manager = PreflightManager();
    if (!manager) return;
    const double now = PreflightClock::NowSeconds();
    if (!force) {
      // The entry always exists: the constructor makes it, and HandleDocumentClosed turns away a
      // null document before it erases anything.
      const double allUntil = fNextRunTimes[nullptr];
      if (now < allUntil) {
        if (nextInterval) *nextInterval = MillisecondsLeft(now, allUntil);
        return;
      }
    }

    uint32 interval = kDefaultIntervalMs;
    // Processes skipped for a document hold-back: their phase must not call the task back sooner
    // than the hold-back ends.
    std::vector<const IPreflightProcess*> heldBack;
    // The list is read afresh at each step: a slice may invalidate, add or remove processes.
    for (size_t i = 0; i < fProcesses.size(); ++i) {
      // Once the time is used up, the remaining processes get no slice in this call, but their
      // phases still count towards the interval below.
      if (timer && timer->RemainingTime() == 0) break;
      InterfacePtr<IPreflightProcess> p = InterfacePtr<IPreflightProcess>::Share(fProcesses[i]);
      if (!p->IsActive()) continue;
      if (!force) {
        InterfacePtr<IDocument> document(manager->QueryDocument(p->GetDocumentID(), kFalse));
        const auto held = fNextRunTimes.find(KeyOf(document));
        // A process whose document is not found has a null key, which would match the entry for
        // all processes; testing the document prevents that.
        if (document && held != fNextRunTimes.end() && held->second > now) {
          // These pointers are only compared later, not dereferenced, so they need no reference.
          heldBack.push_back(p.get());
          // The hold-back that ends first decides: with 300 ms and 120 ms left, the default 500
          // becomes 300 and then 120.
          if (interval > 1) interval = std::min(interval, MillisecondsLeft(now, held->second));
          continue;
        }
      }
      p->Process(timer, force ? kTrue : kFalse);
    }

    if (!nextInterval) return;
    // Phases can only shorten the interval. One waiting process brings 500 down to 250, while a
    // hold-back with 120 ms left stays at 120. At 0 the loop does not run, since a working process
    // would raise it to 1.
    for (size_t i = 0; i < fProcesses.size() && interval != 0; ++i) {
      const IPreflightProcess* p = fProcesses[i];
      if (std::find(heldBack.begin(), heldBack.end(), p) != heldBack.end()) continue;
      const auto phase = PreflightProgressPhase(p->GetProgressPhase());
      if (phase == PreflightProgressPhase::kWaiting && interval > kWaitingIntervalMs)
        interval = kWaitingIntervalMs;
      if (phase == PreflightProgressPhase::kWorking) interval = kWorkReadyIntervalMs;
    }
    *nextInterval = interval;
  }

  // Extends a hold-back but does not shorten it: a delay of 2 s set at 10.0 lasts until 12.0, and
  // one of 0.5 s set at 11.0 would end at 11.5, so 12.0 stands. A null key delays all processes.
  void SetNextRunTime(double delaySeconds, IQRUnknown* key) override {
    const double until = PreflightClock::NowSeconds() + delaySeconds;
    const auto [entry, made] = fNextRunTimes.try_emplace(KeyOf(key), until);
    if (!made && until > entry->second) entry->second = until;
  }

  // The size is read again in each pass, so a process appended meanwhile is reached as well.
  void BroadcastInvalidateObject(const PreflightObjectID& object) override {
    for (size_t i = 0; i < fProcesses.size(); ++i) {
      InterfacePtr<IPreflightProcess> p = InterfacePtr<IPreflightProcess>::Share(fProcesses[i]);
      p->InvalidateObject(object);
    }
  }

  void BroadcastSettingsChange(IPreflightSettingsChangeInfo* change) override {
    for (size_t i = 0; i < fProcesses.size(); ++i) {
      InterfacePtr<IPreflightProcess> p = InterfacePtr<IPreflightProcess>::Share(fProcesses[i]);
      p->HandleChange(change);
    }
  }

  // IDs count up and are not given back when a process is removed, so an old ID does not come to
  // mean a newer process.
  uint32 NewProcessID() override { return fNextProcessID++; }
  uint32 NewJobNumber() override { return fNextJobNumber++; }

 private:
  // A document's hold-back is kept under its boss, whichever of its interfaces the caller has; nil
  // stands for all processes.
  static const void* KeyOf(const IQRUnknown* document) { return document ? GetBossOf(document) : nullptr; }

  // The message carries no data on what changed, so observers have to read the list again; callers
  // therefore finish their change to it first.
  void AnnounceChange() {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<ISubject> subject(hub->QuerySessionSubject());
    if (subject) subject->Change(kPreflightProcessResetMessage, kPreflightProcessProtocol, nullptr);
  }

  std::vector<IPreflightProcess*> fProcesses;  // one reference each, in creation order
  uint32 fNextProcessID = kFirstProcessID;
  uint32 fNextJobNumber = kFirstJobNumber;
  // End times in seconds on PreflightClock, keyed by boss address without holding a reference.
  // Entries that have run out do no harm, as they are compared with the current time.
  std::map<const void*, double> fNextRunTimes;
};

const preflight::FactoryRecord<PreflightProcessManager> gPreflightProcessManagerRecord{
    kPreflightProcessManagerImpl};

}  // namespace

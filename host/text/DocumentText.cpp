// The text of a document as a whole, on the document boss: its story list and whether composition
// is pending (568), composing it (595); and the idle task that composes what edits left to compose.
#include <atomic>

#include "document/DocumentData.h"
#include "host/DocumentIDs.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IIdleTask.h"
#include "host/IIdleTaskMgr.h"
#include "host/IStoryList.h"
#include "host/ITextComposer.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "text/PendingStories.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// ScheduleComposition finds the idle task on the session by this ID, so it must match the add-in
// entry in AddDocumentTextDefinitions.
constexpr IID kCompositionTaskIID{70288};

// Points into the document's own data and is not a copy, so it should not be kept across calls
// that may edit the document. Null means there is no database or no document data at its root; the
// callers use that to skip such a database.
const std::vector<UID>* StoriesOf(IDataBase* db) {
  auto* d = db ? PeekData<hostdoc::DocData>(db, db->GetRootUID(), hostdoc::kDocDataIID) : nullptr;
  return d ? &d->Read().stories : nullptr;
}

// The stories of the document that may need composing: those its pending-story tracker keeps, or
// every story where there is no tracker.
std::vector<UID> CandidatesOf(IDataBase* db, PendingStories* tracker) {
  if (tracker) return tracker->Candidates();
  const std::vector<UID>* stories = StoriesOf(db);
  return stories ? *stories : std::vector<UID>();
}

bool AnyPending(IDataBase* db) {
  if (!StoriesOf(db)) return false;
  PendingStories* tracker = PendingStories::Of(db);
  // Runs over a copy of the candidates, so what Checked does to the tracker cannot upset the loop.
  // The first pending story settles the answer, and the ones after it are neither looked at nor
  // reported to the tracker in this call.
  for (UID s : CandidatesOf(db, tracker)) {
    InterfacePtr<IStoryComposition> c(QueryComposition(db, s));
    const bool pending = c && c->IsPending();
    if (tracker) tracker->Checked(s, pending);
    if (pending) return true;
  }
  return false;
}

class StoryListImpl final : public hostkernel::CompactUnknown<IStoryList> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetStoryCount() const override {
    const std::vector<UID>* s = StoriesOf(::GetDataBase(this));
    return s ? int32(s->size()) : 0;
  }
  UID GetNthStoryUID(int32 i) const override {
    const std::vector<UID>* s = StoriesOf(::GetDataBase(this));
    // The index is tested for being negative before the cast to size_t, which would turn -1 into a
    // huge number.
    return s && i >= 0 && size_t(i) < s->size() ? (*s)[size_t(i)] : kInvalidUID;
  }
  UIDRef GetNthStoryRef(int32 i) const override {
    const UID u = GetNthStoryUID(i);
    return u.IsValid() ? UIDRef(::GetDataBase(this), u) : UIDRef();
  }
  // Not a pure query: a yes also installs the idle composition task.
  bool16 IsCompositionPending() const override {
    if (!AnyPending(::GetDataBase(this))) return kFalse;
    // Whoever waits for composition can count on it coming.
    ScheduleComposition();
    return kTrue;
  }
  uint64 GetSpellingStamp() const override {
    PendingStories* tracker = PendingStories::Of(::GetDataBase(this));
    // Without the tracker nothing tells of changes: a new number each time, never the same answer.
    return tracker ? tracker->SpellingStamp() : NewUntrackedStamp();
  }

 private:
  // One counter serves all documents, and it is atomic so that two threads cannot get the same
  // number. The first answer is 2^63 + 1.
  static uint64 NewUntrackedStamp() {
    static std::atomic<uint64> last{uint64(1) << 63};
    return ++last;
  }
};

class TextComposerImpl final : public hostkernel::CompactUnknown<ITextComposer> {
 public:
  using CompactUnknown::CompactUnknown;
  // Composes at once, without a time limit, and goes through every story instead of the tracker's
  // candidates. The result counts the stories that were pending and got an Update.
  int32 ComposeDocument() override {
    IDataBase* db = ::GetDataBase(this);
    const std::vector<UID>* stories = StoriesOf(db);
    if (!stories) return 0;
    int32 composed = 0;
    // A copy, so that the loop does not depend on the document's own vector while Update runs.
    const std::vector<UID> list = *stories;
    for (UID s : list) {
      InterfacePtr<IStoryComposition> c(QueryComposition(db, s));
      if (c && c->IsPending()) {
        c->Update();
        ++composed;
      }
    }
    return composed;
  }
};

// Composes, in idle time, the stories of open documents that edits left to compose, one story at a
// time while the allowance lasts.
class CompositionTaskImpl final : public hostkernel::CompactUnknown<IIdleTask> {
 public:
  using CompactUnknown::CompactUnknown;
  // Returns 0 while pending stories remain for want of time; otherwise it takes itself off the
  // idle list and returns kEndOfTime. Without a timer there is no limit, and each pending story
  // found is updated in this one run.
  uint32 RunTask(uint32, IdleTimer* timer) override {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IQRUnknown> app(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> docs(app.get(), kDocumentListIID);
    if (!docs) return kEndOfTime;
    bool left = false;
    for (int32 d = 0; d < docs->GetDocCount(); ++d) {
      InterfacePtr<IDocument> doc(docs->QueryNthDoc(d));
      IDataBase* db = doc ? doc->GetDocDataBase() : nullptr;
      if (!StoriesOf(db)) continue;
      PendingStories* tracker = PendingStories::Of(db);
      for (UID s : CandidatesOf(db, tracker)) {
        InterfacePtr<IStoryComposition> c(QueryComposition(db, s));
        if (!c || !c->IsPending()) {
          if (tracker) tracker->Checked(s, false);
          continue;
        }
        // Tested only once a story is known to be pending, and the loop goes on instead of
        // breaking off. If time runs out after the second of five pending stories, the other three
        // set left and wait for the next run, while stories that need nothing are still reported
        // to the tracker.
        if (timer && timer->RemainingTime() == 0) {
          left = true;
          continue;
        }
        c->Update();
        // Asks again instead of assuming that Update settled the story, so the tracker hears its
        // actual state.
        if (tracker) tracker->Checked(s, c->IsPending());
      }
    }
    if (left) return 0;
    // InstallTask adds the task only when it is not installed, so it has to come off the list here
    // for a later ScheduleComposition to add it again.
    UninstallTask();
    return kEndOfTime;
  }
  void InstallTask(uint32 delay) override {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IIdleTaskMgr> mgr(session, kIdleTaskMgrIID);
    // Edits may schedule composition many times over; while the task is installed, further calls
    // add nothing and their delay is ignored.
    if (mgr && !mgr->IsInstalled(this)) mgr->AddTask(this, delay);
  }
  void UninstallTask() override {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IIdleTaskMgr> mgr(session, kIdleTaskMgrIID);
    if (mgr && mgr->IsInstalled(this)) mgr->RemoveTask(this);
  }
  const char* TaskName() override { return "TextCompositionIdleTask"; }
};

}  // namespace

// Safe to call repeatedly, as InstallTask ignores a task already installed. If the session does
// not carry the task, nothing is scheduled.
void ScheduleComposition() {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IIdleTask> task(session, kCompositionTaskIID);
  if (task) task->InstallTask(0);
}

void AddDocumentTextDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(MakeHostImplementation<StoryListImpl>(kStoryListImpl, "kStoryListImpl"));
  set.implementations.push_back(MakeHostImplementation<TextComposerImpl>(kTextComposerImpl, "kTextComposerImpl"));
  set.implementations.push_back(MakeHostImplementation<CompositionTaskImpl>(kCompositionTaskImpl, "kTextCompositionTaskImpl"));
  // The idle task sits on the session and not on a document, which is why RunTask walks the whole
  // document list.
  set.addIns.push_back({kSessionBoss, {{kCompositionTaskIID, kCompositionTaskImpl}}});
}

}  // namespace hosttext

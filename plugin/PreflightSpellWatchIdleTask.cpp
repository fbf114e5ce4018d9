// The spell watch: once a second it looks whether dynamic spelling is on and whether each open
// document has misspelled words, and re-queues a document's spelling object in every process when
// either answer changed since its last look. A look that re-queues the spelling anyway (the first
// one, a switch of dynamic spelling, a forced re-check) leaves the walk over the stories to whoever
// asks for its answer: a batch run whose profile has no spelling rule then loads no dictionary.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/IPreflightProcessManager.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IIdleTask.h"
#include "host/IIdleTaskMgr.h"
#include "host/ISpellingPrefs.h"
#include "host/ISpellingStrand.h"
#include "host/ISpellingUtils.h"
#include "host/IStoryList.h"
#include "host/ITextModel.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "plugin/IPreflightSpellState.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "plugin/PreflightSpellWatch.h"

namespace {

constexpr uint32 kSpellWatchIntervalMs = 1000;

bool IsMisspelledState(int32 state) {
  return state >= ISpellingStrand::kMisspelled && state <= ISpellingStrand::kUnknownCase;
}

bool IsDynamicSpellingOn() {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> workspace(session ? session->QueryWorkspace() : nullptr);
  InterfacePtr<ISpellingPrefs> prefs(workspace, kSpellingPrefsIID);
  return prefs && prefs->IsSpellingEnabled() && prefs->IsDynamicSpellingEnabled();
}

}  // namespace

namespace preflight::spellwatch {

bool StrandHasMisspelling(const ISpellingStrand* strand, int32 total,
                          const std::function<bool(int32)>& excused, bool* sawMisspelled) {
  if (!strand) return false;
  for (int32 position = 0; position <= total;) {
    int32 start = position, length = 0;
    const int32 state = strand->GetRunState(position, &start, &length);
    if (IsMisspelledState(state) && sawMisspelled) *sawMisspelled = true;
    if (IsMisspelledState(state) && !(excused && excused(start))) return true;
    if (state == ISpellingStrand::kEnd || length <= 0) return false;
    // A run that does not reach past the position (a strand answering a backward extent) would hold
    // the scan in place for ever.
    const int64 next = int64(start) + int64(length);
    position = next > int64(position) ? int32(std::min<int64>(next, int64(total) + 1)) : position + 1;
  }
  return false;
}

bool StoryHasMisspelling(const ITextModel* model, const ISpellingUtils* excuses, bool* sawMisspelled) {
  if (!model) return false;
  InterfacePtr<ISpellingStrand> strand(
      static_cast<ISpellingStrand*>(model->QueryStrand(kSpellingStrand, kSpellingStrandIID)));
  return StrandHasMisspelling(
      strand, model->TotalLength(),
      [&](int32 at) { return excuses && excuses->TestTextPosition(model, at, 0, 1) != 0; }, sawMisspelled);
}

// Whether some story of the document has a misspelling.
bool DocumentHasMisspelling(const IDocument* document, bool* sawMisspelled, UID* witness,
                            std::vector<UID>* excusedStories) {
  if (witness) *witness = kInvalidUID;
  InterfacePtr<IStoryList> stories(document, kStoryListIID);
  if (!stories) return false;
  InterfacePtr<ISpellingUtils> excuses(UtilsBoss::QueryUtils<ISpellingUtils>());
  const int32 count = stories->GetStoryCount();
  for (int32 i = 0; i < count; ++i) {
    InterfacePtr<ITextModel> model(
        static_cast<ITextModel*>(stories->GetNthStoryRef(i).Instantiate(kTextModelIID)));
    bool saw = false;
    const bool found = StoryHasMisspelling(model, excuses, &saw);
    if (saw && sawMisspelled) *sawMisspelled = true;
    if (!found) {
      if (saw && excusedStories) excusedStories->push_back(stories->GetNthStoryUID(i));
      continue;
    }
    if (witness) *witness = stories->GetNthStoryUID(i);
    return true;
  }
  return false;
}

}  // namespace preflight::spellwatch

namespace {

class PreflightSpellWatchIdleTask : public CQRUnknown<IIdleTask> {
 public:
  using CQRUnknown::CQRUnknown;

  uint32 RunTask(uint32 /*flags*/, IdleTimer* /*timer*/) override {
    ISession* session = GetExecutionContextSession();
    if (!session) return kSpellWatchIntervalMs;
    const bool spellingOn = IsDynamicSpellingOn();
    InterfacePtr<IQRUnknown> application(session->QueryApplication());
    InterfacePtr<IDocumentList> documents(application, kDocumentListIID);
    // What is kept is of the documents still open.
    std::unordered_map<const IDataBase*, Look> looks;
    for (int32 i = 0; documents && i < documents->GetDocCount(); ++i) {
      InterfacePtr<IDocument> document(documents->QueryNthDoc(i));
      InterfacePtr<IPreflightSpellState> state(document, kPreflightSpellStateIID);
      if (!state) continue;
      const bool walk = IsDynamicSpellingOn();
      const bool changed =
          !state->IsInitialized() || bool(state->GetSpellingOn()) != spellingOn || state->GetForceRecheck();
      if (!changed && state->IsHasSpellingErrorsDeferred()) {
        // Nobody asked since the look that re-queued the spelling: no result holds the old answer,
        // so none has to follow the new one, and whoever asks next walks the stories then.
        continue;
      }
      if (changed) {
        // A change whatever the stories hold: the walk waits until someone asks for its answer.
        state->SetInitialized(kTrue);
        state->SetSpellingOn(spellingOn ? kTrue : kFalse);
        if (walk)
          state->DeferHasSpellingErrors();
        else
          state->SetHasSpellingErrors(kFalse);
        state->SetForceRecheck(kFalse);
        InvalidateSpelling(document);
        continue;
      }
      const bool hasErrors = walk && HasMisspelling(document, &looks);
      if (bool(state->GetHasSpellingErrors()) == hasErrors) continue;
      state->SetHasSpellingErrors(hasErrors ? kTrue : kFalse);
      InvalidateSpelling(document);
    }
    fLooks = std::move(looks);
    return kSpellWatchIntervalMs;
  }

  void InstallTask(uint32 delayMs) override {
    if (fInstalled) return;
    InterfacePtr<IIdleTaskMgr> taskMgr = IdleTaskMgr();
    if (!taskMgr) return;
    fInstalled = true;
    taskMgr->AddTask(this, delayMs);
  }

  void UninstallTask() override {
    if (!fInstalled) return;
    InterfacePtr<IIdleTaskMgr> taskMgr = IdleTaskMgr();
    if (!taskMgr) return;
    taskMgr->RemoveTask(this);
    fInstalled = false;
  }

  const char* TaskName() override { return "PreflightSpellWatchIdleTask"; }

 private:
  static InterfacePtr<IIdleTaskMgr> IdleTaskMgr() {
    return InterfacePtr<IIdleTaskMgr>(GetExecutionContextSession(), kIdleTaskMgrIID);
  }

  // What the last look at a document found: the story that had a misspelling; or, for a walk over
  // every story that found none, the spelling stamp it was made at and the stories whose misspelled
  // runs were all excused.
  struct Look {
    UID witness;
    uint64 stamp = 0;
    bool walked = false;
    std::vector<UID> excused;
  };

  // Whether the document has a misspelling, without a walk over every story where the last look tells
  // the answer: the story that had a misspelling is asked first (one story with a misspelling is the
  // answer, whichever it is). After a walk that found none, while the spelling stamp has not moved,
  // only the stories whose misspellings were excused are asked again: what excuses a word (the text
  // shown in a frame, not overset, hidden or in a note) follows the layout and the composition, which
  // the stamp does not, and a story without a misspelled run keeps none while the stamp stays. The
  // walk over every story would otherwise come once a second whatever changed. What this look found
  // goes into `looks`.
  bool HasMisspelling(const IDocument* document, std::unordered_map<const IDataBase*, Look>* looks) const {
    InterfacePtr<IStoryList> stories(document, kStoryListIID);
    IDataBase* db = ::GetDataBase(document);
    const uint64 stamp = stories ? stories->GetSpellingStamp() : 0;
    Look& now = (*looks)[db];
    InterfacePtr<ISpellingUtils> excuses(UtilsBoss::QueryUtils<ISpellingUtils>());
    if (const auto last = fLooks.find(db); stories && db && last != fLooks.end()) {
      if (last->second.witness.IsValid()) {
        InterfacePtr<ITextModel> model(
            static_cast<ITextModel*>(db->Instantiate(last->second.witness, kTextModelIID)));
        if (model && preflight::spellwatch::StoryHasMisspelling(model, excuses)) {
          now.witness = last->second.witness;
          return true;
        }
      }
      if (last->second.walked && last->second.stamp == stamp && AskExcused(db, last->second, excuses, &now))
        return now.witness.IsValid();
    }
    now = Look();
    const bool found =
        preflight::spellwatch::DocumentHasMisspelling(document, nullptr, &now.witness, &now.excused);
    now.walked = stories && !found;
    now.stamp = stamp;
    if (found) now.excused.clear();
    return found;
  }

  // The stories of the last walk whose misspellings were excused, asked again; false when one of
  // them is gone, which only a walk can answer for.
  static bool AskExcused(IDataBase* db, const Look& last, const ISpellingUtils* excuses, Look* now) {
    *now = Look();
    for (UID story : last.excused) {
      InterfacePtr<ITextModel> model(static_cast<ITextModel*>(db->Instantiate(story, kTextModelIID)));
      if (!model) return false;
      bool saw = false;
      if (preflight::spellwatch::StoryHasMisspelling(model, excuses, &saw)) {
        *now = Look();
        now->witness = story;
        return true;
      }
      if (saw) now->excused.push_back(story);
    }
    now->walked = true;
    now->stamp = last.stamp;
    return true;
  }

  static void InvalidateSpelling(IDocument* document) {
    InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightProcessManager> processes(hub ? hub->QueryProcessManager() : nullptr);
    if (!utils || !processes) return;
    PreflightObjectID spelling;
    utils->MakeSpellingObjectID(spelling, document);
    if (!spelling.IsNil()) processes->BroadcastInvalidateObject(spelling);
  }

  bool fInstalled = false;
  // By document database: what the last look found.
  std::unordered_map<const IDataBase*, Look> fLooks;
};

const preflight::FactoryRecord<PreflightSpellWatchIdleTask> gPreflightSpellWatchIdleTaskRecord{
    kPreflightSpellWatchIdleTaskImpl};

}  // namespace

// The spell watch: once a second it looks whether dynamic spelling is on and whether each open
// document has misspelled words, and re-queues a document's spelling object in every process when
// either answer changed since its last look.
#include <algorithm>

#include "engine/IPreflightProcessManager.h"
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
                          const std::function<bool(int32)>& excused) {
  if (!strand) return false;
  for (int32 position = 0; position <= total;) {
    int32 start = position, length = 0;
    const int32 state = strand->GetRunState(position, &start, &length);
    if (IsMisspelledState(state) && !(excused && excused(start))) return true;
    if (state == ISpellingStrand::kEnd || length <= 0) return false;
    // A run that does not reach past the position (a strand answering a backward extent) would hold
    // the scan in place for ever.
    const int64 next = int64(start) + int64(length);
    position = next > int64(position) ? int32(std::min<int64>(next, int64(total) + 1)) : position + 1;
  }
  return false;
}

bool StoryHasMisspelling(const ITextModel* model, const ISpellingUtils* excuses) {
  if (!model) return false;
  InterfacePtr<ISpellingStrand> strand(
      static_cast<ISpellingStrand*>(model->QueryStrand(kSpellingStrand, kSpellingStrandIID)));
  return StrandHasMisspelling(strand, model->TotalLength(), [&](int32 at) {
    return excuses && excuses->TestTextPosition(model, at, 0, 1) != 0;
  });
}

// Whether some story of the document has a misspelling.
bool DocumentHasMisspelling(const IDocument* document) {
  InterfacePtr<IStoryList> stories(document, kStoryListIID);
  if (!stories) return false;
  InterfacePtr<ISpellingUtils> excuses(UtilsBoss::QueryUtils<ISpellingUtils>());
  const int32 count = stories->GetStoryCount();
  for (int32 i = 0; i < count; ++i) {
    InterfacePtr<ITextModel> model(
        static_cast<ITextModel*>(stories->GetNthStoryRef(i).Instantiate(kTextModelIID)));
    if (StoryHasMisspelling(model, excuses)) return true;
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
    for (int32 i = 0; documents && i < documents->GetDocCount(); ++i) {
      InterfacePtr<IDocument> document(documents->QueryNthDoc(i));
      InterfacePtr<IPreflightSpellState> state(document, kPreflightSpellStateIID);
      if (!state) continue;
      const bool hasErrors = IsDynamicSpellingOn() && preflight::spellwatch::DocumentHasMisspelling(document);
      const bool changed = !state->IsInitialized() || bool(state->GetSpellingOn()) != spellingOn ||
                           bool(state->GetHasSpellingErrors()) != hasErrors || state->GetForceRecheck();
      if (!changed) continue;
      state->SetInitialized(kTrue);
      state->SetSpellingOn(spellingOn ? kTrue : kFalse);
      state->SetHasSpellingErrors(hasErrors ? kTrue : kFalse);
      state->SetForceRecheck(kFalse);
      InvalidateSpelling(document);
    }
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
};

const preflight::FactoryRecord<PreflightSpellWatchIdleTask> gPreflightSpellWatchIdleTaskRecord{
    kPreflightSpellWatchIdleTaskImpl};

}  // namespace

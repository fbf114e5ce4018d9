// The record of one book document: its check's state, announced on the book data's subject when it
// changes, the process that holds its results, and the results taken when that process completed.
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "engine/PreflightBookIDs.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Holds per-document state for the book run. Only SetState notifies observers; results, queue flag
// and process ID change silently, so set those first if observers should see them with the new
// state.
class PreflightBookContentData final : public CQRUnknown<IPreflightBookContentData> {
 public:
  using CQRUnknown::CQRUnknown;

  // Stored without AddRef, so the record does not keep its owner alive. GetContentBoss does add a
  // reference, which its caller must release.
  void SetContentBoss(IPreflightBookData* owner) override { fOwner = owner; }
  IPreflightBookData* GetContentBoss() const override {
    if (fOwner) fOwner->AddRef();
    return fOwner;
  }

  void SetState(uint32 state) override {
    // Setting the same state again announces nothing. Otherwise the field is updated before the
    // notice, so an observer reading it back gets the new state.
    if (state == fState) return;
    fState = state;
    InterfacePtr<ISubject> subject(fOwner, kSubjectIID);
    if (subject) subject->Change(kPreflightBookDataChangedMessage, kPreflightBookDataProtocol, nullptr);
  }
  uint32 GetState() const override { return fState; }

  void SetResults(IPreflightAggregatedResults* results) override {
    fResults = InterfacePtr<IPreflightAggregatedResults>::Share(results);
  }
  IPreflightAggregatedResults* GetResults() const override {
    // The temporary's reference is handed over by forget, so the caller owns it and the record
    // keeps its own.
    return InterfacePtr<IPreflightAggregatedResults>::Share(fResults.get()).forget();
  }

  // Any nonzero value is stored as kTrue. The controller sets the flag when a run starts and
  // clears it when the document's turn comes or the run stops.
  void SetFlag(bool16 queued) override { fQueued = queued ? kTrue : kFalse; }
  bool16 GetFlag() const override { return fQueued; }

  void SetProcessID(uint32 processID) override { fProcessID = processID; }
  uint32 GetProcessID() const override { return fProcessID; }

  // Looks the process up by ID on each call instead of holding a pointer, so the record does not
  // extend the process's life. ID 0 means none was assigned.
  IPreflightProcess* QueryProcess() const override {
    if (fProcessID == 0) return nullptr;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightProcessManager> processes(hub ? hub->QueryProcessManager() : nullptr);
    return processes ? processes->QueryProcess(fProcessID) : nullptr;
  }

 private:
  IPreflightBookData* fOwner = nullptr;
  uint32 fState = uint32(PreflightBookContentState::kNeverPreflighted);
  InterfacePtr<IPreflightAggregatedResults> fResults;
  bool16 fQueued = kFalse;
  uint32 fProcessID = 0;
};

const preflight::FactoryRecord<PreflightBookContentData> gPreflightBookContentDataRecord{
    kPreflightBookContentDataImpl};

}  // namespace

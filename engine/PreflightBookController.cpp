// The run over a book's documents: a state machine of four phases per document (opening,
// configuring, preflighting, closing) advanced in time-limited steps, recording each document's
// outcome in its record.
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookController.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/PreflightBookIDs.h"
#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/IBookContent.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/IPackageSessionState.h"
#include "host/ISessionDocList.h"
#include "host/ITargetFileUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/CountdownTimer.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

enum class Phase : int32 { kOpening = 0, kConfiguring = 1, kPreflighting = 2, kClosing = 3 };
// Each phase moves the progress on by a quarter of a document.
constexpr double kPhaseShare = 0.25;

using State = PreflightBookContentState;

InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

class PreflightBookController final : public CQRUnknown<IPreflightBookController> {
 public:
  using CQRUnknown::CQRUnknown;

  ~PreflightBookController() { Stop(); }

  void Start(const UIDList& contents) override {
    if (!IsDone()) Stop();
    InterfacePtr<IPreflightBookData> data = BookData();
    fContents = UIDList(data ? ::GetDataBase(data->GetBook()) : nullptr);
    for (UID content : contents.UIDs()) {
      InterfacePtr<IPreflightBookContentData> record(data ? data->GetProcessData(content) : nullptr);
      if (!record && data) record.reset(data->CreateProcessData(content));
      if (record) record->SetFlag(kTrue);
      fContents.Append(content);
    }
    fIndex = 0;
    fPhase = Phase::kOpening;
    fCancelling = false;
  }

  bool16 DoWork(const double& seconds) override {
    CountdownTimer timer(seconds);
    fTimer = &timer;
    // At least one step per call, so that a run always moves however small the budget.
    do {
      Step();
    } while (!IsDone() && timer.RemainingTime() > 0);
    fTimer = nullptr;
    return IsDone() ? kTrue : kFalse;
  }

  bool16 GetStatus(double* progress, QRString* statusKey) const override {
    const bool done = IsDone();
    std::string_view key = kPreflightStatusComplete;
    double fraction = 1.0;
    if (!done) {
      fraction = (double(fIndex) + kPhaseShare * double(int32(fPhase))) / double(fContents.Length());
      key = fCancelling ? kPreflightStatusCancelling : PhaseKey(fPhase);
    }
    if (progress) *progress = fraction;
    if (statusKey) *statusKey = QRString(key, QRString::TranslateDuringCall::kNo);
    return done ? kTrue : kFalse;
  }

  bool16 IsCancelling() const override { return fCancelling ? kTrue : kFalse; }
  void Cancel() override { fCancelling = true; }

  void Stop() override {
    if (!IsDone() && fPhase != Phase::kOpening) CloseDocument();
    fProcess.reset();
    fDocument.reset();
    // The contents not started are no longer part of a run.
    InterfacePtr<IPreflightBookData> data = BookData();
    for (int32 i = fIndex; data && i < fContents.Length(); ++i) {
      InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(fContents.At(i)));
      if (record) record->SetFlag(kFalse);
    }
    fPhase = Phase::kOpening;
    fIndex = fContents.Length();
  }

 private:
  static std::string_view PhaseKey(Phase phase) {
    switch (phase) {
      case Phase::kOpening:
        return kPreflightStatusOpening;
      case Phase::kConfiguring:
        return kPreflightStatusConfiguring;
      case Phase::kPreflighting:
        return kPreflightStatusPreflighting;
      case Phase::kClosing:
        return kPreflightStatusClosing;
    }
    return kPreflightStatusOpening;
  }

  bool IsDone() const { return fIndex >= fContents.Length(); }

  InterfacePtr<IPreflightBookData> BookData() const {
    return InterfacePtr<IPreflightBookData>(this, kPreflightBookDataIID);
  }

  void NextContent() {
    fPhase = Phase::kOpening;
    ++fIndex;
  }

  void Step() {
    if (IsDone()) return;
    fContent = fContents.At(fIndex);
    InterfacePtr<IPreflightBookData> data = BookData();
    InterfacePtr<IPreflightBookContentData> record(data ? data->GetProcessData(fContent) : nullptr);
    if (!record) {
      NextContent();
      return;
    }
    switch (fPhase) {
      case Phase::kOpening:
        record->SetFlag(kFalse);
        if (fCancelling) {
          NextContent();
          return;
        }
        if (OpenDocument()) {
          fPhase = Phase::kConfiguring;
          return;
        }
        record->SetState(uint32(State::kCannotOpen));
        // The failure is the record's; the caller's later commands must not inherit it.
        ErrorUtils::QRSetGlobalErrorCode(kSuccess);
        NextContent();
        return;
      case Phase::kConfiguring:
        Configure(data, record);
        return;
      case Phase::kPreflighting:
        Preflight(record);
        return;
      case Phase::kClosing:
        CloseDocument();
        NextContent();
        return;
    }
  }

  void Configure(IPreflightBookData* data, IPreflightBookContentData* record) {
    if (fCancelling) {
      fPhase = Phase::kClosing;
      return;
    }
    record->SetState(uint32(State::kInProgress));
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
    InterfacePtr<IPreflightBookOptions> options(data->QueryBookOptions());
    IDataBase* db = ::GetDataBase(fDocument.get());
    InterfacePtr<IPreflightProcess> live(hub ? hub->QueryDocumentProcess(db) : nullptr);
    InterfacePtr<IPreflightOptions> liveOptions(live ? live->QueryOptions() : nullptr);
    if (live && books && options && books->DocumentOptionsMatchBook(options, liveOptions, db)) {
      // The live process already checks what the book asks: setting the options again could only
      // restart it over a field that does not change what it checks (the page range's text when all
      // pages are checked). It is adopted as setting the options would adopt it.
      books->AttachDocumentProcessToBooks(db);
    } else {
      InterfacePtr<IPreflightOptions> documentOptions(
          books && options ? books->CreateDocumentOptionsForBook(options, db) : nullptr);
      if (hub && documentOptions) (void)hub->SetDocumentOptions(db, documentOptions);
    }
    fProcess.reset(hub ? hub->QueryDocumentProcess(db) : nullptr);
    if (!fProcess) {
      // The document's options could not be set, so nothing will check it: a failure, not a pass.
      record->SetState(uint32(State::kFailed));
      fPhase = Phase::kClosing;
      return;
    }
    // Setting the options offered the process to the open books; a book that is not open still
    // learns which process holds the document's results.
    if (record->GetProcessID() != fProcess->GetProcessID()) record->SetProcessID(fProcess->GetProcessID());
    fPhase = Phase::kPreflighting;
  }

  void Preflight(IPreflightBookContentData* record) {
    if (fCancelling || !fProcess) {
      record->SetState(uint32(State::kFailed));
      fProcess.reset();
      fPhase = Phase::kClosing;
      return;
    }
    fProcess->Process(fTimer, kTrue);
    if (fProcess->IsActive()) return;
    if (PreflightProcessState(fProcess->GetState()) == PreflightProcessState::kResultsComplete) {
      InterfacePtr<IPreflightAggregatedResults> results(fProcess->CreateAggregatedResults());
      record->SetResults(results);
      record->SetState(uint32(State::kComplete));
    } else {
      // Ended with nothing to do (no profile of the book's profile name, no root object) or paused:
      // nothing was checked, so the document must not look clean.
      record->SetState(uint32(State::kFailed));
    }
    fProcess.reset();
    fPhase = Phase::kClosing;
  }

  // The content's document: the one already open, or opened here on the book's behalf.
  bool OpenDocument() {
    fDocument.reset();
    fWasOpen = false;
    InterfacePtr<ITargetFileUtils> files(UtilsBoss::QueryUtils<ITargetFileUtils>());
    IDataBase* bookDB = fContents.GetDataBase();
    if (!files || !bookDB) return false;
    QLFile file;
    bool16 skip = kFalse;
    InterfacePtr<IDocument> open(files->QueryOpenDocument(bookDB, fContent, &file, &skip, 0));
    if (open) {
      if (skip) return false;
      fDocument = open;
      fWasOpen = true;
      return true;
    }
    InterfacePtr<ICommand> cmd(files->CreateOpenDocumentCommand(file));
    InterfacePtr<IDocumentFileData> fileData(cmd, kDocumentFileIID);
    if (!cmd || !fileData) return false;
    // Opened by a program on the book's behalf, not by a person.
    fileData->Set(file, 0, 1, 0, 0);
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
    if (manager) manager->SetActivityState(uint32(PreflightActivityState::kOpeningForBook));
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    if (manager) manager->SetActivityState(uint32(PreflightActivityState::kNormal));
    if (result != kSuccess) return false;
    const UIDList* items = cmd->GetItemList();
    InterfacePtr<IDocument> opened(items && !items->IsEmpty() && items->GetDataBase()
                                       ? static_cast<IDocument*>(items->GetRef(0).Instantiate(kDocumentIID))
                                       : nullptr);
    if (!opened) return false;
    fDocument = opened;
    if (files->TestDocument(opened)) {
      CloseDocument();
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
      return false;
    }
    ISession* session = GetExecutionContextSession();
    if (InterfacePtr<ISessionDocList> documents(session, kSessionDocListIID); documents)
      (void)documents->DocumentOpened(opened);
    return true;
  }

  // Closes the current document when the run opened it; in every case lets go of it.
  void CloseDocument() {
    fProcess.reset();
    const UIDRef ref = ::GetUIDRef(fDocument.get());
    const bool close = fDocument && !fWasOpen;
    fDocument.reset();
    fWasOpen = false;
    if (!close) return;
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPackageSessionState> files(session, kPackageSessionStateIID);
    IDocFileHandler* handler = files ? files->GetFileHandler(ref) : nullptr;
    if (handler) (void)handler->Close(ref, 0, kFalse, 0);
  }

  UIDList fContents;
  int32 fIndex = 0;
  Phase fPhase = Phase::kOpening;
  bool fCancelling = false;
  UID fContent;
  InterfacePtr<IDocument> fDocument;
  bool fWasOpen = false;
  InterfacePtr<IPreflightProcess> fProcess;
  // The budget of the DoWork call under way; nil between calls.
  IdleTimer* fTimer = nullptr;
};

const preflight::FactoryRecord<PreflightBookController> gPreflightBookControllerRecord{
    kPreflightBookControllerImpl};

}  // namespace

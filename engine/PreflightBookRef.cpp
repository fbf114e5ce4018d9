// On a book: its reference to the book's preflight data, made on demand, with the data's observer
// attached while the data belong to the book.
#include <vector>

#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookController.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookRef.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "engine/PreflightBookIDs.h"
#include "host/IBookContent.h"
#include "host/IObserver.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The records of data that leave their book no longer hold their processes: a process kept (paused,
// its document closed) only for them is removed, as no book will ask for its results again.
void ReleaseRecordProcesses(IPreflightBookData* data) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightProcessManager> processes(hub ? hub->QueryProcessManager() : nullptr);
  InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
  if (!processes || !books) return;
  UIDList contents;
  data->GetContentUIDs(&contents);
  std::vector<uint32> held;
  for (UID content : contents.UIDs()) {
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
    if (!record || record->GetProcessID() == 0) continue;
    held.push_back(record->GetProcessID());
    record->SetProcessID(0);
  }
  for (uint32 id : held) {
    InterfacePtr<IPreflightProcess> process(processes->QueryProcess(id));
    if (!process || !process->IsPaused()) continue;
    std::vector<InterfacePtr<IBookContent>> users;
    books->FindBooksUsingProcess(id, &users);
    if (!users.empty()) continue;
    process->Reset();
    processes->RemoveProcess(processes->FindProcessIndex(process));
  }
}

// The data let go of their book: a run under way ends (closing what it opened), the processes kept
// for the data's records go, the data forget the book's database and the observer stops listening.
// When the book boss itself goes, its database may be gone already (a holder of the book outlived
// it): nothing here reads the database then, and the observer leaves the book's own subject, which
// goes with the boss, alone.
enum class BookState { kOpen, kGoing };

void LetGo(IPreflightBookData* data, BookState book) {
  if (!data) return;
  InterfacePtr<IObserver> observer(data, kObserverIID);
  if (observer && book == BookState::kOpen) observer->AutoDetach();
  if (InterfacePtr<IPreflightBookController> controller(data, kPreflightBookControllerIID); controller)
    controller->Stop();
  ReleaseRecordProcesses(data);
  data->SetDataBase(nullptr);
  if (observer && book == BookState::kGoing) observer->AutoDetach();
}

class PreflightBookRef final : public CQRUnknown<IPreflightBookRef> {
 public:
  using CQRUnknown::CQRUnknown;

  // The book is going (its database closes): whoever still holds the data must find them unattached.
  ~PreflightBookRef() { LetGo(fData.get(), BookState::kGoing); }

  IPreflightBookData* QueryBookData() const override {
    return InterfacePtr<IPreflightBookData>::Share(fData.get()).forget();
  }

  void SetBookData(IPreflightBookData* data) override {
    if (fData && fData.get() != data) LetGo(fData.get(), BookState::kOpen);
    fData = InterfacePtr<IPreflightBookData>::Share(data);
    InterfacePtr<ISubject> subject(this, kSubjectIID);
    if (subject) subject->Change(kPreflightBookRefChangedMessage, kPreflightBookRefProtocol, nullptr);
  }

  IPreflightBookData* CreateBookData() override {
    InterfacePtr<IPreflightBookData> data(CreateObject2<IPreflightBookData>(kPreflightBookDataBoss));
    InterfacePtr<IBookContent> book(this, kBookContentIID);
    if (!data || !book) return nullptr;
    data->SetDataBase(book);
    if (InterfacePtr<IObserver> observer(data, kObserverIID); observer) observer->AutoAttach();
    SetBookData(data);
    return QueryBookData();
  }

 private:
  InterfacePtr<IPreflightBookData> fData;
};

const preflight::FactoryRecord<PreflightBookRef> gPreflightBookRefRecord{kPreflightBookRefImpl};

}  // namespace

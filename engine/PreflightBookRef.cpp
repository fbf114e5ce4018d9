// On a book: its reference to the book's preflight data, made on demand, with the data's observer
// attached while the data belong to the book.
#include "engine/IPreflightBookController.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookRef.h"
#include "engine/PreflightBookIDs.h"
#include "host/IBookContent.h"
#include "host/IObserver.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The data let go of their book: the observer stops listening, a run under way ends (closing what it
// opened) and the data forget the book's database, which may close before the data go.
void LetGo(IPreflightBookData* data) {
  if (!data) return;
  if (InterfacePtr<IObserver> observer(data, kObserverIID); observer) observer->AutoDetach();
  if (InterfacePtr<IPreflightBookController> controller(data, kPreflightBookControllerIID); controller)
    controller->Stop();
  data->SetDataBase(nullptr);
}

class PreflightBookRef final : public CQRUnknown<IPreflightBookRef> {
 public:
  using CQRUnknown::CQRUnknown;

  // The book is going (its database closes): whoever still holds the data must find them unattached.
  ~PreflightBookRef() { LetGo(fData.get()); }

  IPreflightBookData* QueryBookData() const override {
    return InterfacePtr<IPreflightBookData>::Share(fData.get()).forget();
  }

  void SetBookData(IPreflightBookData* data) override {
    if (fData && fData.get() != data) LetGo(fData.get());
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

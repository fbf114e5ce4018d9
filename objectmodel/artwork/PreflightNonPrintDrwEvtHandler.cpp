// The non-printing draw-event handler and its service: while a drawing asks for it (draw option
// kArtworkNonPrintDrawOption), it answers the host's per-item question with the host's non-printing
// test, so that non-printing items leave the drawing.
#include "host/DrawEvents.h"
#include "host/IDrawMgr.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IDrwEvtHandler.h"
#include "host/IItemAttributes.h"
#include "host/INonPrintUtils.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "objectmodel/artwork/ArtworkDrawing.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Listens in two stages, so that the per-item question reaches the handler only while a drawing
// wants it. RegisterHandler subscribes to the begin and end events of drawings; a begin event
// reads the drawing's option and SetWatch then adds or removes the question event on the session's
// dispatcher. Ordinary and nested drawings have separate question events and separate flags, so
// one can end without switching off the other. The service class announces the handler under the
// draw-event service ID.
constexpr int32 kWatchPriority = 1;

// The drawing's value of the non-printing option; 0 without draw options.
int32 NonPrintOption(IDrawMgr* options) {
  return options ? options->GetDrawOption(kArtworkNonPrintDrawOption, 0) : 0;
}

class PreflightNonPrintDrwEvtHandler : public CQRUnknown<IDrwEvtHandler> {
 public:
  using CQRUnknown::CQRUnknown;

  void RegisterHandler(IDrwEvtDispatcher* dispatcher) override {
    if (!dispatcher) return;
    for (DrawEventID e : {kDrawBeginEvent, kDrawItemsBeginEvent, kDrawItemsEndEvent, kDrawEndEvent,
                          kNestedDrawBeginEvent, kNestedDrawEndEvent})
      dispatcher->RegisterHandler(e, this, kWatchPriority);
  }
  // The handler stays registered for the session: the host's registration is idempotent, so each
  // drawing's RegisterHandler changes nothing.
  void UnregisterHandler(IDrwEvtDispatcher*) override {}

  bool16 HandleDrawEvent(DrawEventID event, DrawEventData* data) override {
    // Both begin events may arrive for one drawing; the second finds the watch as wanted and
    // changes nothing. A begin without the option also switches off a watch that is still on,
    // while a missing context leaves the watch as it is.
    if (event == kDrawBeginEvent || event == kDrawItemsBeginEvent) {
      ShellGraphicsContext* context = data ? data->GetGraphicsContext() : nullptr;
      if (context) {
        InterfacePtr<IDrawMgr> options(context->QueryDrawManager());
        SetWatch(&fItemWatch, kDrawItemQueryEvent, NonPrintOption(options.get()) != 0);
      }
      return kFalse;
    }
    // Whichever end event comes first removes the question; the other then finds the flag already
    // false.
    if (event == kDrawItemsEndEvent || event == kDrawEndEvent) {
      SetWatch(&fItemWatch, kDrawItemQueryEvent, false);
      return kFalse;
    }
    if (event == kNestedDrawBeginEvent) {
      // Nested events supply the draw manager through the event's object, not through a graphics
      // context. With no data the option reads as 0 and the nested watch goes off.
      InterfacePtr<IDrawMgr> options(data ? data->GetObject() : nullptr, kDrawManagerIID);
      SetWatch(&fSecondWatch, kNestedDrawItemQueryEvent, NonPrintOption(options.get()) != 0);
      return kFalse;
    }
    if (event == kNestedDrawEndEvent) {
      SetWatch(&fSecondWatch, kNestedDrawItemQueryEvent, false);
      return kFalse;
    }
    // These two events are the only ones that can be answered with kTrue, which takes the item out
    // of the drawing.
    if (event == kDrawItemQueryEvent || event == kNestedDrawItemQueryEvent) return IsNonPrinting(data);
    return kFalse;
  }

 private:
  // An item without attributes, or a host without the test, counts as printing and so stays in the
  // drawing.
  static bool16 IsNonPrinting(DrawEventData* data) {
    InterfacePtr<IItemAttributes> attributes(data ? data->GetItem() : nullptr, kItemAttributesIID);
    if (!attributes) return kFalse;
    InterfacePtr<INonPrintUtils> utils(UtilsBoss::QueryUtils<INonPrintUtils>());
    if (!utils) return kFalse;
    int32 nonPrinting = 0;
    utils->TestNonPrinting(&nonPrinting, attributes.get());
    return nonPrinting != 0 ? kTrue : kFalse;
  }

  // Registers or unregisters the per-item question on the session's dispatcher when the watch
  // changes.
  void SetWatch(bool* watch, DrawEventID question, bool on) {
    // Repeated begins or ends stop here, so the dispatcher is called only when the flag really
    // changes.
    if (*watch == on) return;
    *watch = on;
    InterfacePtr<IDrwEvtDispatcher> dispatcher(GetExecutionContextSession(), kDrawEventDispatcherIID);
    if (!dispatcher) return;
    if (on) dispatcher->RegisterHandler(question, this, kWatchPriority);
    else dispatcher->UnregisterHandler(question, this);
  }

  bool fItemWatch = false;
  bool fSecondWatch = false;
};

class PreflightNonPrintDrwEvtService : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("PreflightNonPrintDrwEvtService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kDrawEventHandlerService;
    return kDrawEventHandlerService;
  }
  bool IsDefaultServiceProvider() override { return false; }
  int32 GetInstantiationPolicy() override { return 0; }
  ThreadingPolicy GetThreadingPolicy() const override { return ThreadingPolicy::kAnyThread; }
};

const preflight::FactoryRecord<PreflightNonPrintDrwEvtHandler> gNonPrintHandlerRecord{
    kPreflightNonPrintDrwEvtHandlerImpl};
const preflight::FactoryRecord<PreflightNonPrintDrwEvtService> gNonPrintServiceRecord{
    kPreflightNonPrintDrwEvtServiceImpl};

}  // namespace

// The artwork draw-event handler and its service: while an artwork drawing asks for context
// events, every page item, fill, stroke and graphic proxy the host draws is enclosed in a
// "PreflightShape" group (through the utilities hub), which the tree builder turns into a shape
// context.
#include "host/DrawEvents.h"
#include "host/IDrawMgr.h"
#include "host/IDrawPort.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IDrwEvtHandler.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "objectmodel/artwork/ArtworkDrawing.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Encloses what the host draws in shape groups by following two sets of draw events. The item
// events are registered from outside and bracket a drawing; their begin reads the draw options
// and, if context events are wanted, registers the second set on the drawing's dispatcher, and
// their end removes it. While the second set is registered, its begin and end events pass through
// HandleContextEvent to the utilities hub, with the item's UID and the subpart being drawn. The
// flag fContextEvents ties the two stages together.
constexpr int32 kContextPriority = 2;

constexpr DrawEventID kItemEvents[] = {kPrintDrawBeginEvent, kDrawEndEvent, kDrawItemsBeginEvent,
                                       kDrawItemsEndEvent};
// Each event listed here needs its branch in HandleDrawEvent, and a begin needs its end in the
// list too, or groups would be opened and not closed.
constexpr DrawEventID kContextEvents[] = {kItemBeginEvent,         kItemEndEvent,        kFillBeginEvent,
                                          kFillEndEvent,           kStrokeBeginEvent,    kStrokeEndEvent,
                                          kGraphicProxyBeginEvent, kGraphicProxyEndEvent};

// A missing draw manager counts as not suppressed, so callers that go on to read options must test
// the pointer themselves.
bool Suppressed(IDrawMgr* options) {
  return options && options->GetDrawOption(kSuppressPreflightTagsDrawOption, 0) != 0;
}

class PreflightQGMDrwEvtHandler : public CQRUnknown<IDrwEvtHandler> {
 public:
  using CQRUnknown::CQRUnknown;

  void RegisterHandler(IDrwEvtDispatcher* dispatcher) override { RegisterItemEvents(dispatcher, true); }
  void UnregisterHandler(IDrwEvtDispatcher* dispatcher) override { RegisterItemEvents(dispatcher, false); }

  bool16 HandleDrawEvent(DrawEventID event, DrawEventData* data) override {
    ShellGraphicsContext* context = data ? data->GetGraphicsContext() : nullptr;
    InterfacePtr<IDrawMgr> options(context ? context->QueryDrawManager() : nullptr);
    if (event == kPrintDrawBeginEvent || event == kDrawItemsBeginEvent) {
      // Suppressed lets a null manager through, hence the second test of options. A manager can
      // only have come from a context, so context needs no test of its own before its dispatcher
      // is asked for.
      if (!Suppressed(options.get()) && options &&
          options->GetDrawOption(kArtworkContextEventsDrawOption, 0) != 0)
        RegisterContextEvents(context->GetDispatcher(), true);
      return kFalse;
    }
    if (event == kDrawEndEvent || event == kDrawItemsEndEvent) {
      // A suppressed drawing registered nothing at its begin, so its end must not remove what
      // another drawing registered. When the event carries no context, the session's dispatcher
      // stands in.
      if (!Suppressed(options.get()))
        RegisterContextEvents(context ? context->GetDispatcher() : SessionDispatcher(), false);
      return kFalse;
    }
    // The subpart tells the item's own group from the groups of its fill, stroke and graphic
    // proxy, which carry the same UID.
    if (event == kItemBeginEvent || event == kItemEndEvent)
      HandleContextEvent(data, event == kItemBeginEvent, kSubpartNone);
    else if (event == kFillBeginEvent || event == kFillEndEvent)
      HandleContextEvent(data, event == kFillBeginEvent, kSubpartFill);
    else if (event == kStrokeBeginEvent || event == kStrokeEndEvent)
      HandleContextEvent(data, event == kStrokeBeginEvent, kSubpartStroke);
    else if (event == kGraphicProxyBeginEvent || event == kGraphicProxyEndEvent)
      HandleContextEvent(data, event == kGraphicProxyBeginEvent, kSubpartGraphicProxy);
    return kFalse;
  }

  void RegisterItemEvents(IDrwEvtDispatcher* dispatcher, bool on) {
    if (!dispatcher) return;
    for (DrawEventID e : kItemEvents) {
      if (on)
        dispatcher->RegisterHandler(e, this, kContextPriority);
      else
        dispatcher->UnregisterHandler(e, this);
    }
    // Once the item events are gone no end event arrives to remove the context events, so they are
    // removed here.
    if (!on) RegisterContextEvents(dispatcher, false);
  }

  // Follows the flag, not a count: the first opening event registers, the first closing one
  // unregisters.
  void RegisterContextEvents(IDrwEvtDispatcher* dispatcher, bool on) {
    // The flag is left alone when there is no dispatcher, so a later call can still make the
    // change.
    if (on == fContextEvents || !dispatcher) return;
    fContextEvents = on;
    for (DrawEventID e : kContextEvents) {
      if (on)
        dispatcher->RegisterHandler(e, this, kContextPriority);
      else
        dispatcher->UnregisterHandler(e, this);
    }
  }

  void HandleContextEvent(DrawEventData* data, bool begin, ClassID subpart) {
    ShellGraphicsContext* context = data ? data->GetGraphicsContext() : nullptr;
    // The order of the tests matters: a context exists only if data does, so data is not null when
    // its item is asked for.
    if (!context || !data->GetItem()) return;
    InterfacePtr<IDrawPort> port(context->QueryDrawPort());
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    if (!port || !hub) return;
    // The begin and the end work out the same UID and subpart from their own event, so no state is
    // kept between them. The hub gets pointers to locals, which hold only during the call.
    const UID item = ::GetUID(data->GetItem());
    const uint32 value = subpart.Get();
    if (begin)
      hub->BeginPreflightShapeGroup(port.get(), &item, &value);
    else
      hub->EndPreflightShapeGroup(port.get(), &item, &value);
  }

 private:
  static IDrwEvtDispatcher* SessionDispatcher() {
    InterfacePtr<IDrwEvtDispatcher> d(GetExecutionContextSession(), kDrawEventDispatcherIID);
    return d.get();
  }

  // One flag serves the whole handler, whichever drawing set it.
  bool fContextEvents = false;
};

class PreflightQGMDrwEvtService : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("PreflightQGMDrwEvtService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kDrawEventHandlerService;
    return kDrawEventHandlerService;
  }
  bool IsDefaultServiceProvider() override { return false; }
  int32 GetInstantiationPolicy() override { return 0; }
  ThreadingPolicy GetThreadingPolicy() const override { return ThreadingPolicy::kAnyThread; }
};

const preflight::FactoryRecord<PreflightQGMDrwEvtHandler> gHandlerRecord{kPreflightQGMDrwEvtHandlerImpl};
const preflight::FactoryRecord<PreflightQGMDrwEvtService> gServiceRecord{kPreflightQGMDrwEvtServiceImpl};

}  // namespace

// The session's draw-event dispatcher (on the session boss): handlers by event and priority.
#pragma once

#include "host/DrawEvents.h"
#include "host/IQRUnknown.h"

class IDrwEvtHandler;

class QUILL_HOST_API IDrwEvtDispatcher : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5661};

  // Registers `handler` (a reference is kept) for `event`. A handler already registered for the
  // event stays registered once, at its first priority.
  virtual void RegisterHandler(DrawEventID event, IDrwEvtHandler* handler, int32 priority) = 0;
  // Nothing when it is not registered for the event.
  virtual void UnregisterHandler(DrawEventID event, IDrwEvtHandler* handler) = 0;
  // Calls the event's handlers, lowest priority number first (equal priorities in registration
  // order), until one answers true; answers whether one did. Handlers may register and unregister
  // during the call: the call goes to those registered when it began and still registered.
  virtual bool16 DispatchDrawEvent(DrawEventID event, DrawEventData* data) = 0;
  virtual bool16 IsRegistered(DrawEventID event, const IDrwEvtHandler* handler) const = 0;
  virtual int32 GetHandlerCount(DrawEventID event) const = 0;
};
constexpr IID kDrawEventDispatcherIID = IDrwEvtDispatcher::kDefaultIID;

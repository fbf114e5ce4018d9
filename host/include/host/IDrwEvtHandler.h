// A draw-event handler, as its service provider declares it under kDrawEventHandlerService: the host
// asks every provider of that service for this interface when a drawing starts and calls
// RegisterHandler with the session's draw-event dispatcher (every drawing; registration is
// idempotent, so repeated calls change nothing).
#pragma once

#include "host/DrawEvents.h"
#include "host/IQRUnknown.h"

class IDrwEvtDispatcher;

class QUILL_HOST_API IDrwEvtHandler : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70500};
  virtual void RegisterHandler(IDrwEvtDispatcher* dispatcher) = 0;
  virtual void UnregisterHandler(IDrwEvtDispatcher* dispatcher) = 0;
  // Whether the event was handled: for 10518 and 10548, true leaves the item out of the drawing.
  virtual bool16 HandleDrawEvent(DrawEventID event, DrawEventData* data) = 0;
};
constexpr IID kDrwEvtHandlerIID = IDrwEvtHandler::kDefaultIID;

constexpr ServiceID kDrawEventHandlerService{5634};

// The application's event dispatcher: keeps the posted events and tells the watchers of each kind.
#pragma once

#include "host/HostEvent.h"
#include "host/IEventWatcher.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API IEventDispatcher : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{266};

  // Registers `watcher` for the kinds of `mask` (added to those it already has). No reference is
  // kept: a watcher unregisters before it goes.
  virtual void AddEventWatcher(IEventWatcher* watcher, EventMask mask) = 0;
  // Takes the kinds of `mask` away from `watcher`; with none left it is dropped. Safe during delivery.
  virtual void RemoveEventWatcher(IEventWatcher* watcher, EventMask mask) = 0;
  // The kinds `watcher` is registered for; 0 when it is not.
  virtual EventMask GetWatchedEvents(const IEventWatcher* watcher) const = 0;

  // Queues an event for the next DispatchPendingEvents (the idle loop calls it at every turn).
  virtual void PostEvent(const HostEvent& event) = 0;
  // Tells the watchers of every queued event, oldest first; answers how many events were delivered.
  virtual int32 DispatchPendingEvents() = 0;
  // Tells the watchers of the event's kind now, in the order they registered.
  virtual void DispatchEvent(HostEvent& event) = 0;
  // True when a queued event is of a kind in `mask` (kUserInputMask: a press is waiting).
  virtual bool16 HasPendingEvent(EventMask mask) const = 0;
};
constexpr IID kEventDispatcherIID = IEventDispatcher::kDefaultIID;
constexpr ImplementationID kEventDispatcherImpl{70112};

// A watcher of host events, registered with the application's event dispatcher for a mask of kinds.
#pragma once

#include "host/HostEvent.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API IEventWatcher : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70102};

  // Told of an event of a kind it watches; answers the kinds it goes on watching (0 ends it).
  virtual EventMask WatchEvent(HostEvent* event) = 0;
  virtual void StartWatching() = 0;
  virtual void StopWatching() = 0;
};
constexpr IID kEventWatcherIID = IEventWatcher::kDefaultIID;

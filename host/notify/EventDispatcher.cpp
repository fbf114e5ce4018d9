// The application's event dispatcher: posted events queue up until the idle loop delivers them.
#include "host/IEventDispatcher.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "host/HostIDs.h"
#include "kernel/Kernel.h"

namespace {

// Keeps two separate states: the event queue, guarded by fQueueMutex, and the watcher list, which
// has no lock and so belongs to the delivering thread.
class EventDispatcher final : public CQRUnknown<IEventDispatcher> {
 public:
  using CQRUnknown::CQRUnknown;

  // A watcher already registered gains the new bits and keeps its place in the order.
  void AddEventWatcher(IEventWatcher* watcher, EventMask mask) override {
    if (!watcher || mask == 0) return;
    if (Watcher* w = Find(watcher)) {
      w->mask |= mask;
      return;
    }
    fWatchers.push_back({watcher, mask});
  }

  // Clears just the given bits. An entry left with mask 0 counts as gone at once, but stays in the
  // vector while a delivery is running.
  void RemoveEventWatcher(IEventWatcher* watcher, EventMask mask) override {
    Watcher* w = Find(watcher);
    if (!w) return;
    w->mask &= ~mask;
    if (w->mask == 0 && fDelivering == 0) Compact();
  }

  EventMask GetWatchedEvents(const IEventWatcher* watcher) const override {
    for (const Watcher& w : fWatchers)
      if (w.watcher == watcher) return w.mask;
    return 0;
  }

  void PostEvent(const HostEvent& event) override {
    std::lock_guard lock(fQueueMutex);
    fQueue.push_back(event);
  }

  int32 DispatchPendingEvents() override {
    int32 delivered = 0;
    while (true) {
      HostEvent event;
      {
        // The lock covers only taking the event. WatchEvent may call PostEvent, which would
        // deadlock if this non-recursive mutex were still held; events posted that way are
        // delivered in this same call and counted.
        std::lock_guard lock(fQueueMutex);
        if (fQueue.empty()) break;
        event = fQueue.front();
        fQueue.pop_front();
      }
      DispatchEvent(event);
      ++delivered;
    }
    return delivered;
  }

  void DispatchEvent(HostEvent& event) override {
    const EventMask kind = event.GetMask();
    // Watchers registered during the delivery wait for the next event.
    std::vector<IEventWatcher*> targets;
    for (const Watcher& w : fWatchers)
      if (w.mask & kind) targets.push_back(w.watcher);
    ++fDelivering;
    for (IEventWatcher* target : targets) {
      // An earlier watcher may have removed this one or cleared the bit since the targets were
      // collected.
      Watcher* w = Find(target);
      if (!w || !(w->mask & kind)) continue;  // removed meanwhile
      const EventMask keep = target->WatchEvent(&event);
      // The returned mask limits all of the watcher's bits, not just this event's kind; 0
      // unregisters it. The entry is looked up again because the call may have added watchers and
      // reallocated the vector, leaving w dangling.
      if ((w = Find(target))) w->mask &= keep;
    }
    // Deliveries can nest, so only the outermost one drops the dead entries.
    if (--fDelivering == 0) Compact();
  }

  bool16 HasPendingEvent(EventMask mask) const override {
    std::lock_guard lock(fQueueMutex);
    return std::any_of(fQueue.begin(), fQueue.end(), [&](const HostEvent& e) { return (e.GetMask() & mask) != 0; });
  }

 private:
  struct Watcher {
    IEventWatcher* watcher;
    EventMask mask;
  };
  // Skips entries with mask 0, so a watcher removed and added again during a delivery gets a new
  // entry at the end.
  Watcher* Find(const IEventWatcher* watcher) {
    for (Watcher& w : fWatchers)
      if (w.watcher == watcher && w.mask != 0) return &w;
    return nullptr;
  }
  void Compact() {
    std::erase_if(fWatchers, [](const Watcher& w) { return w.mask == 0; });
  }

  std::vector<Watcher> fWatchers;  // in registration order
  int32 fDelivering = 0;
  // Events may be posted from other threads (a job noticing input); delivery is on the idle thread.
  mutable std::mutex fQueueMutex;
  std::deque<HostEvent> fQueue;
};

void DefineEventClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<EventDispatcher>(kEventDispatcherImpl, "kEventDispatcherImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kApplicationBoss), {{kEventDispatcherIID, kEventDispatcherImpl}}});
}

const hostkernel::HostDefinitions gEventDefinitions{"notify-events", &DefineEventClasses};

}  // namespace

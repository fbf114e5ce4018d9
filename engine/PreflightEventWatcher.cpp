// The session's event watcher: a watched host event is announced on the watcher protocol and holds
// every document's background preflight back for a second.
#include "engine/PreflightEventWatcher.h"

#include "engine/IPreflightProcessManager.h"
#include "host/IEventDispatcher.h"
#include "host/IEventWatcher.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

InterfacePtr<IEventDispatcher> ApplicationDispatcher() {
  ISession* session = GetExecutionContextSession();
  if (!session) return InterfacePtr<IEventDispatcher>();
  InterfacePtr<IQRUnknown> application(session->QueryApplication());
  return InterfacePtr<IEventDispatcher>(application, kEventDispatcherIID);
}

class PreflightEventWatcher : public CQRUnknown<IEventWatcher> {
 public:
  using CQRUnknown::CQRUnknown;

  EventMask WatchEvent(HostEvent* event) override {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    if (!hub) return kPreflightWatchedEvents;
    if (InterfacePtr<ISubject> subject(hub->QuerySessionSubject()); subject)
      subject->Change(kPreflightEventWatchedMessage, kPreflightEventWatcherProtocol, event);
    // Whether or not anyone heard the event, preflight waits: the user is back at work.
    if (InterfacePtr<IPreflightProcessManager> processes(hub->QueryProcessManager()); processes)
      processes->SetNextRunTime(kPreflightEventHoldBackSeconds, nullptr);
    return kPreflightWatchedEvents;
  }

  void StartWatching() override {
    if (InterfacePtr<IEventDispatcher> dispatcher = ApplicationDispatcher(); dispatcher)
      dispatcher->AddEventWatcher(this, kPreflightWatchedEvents);
  }

  void StopWatching() override {
    if (InterfacePtr<IEventDispatcher> dispatcher = ApplicationDispatcher(); dispatcher)
      dispatcher->RemoveEventWatcher(this, kPreflightUnwatchedEvents);
  }
};

const preflight::FactoryRecord<PreflightEventWatcher> gPreflightEventWatcherRecord{
    kPreflightEventWatcherImpl};

}  // namespace

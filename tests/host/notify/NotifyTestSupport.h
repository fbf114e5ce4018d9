// Recording observers, responders and event watchers, and a session with their classes, for the
// notification tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/CObserver.h"
#include "host/CResponder.h"
#include "host/IEventWatcher.h"
#include "host/ISignalMgr.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace notifytest {

constexpr ClassID kTestSubjectBoss{70150};
constexpr ClassID kTestObserverBoss{70151};
constexpr ClassID kTestWatcherBoss{70152};
constexpr ClassID kRespA{70170};
constexpr ClassID kRespB{70171};
constexpr ClassID kRespC{70172};
constexpr ClassID kRespOther{70173};
constexpr ClassID kTestSignalBoss{70174};
constexpr ServiceID kTestSignal{70160};
constexpr ServiceID kOtherSignal{70161};
constexpr PMIID kProtocolA{80429};
constexpr PMIID kProtocolB{80462};

// Every call the test objects receive, in order ("A 80599@80462", "respond B", ...).
std::vector<std::string>& Log();

class TestObserver : public CObserver {
 public:
  explicit TestObserver(IQRBoss* boss) : CObserver(boss) {}
  void Update(ChangeID change, ISubject* subject, PMIID protocol, void* changedBy) override;
  void LazyUpdate(ISubject* subject, PMIID protocol, const LazyNotificationData* data) override;
  using CObserver::AttachTo;
  using CObserver::DetachFrom;
  using CObserver::IsAttachedTo;

  std::string tag = "?";
  void* lastChangedBy = nullptr;
  std::function<void(TestObserver&, ISubject*)> onUpdate;
};

class TestWatcher : public CQRUnknown<IEventWatcher> {
 public:
  using CQRUnknown::CQRUnknown;
  EventMask WatchEvent(HostEvent* event) override;
  void StartWatching() override {}
  void StopWatching() override {}

  std::string tag = "?";
  EventMask answer = kAllEventsMask;
  std::function<void(TestWatcher&)> onEvent;
};

// Refuses with the code given for its class in Refusals().
class TestResponder : public CResponder {
 public:
  using CResponder::CResponder;
  void Respond(ISignalMgr* mgr) override;
  void SignalFailed(ISignalMgr* mgr) override;
};
std::map<ClassID, ErrorCode>& Refusals();

class NotifyFixture : public ::testing::Test {
 protected:
  NotifyFixture();
  ~NotifyFixture() override;

  // A new observer boss (the holder owns it) and its TestObserver.
  InterfacePtr<IObserver> NewObserver(const std::string& tag);
  static TestObserver* Test(IObserver* o) { return static_cast<TestObserver*>(o); }

  hostkernel::ScopedSession fSession;
};

}  // namespace notifytest

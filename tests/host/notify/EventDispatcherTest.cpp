// The event dispatcher: watchers by kind, posted events delivered by the idle loop, removal.
#include "host/IEventDispatcher.h"

#include "NotifyTestSupport.h"
#include "host/IdleDriver.h"
#include "host/Session.h"

namespace notifytest {
namespace {

using Lines = std::vector<std::string>;
constexpr EventMask kActivate = EventMask(HostEventType::kActivate);

class EventDispatcherTest : public NotifyFixture {
 protected:
  EventDispatcherTest() {
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    fDispatcher = InterfacePtr<IEventDispatcher>(app, kEventDispatcherIID);
  }
  InterfacePtr<IEventWatcher> NewWatcher(const std::string& tag) {
    InterfacePtr<IEventWatcher> w(static_cast<IEventWatcher*>(CreateObject(kTestWatcherBoss, kEventWatcherIID)));
    static_cast<TestWatcher*>(w.get())->tag = tag;
    return w;
  }
  static TestWatcher* Test(IEventWatcher* w) { return static_cast<TestWatcher*>(w); }
  InterfacePtr<IEventDispatcher> fDispatcher;
};

TEST_F(EventDispatcherTest, PostedEventsWaitForTheIdleLoopAndReachTheWatchersOfTheirKind) {
  // Nothing until the loop turns; then each event reaches the watchers of its kind, oldest first.
  ASSERT_TRUE(fDispatcher);
  auto a = NewWatcher("A"), k = NewWatcher("K");
  fDispatcher->AddEventWatcher(a, kActivate);
  fDispatcher->AddEventWatcher(k, EventMask(HostEventType::kKeyDown) | kActivate);
  fDispatcher->PostEvent(HostEvent(HostEventType::kKeyDown));
  fDispatcher->PostEvent(HostEvent(HostEventType::kActivate));
  EXPECT_TRUE(fDispatcher->HasPendingEvent(kUserInputMask));
  EXPECT_EQ(Log(), Lines{});
  IdleDriver::RunOnce();
  EXPECT_EQ(Log(), (Lines{"K event 8", "A event 8388608", "K event 8388608"}));
  EXPECT_FALSE(fDispatcher->HasPendingEvent(kAllEventsMask));
}

TEST_F(EventDispatcherTest, RemovingTheWatchedKindsEndsTheWatching) {
  // Removing with the wide mask drops the watcher; a second removal does nothing.
  auto a = NewWatcher("A");
  fDispatcher->AddEventWatcher(a, kActivate);
  EXPECT_EQ(fDispatcher->GetWatchedEvents(a), kActivate);
  fDispatcher->RemoveEventWatcher(a, 0xFFFFFFE);
  fDispatcher->RemoveEventWatcher(a, 0xFFFFFFE);
  EXPECT_EQ(fDispatcher->GetWatchedEvents(a), 0u);
  HostEvent e(HostEventType::kActivate);
  fDispatcher->DispatchEvent(e);
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(EventDispatcherTest, AWatcherRemovedDuringDeliveryIsNotToldAndOneAnsweringZeroStops) {
  // A removes B while told; C answers 0 and is dropped; the next event reaches A alone.
  auto a = NewWatcher("A"), b = NewWatcher("B"), c = NewWatcher("C");
  for (IEventWatcher* w : {a.get(), b.get(), c.get()}) fDispatcher->AddEventWatcher(w, kActivate);
  Test(a)->onEvent = [&](TestWatcher&) { fDispatcher->RemoveEventWatcher(b, kAllEventsMask); };
  Test(c)->answer = 0;
  HostEvent first(HostEventType::kActivate);
  fDispatcher->DispatchEvent(first);
  EXPECT_EQ(Log(), (Lines{"A event 8388608", "C event 8388608"}));
  Log().clear();
  HostEvent second(HostEventType::kActivate);
  fDispatcher->DispatchEvent(second);
  EXPECT_EQ(Log(), Lines{"A event 8388608"});
}

}  // namespace
}  // namespace notifytest

// The session's event watcher: registration with the application's dispatcher, and what a watched
// event does (an announcement on the watcher protocol and a one-second hold-back of all documents).
#include <gtest/gtest.h>

#include "LiveTestSupport.h"
#include "engine/PreflightEventWatcher.h"
#include "host/HostEvent.h"
#include "host/IEventDispatcher.h"
#include "host/IEventWatcher.h"
#include "host/ISubject.h"

namespace {

using livetest::Record;

class PreflightEventWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fWatcher = InterfacePtr<IEventWatcher>(GetExecutionContextSession(), kPreflightEventWatcherIID);
    ASSERT_TRUE(fWatcher);
    InterfacePtr<IQRUnknown> application(GetExecutionContextSession()->QueryApplication());
    fDispatcher = InterfacePtr<IEventDispatcher>(application, kEventDispatcherIID);
    ASSERT_TRUE(fDispatcher);
    fHearing.reset(CreateObject(livetest::kHearingObserverBoss, kObserverIID));
    fSubject = InterfacePtr<ISubject>(GetExecutionContextSession(), kSubjectIID);
    ASSERT_TRUE(fSubject->AttachObserver(fHearing.get(), IID{80470}));
  }
  void TearDown() override {
    if (fSubject && fHearing) fSubject->DetachObserver(fHearing.get(), IID{80470});
    if (fWatcher) fWatcher->StopWatching();
  }

  livetest::LiveTestSession fSession;
  InterfacePtr<IEventWatcher> fWatcher;
  InterfacePtr<IEventDispatcher> fDispatcher;
  InterfacePtr<IQRUnknown> fHearing;
  InterfacePtr<ISubject> fSubject;
};

TEST_F(PreflightEventWatcherTest, WatchesActivationFromStartToStop) {
  // Start registers the watcher for the activation kind only; stop takes it away entirely.
  fWatcher->StartWatching();
  EXPECT_EQ(fDispatcher->GetWatchedEvents(fWatcher.get()), EventMask{0x800000});
  fWatcher->StopWatching();
  EXPECT_EQ(fDispatcher->GetWatchedEvents(fWatcher.get()), EventMask{0});
}

TEST_F(PreflightEventWatcherTest, AWatchedEventIsAnnouncedAndHoldsPreflightBackOneSecond) {
  // The dispatcher's activation event reaches the watcher, which announces 80602 on protocol 80470
  // with the event, holds every document back 1.0 s (key nil) and keeps watching the same kind.
  fWatcher->StartWatching();
  HostEvent activate(HostEventType::kActivate, 1000);
  fDispatcher->DispatchEvent(activate);
  ASSERT_EQ(Record().heard.size(), 1u);
  EXPECT_EQ(Record().heard[0].change, ChangeID{80602});
  EXPECT_EQ(Record().heard[0].protocol, IID{80470});
  EXPECT_EQ(Record().heard[0].changedBy, &activate);
  ASSERT_EQ(Record().holds.size(), 1u);
  EXPECT_EQ(Record().holds[0].first, 1.0);
  EXPECT_EQ(Record().holds[0].second, nullptr);
  EXPECT_EQ(fDispatcher->GetWatchedEvents(fWatcher.get()), EventMask{0x800000});
}

TEST_F(PreflightEventWatcherTest, EveryEventInARowHoldsBackAgain) {
  // Three events, three hold-backs of 1.0 s each; a key press, which it does not watch, none.
  fWatcher->StartWatching();
  for (int64 t : {1000, 1100, 1200}) {
    HostEvent activate(HostEventType::kActivate, t);
    fDispatcher->DispatchEvent(activate);
  }
  HostEvent key(HostEventType::kKeyDown, 1300, U'a');
  fDispatcher->DispatchEvent(key);
  ASSERT_EQ(Record().holds.size(), 3u);
  for (const auto& hold : Record().holds) EXPECT_EQ(hold.first, 1.0);
  EXPECT_EQ(Record().heard.size(), 3u);
}

TEST_F(PreflightEventWatcherTest, AskedDirectlyItAnswersTheWatchedKind) {
  // WatchEvent answers 0x800000 and, like a dispatched event, holds back and announces.
  HostEvent activate(HostEventType::kActivate, 5);
  EXPECT_EQ(fWatcher->WatchEvent(&activate), EventMask{0x800000});
  EXPECT_EQ(Record().holds.size(), 1u);
  EXPECT_EQ(Record().heard.size(), 1u);
}

}  // namespace

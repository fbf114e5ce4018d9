// Subjects: delivery by protocol in attachment order, attachment changes during delivery, disabled,
// destroyed and lazy observers.
#include "host/ISubject.h"

#include "NotifyTestSupport.h"
#include "host/IdleDriver.h"

namespace notifytest {
namespace {

using Lines = std::vector<std::string>;
constexpr ChangeID kChanged{80599};
constexpr ChangeID kUndone{80600};

class SubjectTest : public NotifyFixture {
 protected:
  InterfacePtr<ISubject> fSubject{static_cast<ISubject*>(CreateObject(kTestSubjectBoss, kSubjectIID))};
};

TEST_F(SubjectTest, ObserversHearExactlyTheChangesOfTheirProtocolInAttachmentOrder) {
  // A and C watch protocol A, B watches protocol B: each change reaches only its protocol's observers.
  auto a = NewObserver("A"), b = NewObserver("B"), c = NewObserver("C");
  ASSERT_TRUE(fSubject);
  EXPECT_TRUE(fSubject->AttachObserver(a, kProtocolA));
  EXPECT_TRUE(fSubject->AttachObserver(b, kProtocolB));
  EXPECT_TRUE(fSubject->AttachObserver(c, kProtocolA));
  fSubject->Change(kChanged, kProtocolA);
  fSubject->Change(kUndone, kProtocolB);
  fSubject->Change(kChanged, PMIID{1281});
  EXPECT_EQ(Log(), (Lines{"A 80599@80429", "C 80599@80429", "B 80600@80462"}));
}

TEST_F(SubjectTest, AttachingTwiceKeepsOneAttachmentAndDetachEndsIt) {
  // A second attach changes nothing; after detach the observer hears nothing and is not attached.
  auto a = NewObserver("A");
  fSubject->AttachObserver(a, kProtocolA);
  fSubject->AttachObserver(a, kProtocolA);
  EXPECT_TRUE(fSubject->IsAttached(a, kProtocolA));
  EXPECT_FALSE(fSubject->IsAttached(a, kProtocolB));
  EXPECT_FALSE(fSubject->IsAttached(ISubject::AttachmentKind::kLazy, a, kProtocolA, kObserverIID));
  fSubject->Change(kChanged, kProtocolA);
  fSubject->DetachObserver(a, kProtocolA);
  fSubject->Change(kChanged, kProtocolA);
  EXPECT_FALSE(fSubject->IsAttached(a, kProtocolA));
  EXPECT_EQ(Log(), Lines{"A 80599@80429"});
}

TEST_F(SubjectTest, ChangedByReachesTheObserverAsSent) {
  // The sender's changedBy pointer is handed on unchanged; nil when it gave none.
  auto a = NewObserver("A");
  fSubject->AttachObserver(a, kProtocolA);
  int record = 7;
  fSubject->Change(kChanged, kProtocolA, &record);
  EXPECT_EQ(Test(a)->lastChangedBy, &record);
  fSubject->Change(kChanged, kProtocolA);
  EXPECT_EQ(Test(a)->lastChangedBy, nullptr);
}

TEST_F(SubjectTest, AttachmentChangesDuringDeliveryAreSafe) {
  // Table: what the first observer does while told -> who hears the change, and who hears the next.
  struct Case {
    const char* what;
    std::function<void(ISubject*, IObserver* self, IObserver* later, IObserver* fresh)> act;
    Lines first;
    Lines second;
  };
  const Case cases[] = {
      {"detaches itself", [](ISubject* s, IObserver* self, IObserver*, IObserver*) { s->DetachObserver(self, kProtocolA); },
       {"A 80599@80429", "B 80599@80429"}, {"B 80599@80429"}},
      {"detaches the later one", [](ISubject* s, IObserver*, IObserver* later, IObserver*) { s->DetachObserver(later, kProtocolA); },
       {"A 80599@80429"}, {"A 80599@80429"}},
      {"attaches a new one", [](ISubject* s, IObserver*, IObserver*, IObserver* fresh) { s->AttachObserver(fresh, kProtocolA); },
       {"A 80599@80429", "B 80599@80429"}, {"A 80599@80429", "B 80599@80429", "N 80599@80429"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InterfacePtr<ISubject> subject(static_cast<ISubject*>(CreateObject(kTestSubjectBoss, kSubjectIID)));
    auto a = NewObserver("A"), b = NewObserver("B"), n = NewObserver("N");
    subject->AttachObserver(a, kProtocolA);
    subject->AttachObserver(b, kProtocolA);
    bool once = true;
    Test(a)->onUpdate = [&](TestObserver&, ISubject* s) {
      if (once) c.act(s, a, b, n);
      once = false;
    };
    Log().clear();
    subject->Change(kChanged, kProtocolA);
    EXPECT_EQ(Log(), c.first);
    Log().clear();
    subject->Change(kChanged, kProtocolA);
    EXPECT_EQ(Log(), c.second);
  }
}

TEST_F(SubjectTest, ADisabledObserverStaysAttachedButHearsNothing) {
  // Disabled: silent; enabled again: told again.
  auto a = NewObserver("A");
  fSubject->AttachObserver(a, kProtocolA);
  a->SetEnabled(kFalse);
  fSubject->Change(kChanged, kProtocolA);
  EXPECT_TRUE(fSubject->IsAttached(a, kProtocolA));
  a->SetEnabled(kTrue);
  fSubject->Change(kUndone, kProtocolA);
  EXPECT_EQ(Log(), Lines{"A 80600@80429"});
}

TEST_F(SubjectTest, AnObserverThatGoesWithoutDetachingIsNeverToldAgain) {
  // The observer's destruction takes it off the subject, so a later change reaches only the living.
  auto a = NewObserver("A");
  auto b = NewObserver("B");
  fSubject->AttachObserver(a, kProtocolA);
  fSubject->AttachObserver(b, kProtocolA);
  a.reset();
  fSubject->Change(kChanged, kProtocolA);
  EXPECT_EQ(Log(), Lines{"B 80599@80429"});
}

TEST_F(SubjectTest, AnObserverMayReleaseTheLastReferenceToTheSubjectWhileTold) {
  // The delivery holds the subject until it ends; the later observer is still told.
  auto a = NewObserver("A"), b = NewObserver("B");
  ISubject* subject = fSubject.forget();
  subject->AttachObserver(a, kProtocolA);
  subject->AttachObserver(b, kProtocolA);
  Test(a)->onUpdate = [&](TestObserver&, ISubject* s) { s->Release(); };
  subject->Change(kChanged, kProtocolA);
  EXPECT_EQ(Log(), (Lines{"A 80599@80429", "B 80599@80429"}));
}

TEST_F(SubjectTest, AnAttachIIDTheBossLacksIsRefused) {
  // Attaching under an IID that the observer's boss does not answer attaches nothing.
  auto a = NewObserver("A");
  EXPECT_FALSE(fSubject->AttachObserver(a, kProtocolA, PMIID{80440}));
  EXPECT_FALSE(fSubject->AttachObserver(nullptr, kProtocolA));
  fSubject->Change(kChanged, kProtocolA);
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(SubjectTest, LazyObserversHearTheirChangesTogetherAtTheNextTurnOfTheIdleLoop) {
  // Nothing while the changes are sent; one LazyUpdate with both changes in order when the loop turns.
  auto lazy = NewObserver("L");
  auto now = NewObserver("N");
  fSubject->AttachObserver(ISubject::AttachmentKind::kLazy, lazy, kProtocolA, kObserverIID);
  fSubject->AttachObserver(now, kProtocolA);
  fSubject->Change(kChanged, kProtocolA);
  fSubject->Change(kUndone, kProtocolA);
  EXPECT_EQ(Log(), (Lines{"N 80599@80429", "N 80600@80429"}));
  Log().clear();
  IdleDriver::RunOnce();
  EXPECT_EQ(Log(), Lines{"L lazy@80429: 80599 80600"});
  Log().clear();
  IdleDriver::RunOnce();
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(SubjectTest, ALazyObserverDetachedBeforeTheFlushHearsNothing) {
  // Queued changes of an attachment that ended are dropped.
  auto lazy = NewObserver("L");
  fSubject->AttachObserver(ISubject::AttachmentKind::kLazy, lazy, kProtocolA, kObserverIID);
  fSubject->Change(kChanged, kProtocolA);
  fSubject->DetachObserver(ISubject::AttachmentKind::kLazy, lazy, kProtocolA, kObserverIID);
  NotificationUtils::FlushLazyNotifications();
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(SubjectTest, TheSessionApplicationAndWorkspaceHaveSubjects) {
  // The host puts a subject on the session, the application and the session workspace.
  ISession* session = GetExecutionContextSession();
  ASSERT_NE(session, nullptr);
  InterfacePtr<IQRUnknown> app(session->QueryApplication());
  InterfacePtr<IQRUnknown> ws(session->QueryWorkspace());
  EXPECT_TRUE(InterfacePtr<ISubject>(session, kSubjectIID));
  EXPECT_TRUE(InterfacePtr<ISubject>(app, kSubjectIID));
  EXPECT_TRUE(InterfacePtr<ISubject>(ws, kSubjectIID));
}

}  // namespace
}  // namespace notifytest

// The observer base: its attach IID, enabled state and the attach helpers that skip what is done.
#include "host/CObserver.h"

#include "NotifyTestSupport.h"

namespace notifytest {
namespace {

class CObserverTest : public NotifyFixture {};

TEST_F(CObserverTest, StartsEnabledUnderTheObserverIIDAndKeepsWhatIsSet) {
  // kObserverIID and enabled when made; the setters take effect.
  auto o = NewObserver("A");
  EXPECT_EQ(o->GetAttachIID(), kObserverIID);
  EXPECT_TRUE(o->IsEnabled());
  o->SetAttachIID(PMIID{80466});
  o->SetEnabled(kFalse);
  EXPECT_EQ(o->GetAttachIID(), PMIID{80466});
  EXPECT_FALSE(o->IsEnabled());
}

TEST_F(CObserverTest, AttachToAndDetachFromAreIdempotentAndIgnoreNil) {
  // Attaching twice gives one delivery; detaching twice and a nil subject do nothing.
  auto o = NewObserver("A");
  TestObserver* helper = Test(o);
  InterfacePtr<ISubject> subject(static_cast<ISubject*>(CreateObject(kTestSubjectBoss, kSubjectIID)));
  helper->AttachTo(subject, kProtocolA);
  helper->AttachTo(subject, kProtocolA);
  helper->AttachTo(nullptr, kProtocolA);
  EXPECT_TRUE(helper->IsAttachedTo(subject, kProtocolA));
  subject->Change(ChangeID{80599}, kProtocolA);
  EXPECT_EQ(Log().size(), 1u);
  helper->DetachFrom(subject, kProtocolA);
  helper->DetachFrom(subject, kProtocolA);
  EXPECT_FALSE(helper->IsAttachedTo(subject, kProtocolA));
  EXPECT_FALSE(helper->IsAttachedTo(nullptr, kProtocolA));
}

}  // namespace
}  // namespace notifytest

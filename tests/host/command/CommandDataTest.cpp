// The standard command data interfaces, on the host's generic signal boss that carries all three.
#include "host/ICommandData.h"

#include "CommandTestSupport.h"
#include "host/ISignalMgr.h"
#include "host/Session.h"

namespace cmdtest {
namespace {

class CommandDataTest : public CommandFixture {
 protected:
  template <class I>
  InterfacePtr<I> On(IID iid) {
    return InterfacePtr<I>(fBoss, iid);
  }
  InterfacePtr<IQRUnknown> fBoss{CreateObject(kSignalMgrBoss, kSignalMgrIID)};
};

TEST_F(CommandDataTest, TheDataStartNeutral) {
  // 0, a null reference and a null string until set.
  ASSERT_TRUE(fBoss);
  EXPECT_EQ(On<IIntData>(kCommandIntDataIID)->Get(), 0);
  EXPECT_TRUE(On<IUIDData>(kCommandItemListIID)->GetRef().IsNull());
  EXPECT_EQ(On<IUIDData>(kCommandItemListIID)->Instantiate(ITestNumber::kDefaultIID), nullptr);
  EXPECT_TRUE(On<IStringData>(kCommandStringDataIID)->GetString().IsNull());
}

TEST_F(CommandDataTest, TheDataKeepWhatIsSetAndTheObjectCanBeReached) {
  // The integer and the string come back as set; the reference names the object and instantiates it.
  ASSERT_TRUE(fBoss);
  On<IIntData>(kCommandIntDataIID)->Set(-12);
  EXPECT_EQ(On<IIntData>(kCommandIntDataIID)->Get(), -12);
  On<IStringData>(kCommandStringDataIID)->Set(QRString("TRVO_BleedSlug"));
  EXPECT_EQ(On<IStringData>(kCommandStringDataIID)->GetString().GetUTF8String(), "TRVO_BleedSlug");

  const UID item = NewItem(31);
  InterfacePtr<IUIDData> uid = On<IUIDData>(kCommandItemListIID);
  uid->Set(fDB, item);
  EXPECT_EQ(uid->GetDataBase(), fDB);
  EXPECT_EQ(uid->GetUID(), item);
  InterfacePtr<ITestNumber> n(static_cast<ITestNumber*>(uid->Instantiate(ITestNumber::kDefaultIID)));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->Get(), 31);

  // Set from an object: its boss's place; an object in no database gives a null reference.
  uid->Set(n.get());
  EXPECT_EQ(uid->GetRef(), UIDRef(fDB, item));
  uid->Set(static_cast<const IQRUnknown*>(fBoss.get()));
  EXPECT_TRUE(uid->GetRef().IsNull());
}

}  // namespace
}  // namespace cmdtest

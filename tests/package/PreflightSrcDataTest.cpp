// The source of a scripted book inventory on the application: an object kept alive while held.
#include "PackageTestSession.h"

#include "host/IInkResourceData.h"
#include "package/IPreflightSrcData.h"

namespace packagetest {
namespace {

class PreflightSrcDataTest : public PackageTest {};

TEST_F(PreflightSrcDataTest, StartsEmptyAndHoldsAValueWithoutObject) {
  // Nothing and 0 at first; Set(nil, 1) reads back nil and 1.
  InterfacePtr<IPreflightSrcData> data = OnApplication<IPreflightSrcData>();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->GetObject(), nullptr);
  EXPECT_EQ(data->GetValue(), 0u);
  data->Set(nullptr, 1);
  EXPECT_EQ(data->GetObject(), nullptr);
  EXPECT_EQ(data->GetValue(), 1u);
}

TEST_F(PreflightSrcDataTest, SettingTheHeldObjectKeepsItAlive) {
  // The holder's reference is the last one; setting the same object again must not let it die.
  InterfacePtr<IPreflightSrcData> data = OnApplication<IPreflightSrcData>();
  InterfacePtr<IQRUnknown> object(CreateObject(kInkResourceDataBoss, kBossInfoIID));
  ASSERT_TRUE(object);
  data->Set(object, 1);
  IQRUnknown* raw = object.get();
  object.reset();
  data->Set(raw, 1);
  ASSERT_EQ(data->GetObject(), raw);
  // Still a live boss: it answers a query.
  InterfacePtr<IQRUnknown> again(raw->QueryInterface(kBossInfoIID));
  EXPECT_TRUE(again);
  data->Set(nullptr, 0);
  EXPECT_EQ(data->GetObject(), nullptr);
}

}  // namespace
}  // namespace packagetest

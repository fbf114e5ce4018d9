// The wax adornment info: the adornment class of a run's adornment identifier.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightWaxAdornmentInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

TEST(PreflightWaxAdornmentInfoTest, KeepsTheAdornmentClass) {
  // An adornment's boss answers its class; a plain run's boss does not decode one; a fresh info has none.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  objectinstance::WaxRunBlock run;
  run.range.story = UID(812);
  run.adornment = ClassID(6000);
  InterfacePtr<IPreflightObject> adornment(
      session.Service()->CreatePreflightObject(objectinstance::MakeWaxRunObjectID(1, run)));
  InterfacePtr<IPreflightWaxAdornmentInfo> info(adornment, kPreflightWaxAdornmentInfoIID);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetAdornmentClass(), ClassID(6000));

  run.adornment = kInvalidClass;
  InterfacePtr<IPreflightObject> plain(
      session.Service()->CreatePreflightObject(objectinstance::MakeWaxRunObjectID(1, run)));
  InterfacePtr<IPreflightWaxAdornmentInfo> plainInfo(plain, kPreflightWaxAdornmentInfoIID);
  ASSERT_TRUE(plainInfo);
  EXPECT_EQ(plainInfo->GetAdornmentClass(), kInvalidClass);

  InterfacePtr<IPreflightWaxAdornmentInfo> fresh(static_cast<IPreflightWaxAdornmentInfo*>(
      CreateObject(kPreflightWaxObjectBoss, kPreflightWaxAdornmentInfoIID)));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->GetAdornmentClass(), kInvalidClass);
}

}  // namespace

// The wax info: the run value of a composed-run identifier.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "objectmodel/native/IPreflightWaxInfo.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

TEST(PreflightWaxInfoTest, KeepsTheRunValue) {
  // The value the run reported is handed back; this host composes no runs, so none is found again.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  objectinstance::WaxRunBlock run;
  run.range.story = UID(812);
  run.runValue = 0xCAFE;
  InterfacePtr<IPreflightObject> object(
      session.Service()->CreatePreflightObject(objectinstance::MakeWaxRunObjectID(1, run)));
  InterfacePtr<IPreflightWaxInfo> info(object, kPreflightWaxInfoIID);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetRunValue(), 0xCAFEu);
  EXPECT_EQ(info->QueryWaxRun(), nullptr);
}

}  // namespace

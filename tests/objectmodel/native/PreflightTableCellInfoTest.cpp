// The table-cell info: the table, frame and area of a table-area identifier.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

TEST(PreflightTableCellInfoTest, DecodesTableAndFrameAreas) {
  // An area of the whole table has frame UID 0; an area in a frame names the frame.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  struct Case {
    objectinstance::TableAreaBlock block;
    ClassID type;
    uint32 frame;
  };
  const Case cases[] = {{{kInvalidUID, UID(207), 1, 2, 3, 4}, kOTTableArea, 0},
                        {{UID(55), UID(207), 1, 2, 3, 4}, kOTTableFrameArea, 55}};
  for (const Case& c : cases) {
    const PreflightObjectID id = objectinstance::MakeTableAreaObjectID(1, c.block);
    EXPECT_EQ(id.GetClassID(), c.type);
    InterfacePtr<IPreflightObject> object(session.Service()->CreatePreflightObject(id));
    InterfacePtr<IPreflightTableCellInfo> info(object, kPreflightTableCellInfoIID);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFrameRef().GetUID(), UID(c.frame));
    EXPECT_EQ(info->GetTableRef().GetUID(), UID(207));
    EXPECT_EQ(info->GetCellArea(), (GridArea{1, 2, 3, 4}));
  }
}

TEST(PreflightTableCellInfoTest, AnInfoNeverDecodedNamesNoCells) {
  // Before InitFromObjectID, and for an identifier that is no table area, the area is four kBadCoord.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  InterfacePtr<IPreflightTableCellInfo> fresh(static_cast<IPreflightTableCellInfo*>(
      CreateObject(kPreflightTableCellObjectBoss, kPreflightTableCellInfoIID)));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->GetCellArea(), (GridArea{kBadCoord, kBadCoord, kBadCoord, kBadCoord}));
  fresh->InitFromObjectID();
  EXPECT_TRUE(fresh->GetCellArea().IsBad());
  EXPECT_EQ(fresh->GetTableRef(), UIDRef(nullptr, kInvalidUID));
}

}  // namespace

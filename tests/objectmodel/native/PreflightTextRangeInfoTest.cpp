// The text-range info: which types it decodes, the start it answers and the fresh block it keeps
// for anything else.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

objectinstance::TextRangeBlock Range(uint32 story, uint32 offset, uint32 length) {
  objectinstance::TextRangeBlock block;
  block.story = UID(story);
  block.offsetInParcel = offset;
  block.length = length;
  return block;
}

InterfacePtr<IPreflightTextRangeInfo> InfoOf(IPreflightObjectModelService* service,
                                             const PreflightObjectID& id) {
  InterfacePtr<IPreflightObject> object(service->CreatePreflightObject(id));
  return InterfacePtr<IPreflightTextRangeInfo>(object, kPreflightTextRangeInfoIID);
}

TEST(PreflightTextRangeInfoTest, DecodesTextRangesCharactersRunsAndAdornments) {
  // The four text kinds are decoded; a whole parcel keeps the fresh block (no story, length 0).
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  objectinstance::WaxRunBlock run;
  run.range = Range(812, 1045, 7);
  run.adornment = ClassID(6000);
  struct Case {
    PreflightObjectID id;
    uint32 story;
    int32 start;
    uint32 length;
  };
  const Case cases[] = {
      {objectinstance::MakeTextRangeObjectID(kOTTextRange, 1, Range(812, 1045, 3)), 812, 1045, 3},
      {objectinstance::MakeTextRangeObjectID(kOTTextCharacter, 1, Range(812, 20, 1)), 812, 20, 1},
      {objectinstance::MakeWaxRunObjectID(1, run), 812, 1045, 7},
      {objectinstance::MakeTextRangeObjectID(kOTTextParcel, 1, Range(812, 0, 90)), 0, 0, 0},
  };
  for (const Case& c : cases) {
    InterfacePtr<IPreflightTextRangeInfo> info = InfoOf(session.Service(), c.id);
    ASSERT_TRUE(info) << c.id.GetClassID().Get();
    EXPECT_EQ(info->GetStoryRef().GetUID(), UID(c.story));
    EXPECT_EQ(info->GetStartIndex(), c.start);
    EXPECT_EQ(info->GetLength(), c.length);
    EXPECT_EQ(info->GetThreadOwnerUID(), kInvalidUID);
    EXPECT_EQ(info->QueryTextModel(), nullptr);
  }
}

TEST(PreflightTextRangeInfoTest, AStartWithinAParcelNeedsItsParcelList) {
  // A block that names a story thread keeps its start relative to a parcel this host cannot find: 0.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  objectinstance::TextRangeBlock block = Range(812, 15, 2);
  block.threadOwner = UID(900);
  block.threadKey = 3;
  block.parcelKey = 11;
  InterfacePtr<IPreflightTextRangeInfo> info =
      InfoOf(session.Service(), objectinstance::MakeTextRangeObjectID(kOTTextRange, 1, block));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetStartIndex(), 0);
  EXPECT_EQ(info->GetParcelOffset(), 15u);
  EXPECT_EQ(info->GetParcelKey(), 11u);
  EXPECT_EQ(info->GetThreadKey(), 3u);
  EXPECT_EQ(info->GetThreadOwnerUID(), UID(900));
}

}  // namespace

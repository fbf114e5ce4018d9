// The text-range info: which types it decodes, the start it answers and the fresh block it keeps
// for anything else.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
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
  // Document 1 is not open, so no parcel list is found and every start is 0.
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
      {objectinstance::MakeTextRangeObjectID(kOTTextRange, 1, Range(812, 1045, 3)), 812, 0, 3},
      {objectinstance::MakeTextRangeObjectID(kOTTextCharacter, 1, Range(812, 20, 1)), 812, 0, 1},
      {objectinstance::MakeWaxRunObjectID(1, run), 812, 0, 7},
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

TEST(PreflightTextRangeInfoTest, StartsComeBackFromTheirParcel) {
  // Built from a real story, a range's start is found again through its thread and parcel, also
  // for text of the second frame and of a story that no frame shows.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  IDocument* doc = session.Open("text.qdoc");
  ASSERT_NE(doc, nullptr) << session.problem();
  InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  for (auto [story, start] : {std::pair{100u, 0}, {100u, 5}, {100u, 70}, {110u, 31}}) {
    PreflightObjectID id;
    utils->MakeTextRangeObjectID(id, UIDRef(::GetDataBase(doc), UID(story)), start, 4);
    InterfacePtr<IPreflightTextRangeInfo> info = InfoOf(session.Service(), id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetStartIndex(), start) << story;
    EXPECT_EQ(info->GetThreadOwnerUID(), UID(story)) << "a story owns its own thread";
  }
}

}  // namespace

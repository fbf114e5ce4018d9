// Anchored objects in the story pass of the inventory walk. An anchored object that has not exactly
// one child is passed over alone: the scan goes on with the rest of the story, so an anchored frame
// with an embedded picture after it is still found (the original ended the story's scan there). And
// over a real document: inlines (a group, a frame with one picture, an empty frame) in a story.
#include "package/InventoryWalk.h"

#include <algorithm>
#include <vector>

#include "PackageTestSession.h"
#include "host/IAnchoredItemPosition.h"
#include "host/IOwnedItemStrand.h"
#include "host/IPlacedGraphic.h"
#include "host/IRelatedObjects.h"
#include "host/IStrand.h"
#include "host/ITextModel.h"
#include "host/TextIDs.h"
#include "package/PreflightData.h"

namespace packagetest {
namespace {

constexpr ImplementationID kModelImpl{0x7F600101}, kStrandImpl{0x7F600102}, kOwnedImpl{0x7F600103},
    kBadRelatedImpl{0x7F600104}, kBadPositionImpl{0x7F600105};
constexpr ClassID kStoryBoss{0x7F600110}, kStrandBoss{0x7F600111}, kBadAnchorBoss{0x7F600112};

// A story of twelve characters whose owned-item runs are [0, 3), [3, 4), [4, 8), [8, 9), [9, 12):
// at 3 an anchored object of two children, at 8 the fixture's inline frame holding one picture.
constexpr int32 kLength = 12;
constexpr UID kGoodInline{120}, kPicture{122};
struct Scene {
  static inline IDataBase* db = nullptr;
  static inline UID bad;
  static inline std::vector<int32> asked;
};

class FakeStrand : public CQRUnknown<IStrand> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetLength() const override { return kLength; }
  int32 GetRunStart(int32 i) const override { return i < 3 ? 0 : i < 4 ? 3 : i < 8 ? 4 : i < 9 ? 8 : 9; }
  int32 GetRunLength(int32 i) const override { return i < 3 ? 3 : i < 4 ? 1 : i < 8 ? 4 : i < 9 ? 1 : 3; }
};
class FakeOwned : public CQRUnknown<IOwnedItemStrand> {
 public:
  using CQRUnknown::CQRUnknown;
  IQRUnknown* QueryOwnedItem(int32 index, IID iid) const override {
    Scene::asked.push_back(index);
    if (index == 3) return Scene::db->Instantiate(Scene::bad, iid);
    if (index == 8) return Scene::db->Instantiate(kGoodInline, iid);
    return nullptr;
  }
  void GetOwnedItems(int32, int32, UIDList*) const override {}
};
class FakeModel : public CQRUnknown<ITextModel> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 TotalLength() const override { return kLength; }
  int32 GetPrimaryStoryThreadSpan() const override { return kLength; }
  UIDRef GetStoryRef() const override { return ::GetUIDRef(this); }
  IFrameList* QueryFrameList() const override { return nullptr; }
  IStoryThread* QueryStoryThread(int32, int32*, int32*) const override { return nullptr; }
  RangeData GetStoryThreadRange(int32) const override { return {}; }
  int32 FindStoryThreadStart(UID, uint32) const override { return -1; }
  IQRUnknown* QueryWaxStrand() const override { return nullptr; }
  IQRUnknown* QueryStrand(ClassID strand, IID iid) const override {
    if (strand != kOwnedItemStrand) return nullptr;
    InterfacePtr<IQRUnknown> s(CreateObject(kStrandBoss, kBossInfoIID));
    return s ? s->QueryInterface(iid) : nullptr;
  }
  IQRUnknown* QueryPreferences(IID) const override { return nullptr; }
};
// The anchored object of two children (the fixture's group and its empty frame).
class BadRelated : public CQRUnknown<IRelatedObjects> {
 public:
  using CQRUnknown::CQRUnknown;
  UID GetUID() const override { return ::GetUID(this); }
  UID GetParentUID() const override { return kInvalidUID; }
  IQRUnknown* QueryParent(IID) const override { return nullptr; }
  int32 GetChildCount() const override { return 2; }
  UID GetChildUID(int32 i) const override { return i == 0 ? UID(111) : i == 1 ? UID(131) : kInvalidUID; }
  IQRUnknown* QueryChild(int32 i, IID iid) const override { return Scene::db->Instantiate(GetChildUID(i), iid); }
  UID GetSpreadUID() const override { return kInvalidUID; }
  UID GetLayerUID() const override { return kInvalidUID; }
  IQRUnknown* QueryDrawingOwner(IID) const override { return nullptr; }
  UIDList GetDescendants(IID, int32) const override { return UIDList(Scene::db); }
};
class BadPosition : public CQRUnknown<IAnchoredItemPosition> {
 public:
  using CQRUnknown::CQRUnknown;
  ITextModel* QueryTextModel() const override { return nullptr; }
  int32 GetTextIndex() const override { return 3; }
  UID GetFrameUID() const override { return kInvalidUID; }
  IQRUnknown* QueryParentObject(IID) const override { return nullptr; }
};

class AnchoredWalkTest : public PackageTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    using hostkernel::MakeHostImplementation;
    set.implementations.push_back(MakeHostImplementation<FakeModel>(kModelImpl, "AnchoredFakeModel"));
    set.implementations.push_back(MakeHostImplementation<FakeStrand>(kStrandImpl, "AnchoredFakeStrand"));
    set.implementations.push_back(MakeHostImplementation<FakeOwned>(kOwnedImpl, "AnchoredFakeOwned"));
    set.implementations.push_back(MakeHostImplementation<BadRelated>(kBadRelatedImpl, "AnchoredBadRelated"));
    set.implementations.push_back(MakeHostImplementation<BadPosition>(kBadPositionImpl, "AnchoredBadPosition"));
    set.classes.push_back({kStoryBoss, "AnchoredFakeStoryBoss", {}, {{kTextModelIID, kModelImpl}}});
    set.classes.push_back(
        {kStrandBoss, "AnchoredFakeStrandBoss", {}, {{kStrandIID, kStrandImpl}, {kOwnedItemStrandIID, kOwnedImpl}}});
    set.classes.push_back({kBadAnchorBoss,
                           "AnchoredBadAnchorBoss",
                           {},
                           {{kRelatedObjectsIID, kBadRelatedImpl}, {kAnchoredItemPositionIID, kBadPositionImpl}}});
  }
  static bool Holds(const UIDList& list, UID item) {
    const auto& u = list.UIDs();
    return std::find(u.begin(), u.end(), item) != u.end();
  }
  // The placed-content interfaces come with the placed branch; before, pictures show no content.
  static bool PlacedContentKnown(IDataBase* db) {
    InterfacePtr<IPlacedGraphic> g(static_cast<IPlacedGraphic*>(db->Instantiate(kPicture, IPlacedGraphic::kDefaultIID)));
    return bool(g);
  }
};

TEST_F(AnchoredWalkTest, AnAnchoredObjectWithoutExactlyOneChildIsPassedOverAlone) {
  IDocument* doc = Open(FixturePath("anchored.qdoc"));
  ASSERT_TRUE(doc);
  IDataBase* db = doc->GetDocDataBase();
  Scene::db = db;
  Scene::bad = db->NewUID(kBadAnchorBoss);
  Scene::asked.clear();
  InterfacePtr<ITextModel> model(static_cast<ITextModel*>(db->Instantiate(db->NewUID(kStoryBoss), kTextModelIID)));
  ASSERT_TRUE(model);
  InterfacePtr<package::PreflightData> data = package::InventoryOf(doc);
  package::InventoryWalk(*data, doc).ScanStory(model);
  // Every run is looked at, those after the object of two children too.
  EXPECT_EQ(Scene::asked, (std::vector<int32>{0, 3, 4, 8, 9}));
  if (!PlacedContentKnown(db)) GTEST_SKIP() << "placed content (IPlacedGraphic) is not in this host yet";
  EXPECT_TRUE(Holds(data->GetEmbeddedItems(), kPicture)) << "the embedded picture after the object was missed";
  EXPECT_FALSE(Holds(data->GetEmbeddedItems(), UID(113))) << "nothing of the passed-over object is taken";
}

TEST_F(AnchoredWalkTest, InlinesOfARealStory) {
  // The group's picture is found by the graphic visit of the inline's images; the frame's picture
  // also as the one grandchild; the empty frame gives nothing. The scan reaches all three inlines.
  IDocument* doc = Open(FixturePath("anchored.qdoc"));
  ASSERT_TRUE(doc);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<package::PreflightData> data = package::InventoryOf(doc);
  data->Preflight();
  ASSERT_TRUE(data->IsPreflighted());
  if (!PlacedContentKnown(db)) GTEST_SKIP() << "placed content (IPlacedGraphic) is not in this host yet";
  EXPECT_TRUE(Holds(data->GetEmbeddedItems(), kPicture));
  EXPECT_TRUE(Holds(data->GetEmbeddedItems(), UID(113)));
  EXPECT_FALSE(Holds(data->GetEmbeddedItems(), UID(131)));
}

}  // namespace
}  // namespace packagetest

// The story pass of the inventory walk over a stand-in text model: runs that the strands report as
// empty cannot hold the walk, and a chunk asking for the fonts of the one before adds nothing.
#include "package/InventoryWalk.h"

#include "PackageTestSession.h"
#include "host/IDocFontList.h"
#include "host/IFontReference.h"
#include "host/IOwnedItemStrand.h"
#include "host/IStrand.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/TextIDs.h"
#include "package/PreflightData.h"

namespace packagetest {
namespace {

constexpr ImplementationID kModelImpl{0x7F600001}, kScannerImpl{0x7F600002}, kStrandImpl{0x7F600003},
    kOwnedImpl{0x7F600004}, kReferenceImpl{0x7F600005};
constexpr ClassID kStoryBossForTest{0x7F600010}, kStrandBossForTest{0x7F600011}, kAttributesBoss{0x7F600012};

// A story of twelve characters: a run [0, 3), an empty run reported at 3, then [4, 12), all in one
// font. The strands count how often they are asked, so a walk that would never end shows.
struct Story {
  static inline UID family;
  static inline int asked = 0;
};
constexpr int32 kLength = 12;
constexpr int kMaxAsks = 1000;

class FakeStrand : public CQRUnknown<IStrand> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetLength() const override { return kLength; }
  int32 GetRunStart(int32 i) const override { return i < 3 ? 0 : i == 3 ? 3 : 4; }
  int32 GetRunLength(int32 i) const override {
    // Past any sane number of questions the run ends the story, so a stuck walk still ends.
    if (++Story::asked > kMaxAsks) return kLength - GetRunStart(i);
    return i < 3 ? 3 : i == 3 ? 0 : 8;
  }
};
class FakeOwned : public CQRUnknown<IOwnedItemStrand> {
 public:
  using CQRUnknown::CQRUnknown;
  IQRUnknown* QueryOwnedItem(int32, IID) const override { return nullptr; }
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
    if (strand != kOwnedItemStrand && strand != kCharAttrStrand) return nullptr;
    InterfacePtr<IQRUnknown> s(CreateObject(kStrandBossForTest, kBossInfoIID));
    return s ? s->QueryInterface(iid) : nullptr;
  }
  IQRUnknown* QueryPreferences(IID) const override { return nullptr; }
};
class FakeScanner : public CQRUnknown<ITextScanner> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 CopyText(int32, int32 length, WideString* out) const override {
    *out = WideString(std::u16string(size_t(std::max(0, length)), u'a'));
    return length;
  }
  IQRUnknown* QueryAttributeSetAt(int32, int32, int32) const override { return CreateObject(kAttributesBoss, kFontReferenceIID); }
  IQRUnknown* QueryFont(uint32, int32) const override { return nullptr; }
  IQRUnknown* QueryAttributeOverRange(ClassID, int32, int32, IID) const override { return nullptr; }
  void CollectAttributes(AttributeBossList*, const ClassID*, int32, int32, int32, int32, int32) const override {}
};
class FakeReference : public CQRUnknown<IFontReference> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetKind() const override { return fontnum::kFontReferenceNone; }
  UID GetFontUID() const override { return Story::family; }
  QRString GetStyleName() const override { return QRString(std::string_view("Book")); }
  UID GetSecondFontUID() const override { return kInvalidUID; }
  QRString GetSecondStyleName() const override { return {}; }
};

class InventoryWalkTest : public PackageTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    using hostkernel::MakeHostImplementation;
    set.implementations.push_back(MakeHostImplementation<FakeModel>(kModelImpl, "FakeModel"));
    set.implementations.push_back(MakeHostImplementation<FakeScanner>(kScannerImpl, "FakeScanner"));
    set.implementations.push_back(MakeHostImplementation<FakeStrand>(kStrandImpl, "FakeStrand"));
    set.implementations.push_back(MakeHostImplementation<FakeOwned>(kOwnedImpl, "FakeOwned"));
    set.implementations.push_back(MakeHostImplementation<FakeReference>(kReferenceImpl, "FakeReference"));
    set.classes.push_back(
        {kStoryBossForTest, "FakeStoryBoss", {}, {{kTextModelIID, kModelImpl}, {kTextScannerIID, kScannerImpl}}});
    set.classes.push_back(
        {kStrandBossForTest, "FakeStrandBoss", {}, {{kStrandIID, kStrandImpl}, {kOwnedItemStrandIID, kOwnedImpl}}});
    set.classes.push_back({kAttributesBoss, "FakeAttributesBoss", {}, {{kFontReferenceIID, kReferenceImpl}}});
  }
};

TEST_F(InventoryWalkTest, AnEmptyRunNeitherHoldsTheWalkNorHidesTheRestOfTheStory) {
  // Both scans step past the empty run: the strands are asked a handful of times, and the text's one
  // font is recorded once (the chunk after the empty run asks for the same fonts).
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<IDocFontList> families(static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(kDocFontListIID)));
  Story::family = families->FindFamilyUID(QRString(std::string_view("DejaVu Sans")));
  Story::asked = 0;
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<ITextModel> model(static_cast<ITextModel*>(db->Instantiate(db->NewUID(kStoryBossForTest), kTextModelIID)));
  ASSERT_TRUE(model);
  InterfacePtr<package::PreflightData> data = package::InventoryOf(doc);
  package::InventoryWalk(*data, doc).ScanStory(model);
  EXPECT_LT(Story::asked, 20) << "the walk kept asking for the empty run";
  ASSERT_EQ(data->GetFontRecordCount(), 1u);
  EXPECT_EQ(data->GetFontRecord(0)->GetName().GetUTF8String(), "DejaVu Sans");
  EXPECT_EQ(data->GetFontRecord(0)->GetStatus(), package::kFontInstalled);
}

}  // namespace
}  // namespace packagetest

// The document model's utilities: natures and visibility of items, owning pages, units, page sizes.
#include <gtest/gtest.h>

#include "document/DocumentModel.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IGeometry.h"
#include "host/IItemAttributes.h"
#include "host/IItemVisibilityUtils.h"
#include "host/ILayoutUtils.h"
#include "host/IMeasurementUnits.h"
#include "host/INonPrintUtils.h"
#include "host/IPageItemNameUtils.h"
#include "host/IPageItemUtils.h"
#include "host/IPageNamePrefs.h"
#include "host/IPageSizeUtils.h"
#include "host/IRelatedObjects.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

class DocumentUtilsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok());
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(
        QLFile(std::string(QUILL_TEST_DIR) + "/fixtures/model.qdoc"), hostdoc::OpenMode::kNormal, &raw);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(raw);
    fDB = raw->GetDocDataBase();
    InterfacePtr<ISpreadList> spreads(fDoc, kSpreadListIID);
    fSpread = spreads->GetNthSpreadUID(1);
    InterfacePtr<IRelatedObjects> spread(
        static_cast<IRelatedObjects*>(fDB->Instantiate(fSpread, kRelatedObjectsIID)));
    // Depth first: rect, group, its two children, frame, image (Art); oval (Hidden); rect (Notes).
    fItems = spread->GetDescendants(kGeometryIID, 0);
  }
  void TearDown() override {
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }
  UIDRef Ref(int32 i) { return UIDRef(fDB, fItems[i]); }
  template <class I>
  InterfacePtr<I> Utils() {
    return InterfacePtr<I>(static_cast<I*>(UtilsBoss::QueryUtils(I::kDefaultIID)));
  }

  hostkernel::ScopedSession fSession;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  UID fSpread;
  UIDList fItems;
};

TEST_F(DocumentUtilsTest, NaturesOfItems) {
  // The page-item utilities tell groups, frames and graphics apart.
  ASSERT_EQ(fItems.Length(), 8);
  auto u = Utils<IPageItemUtils>();
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->IsGroup(Ref(1)));
  EXPECT_TRUE(u->IsGraphicFrame(Ref(4)));
  EXPECT_TRUE(u->IsFilledGraphicFrame(Ref(4)));
  EXPECT_TRUE(u->IsGraphic(Ref(5)));
  EXPECT_FALSE(u->IsGraphic(Ref(4)));
  EXPECT_FALSE(u->IsTextFrame(Ref(0)));
  EXPECT_FALSE(u->IsPageItem(UIDRef(fDB, fSpread)));
  EXPECT_TRUE(u->IsPageItem(Ref(3)));
}

TEST_F(DocumentUtilsTest, VisibilityAndNonPrinting) {
  // Layers and parents decide whether an item shows and prints.
  auto vis = Utils<IItemVisibilityUtils>();
  auto np = Utils<INonPrintUtils>();
  struct Case {
    int32 item;
    bool visible, printing;
    int32 nonPrinting;
  };
  const Case cases[] = {
      {0, true, true, 0},    // on Art
      {2, true, false, 1},   // non-printing child of the group
      {3, true, true, 0},    // its sibling
      {6, false, false, 0},  // on the hidden layer
      {7, true, false, 1},   // on the non-printing layer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bool(vis->IsItemVisible(Ref(c.item))), c.visible) << c.item;
    EXPECT_EQ(bool(vis->IsItemPrinting(Ref(c.item))), c.printing) << c.item;
    InterfacePtr<IItemAttributes> attrs(
        static_cast<IItemAttributes*>(fDB->Instantiate(fItems[c.item], kItemAttributesIID)));
    int32 flag = -1;
    np->TestNonPrinting(&flag, attrs);
    EXPECT_EQ(flag, c.nonPrinting) << c.item;
  }
}

TEST_F(DocumentUtilsTest, OwnerPages) {
  // An item belongs to the page under its centre; off the pages, to its spread with flag 1.
  auto layout = Utils<ILayoutUtils>();
  InterfacePtr<ISpread> spread(static_cast<ISpread*>(fDB->Instantiate(fSpread, kSpreadIID)));
  EXPECT_EQ(layout->GetOwnerPageUID(Ref(0), 1), spread->GetNthPageUID(0));
  EXPECT_EQ(layout->GetOwnerPageUID(Ref(1), 1), spread->GetNthPageUID(1));
  EXPECT_EQ(layout->GetOwnerPageUID(Ref(3), 1), spread->GetNthPageUID(1)) << "a nested item at 700, 100";
  EXPECT_EQ(layout->GetOwnerPageUID(UIDRef(fDB, fSpread), 1), fSpread);
  EXPECT_EQ(layout->GetOwnerPageUID(UIDRef(fDB, fSpread), 0), kInvalidUID);
  EXPECT_EQ(layout->GetOwnerPageUID(UIDRef(fDB, spread->GetNthPageUID(1)), 0), spread->GetNthPageUID(1));
}

TEST_F(DocumentUtilsTest, LengthsInUnits) {
  // Lengths are written in each unit with trailing zeros dropped; picas as picas and points.
  auto mu = Utils<IMeasurementUnits>();
  struct Case {
    QRReal points;
    IUnitPrefs::Unit unit;
    const char* text;
  };
  const Case cases[] = {
      {36, IUnitPrefs::kPoints, "36 pt"},          {18, IUnitPrefs::kPicas, "1p6"},
      {72, IUnitPrefs::kInches, "1 in"},           {8.50394, IUnitPrefs::kMillimeters, "3 mm"},
      {28.3465, IUnitPrefs::kCentimeters, "1 cm"}, {9.5, IUnitPrefs::kPoints, "9.5 pt"},
  };
  for (const Case& c : cases) {
    QRString s;
    mu->FormatLength(c.points, c.unit, 2, &s);
    EXPECT_EQ(s.GetUTF8String(), c.text) << c.points;
  }
  EXPECT_DOUBLE_EQ(mu->UnitsToPoints(210, IUnitPrefs::kMillimeters), 595.275590551181);
}

TEST_F(DocumentUtilsTest, PageSizeDescriptionsAndBoundsKinds) {
  // Standard sizes are named either way up; others are given in points.
  auto ps = Utils<IPageSizeUtils>();
  struct Case {
    QRPageSize size;
    const char* text;
  };
  const Case cases[] = {{QRPageSize(612, 792), "Letter"},
                        {QRPageSize(792, 612), "Letter"},
                        {QRPageSize(595.28, 841.89), "A4"},
                        {QRPageSize(500, 500), "500 x 500 pt"},
                        {QRPageSize(300, 400, 2, 2), "600 x 800 pt"}};
  for (const Case& c : cases) {
    QRString s;
    ps->GetPageSizeDescription(c.size, &s);
    EXPECT_EQ(s.GetUTF8String(), c.text);
  }
  EXPECT_EQ(Geometry::ResolvePreferredBounds(1), 1);
  EXPECT_EQ(Geometry::ResolvePreferredBounds(3), 2);
  EXPECT_EQ(Geometry::ResolvePreferredBounds(7), 0);
  auto names = Utils<IPageItemNameUtils>();
  QRString n;
  names->GetItemName(Ref(0), &n);
  EXPECT_TRUE(n.IsEmpty());
}

TEST_F(DocumentUtilsTest, SessionPageNamingPreference) {
  // The session workspace carries the page-naming preference, section names by default.
  InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
  InterfacePtr<IPageNamePrefs> prefs(ws, kPageNamePrefsIID);
  ASSERT_TRUE(prefs);
  EXPECT_FALSE(prefs->IsAbsoluteNumbering());
  prefs->SetAbsoluteNumbering(kTrue);
  EXPECT_TRUE(prefs->IsAbsoluteNumbering());
}

}  // namespace

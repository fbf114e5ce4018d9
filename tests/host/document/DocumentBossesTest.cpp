// Drawing items for inspection with its flags, and ink reports of drawn items.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/ICallback.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IInk.h"
#include "host/IInkResourceData.h"
#include "host/IItemInks.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/ISpreadList.h"
#include "host/ISwatchUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

// Records what a drawing reports: the items' UIDs and their bounds in the drawing.
class Recorder : public ICallback {
 public:
  void Callback(IQRUnknown* item, const QRMatrix& m) override {
    uids.push_back(::GetUID(item));
    InterfacePtr<IPageItem> pi(item, kPageItemIID);
    bounds.push_back(pi->GetBounds(m, IPageItem::kPathBounds));
  }
  std::vector<UID> uids;
  std::vector<QRRect> bounds;
};

// Collects the names of reported inks.
class InkNames : public IInkResourceData {
 public:
  explicit InkNames(IDataBase* db) : fDB(db) {}
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  void BeginItem(UID) override {}
  void EndItem(UID) override {}
  void AddInk(UID ink) override { Name(ink); }
  void AddSwatch(UID) override { used = true; }
  void AddInkByName(const QRString& n) override { names.insert(n.GetUTF8String()); }
  void AddProcessInks() override { used = true; }
  void AddSpotInk(UID ink) override { Name(ink); }
  bool16 IsUsed() const override { return used; }
  IQRUnknown* QueryDrawingPrefs() const override { return nullptr; }
  int32 GetFlags() const override { return 0; }
  int32 GetInkCount() const override { return 0; }
  UID GetNthInk(int32) const override { return kInvalidUID; }
  void Reset() override { used = false, names.clear(); }
  bool16 WantsSeparations() const override { return kFalse; }
  void SetSeparations(bool16) override {}
  bool16 WantsOverprintPreview() const override { return kFalse; }
  void SetOverprintPreview(bool16) override {}
  bool used = false;
  std::set<std::string> names;

 private:
  void Name(UID ink) {
    InterfacePtr<IInk> i(static_cast<IInk*>(fDB->Instantiate(ink, kInkIID)));
    QRString n;
    if (i) i->GetName(&n);
    names.insert(n.GetUTF8String());
    used = true;
  }
  IDataBase* fDB;
};

class DocumentBossesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok());
    IDocument* doc = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(
        QLFile(std::string(QUILL_TEST_DIR) + "/fixtures/model.qdoc"), hostdoc::OpenMode::kNormal, &doc);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(doc);
    fDB = doc->GetDocDataBase();
    InterfacePtr<ISpreadList> spreads(fDoc, kSpreadListIID);
    fSpread = spreads->GetNthSpreadUID(1);
  }
  void TearDown() override {
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }
  Recorder Draw(UID what, int32 flags) {
    Recorder r;
    InterfacePtr<IPageItem> pi(static_cast<IPageItem*>(fDB->Instantiate(what, kPageItemIID)));
    pi->Draw(QRMatrix(), &r, flags);
    return r;
  }
  UID Page(int32 i) {
    InterfacePtr<IDocItemList> pages(fDoc, kDocItemListIID);
    return pages->GetNthPageUID(i);
  }

  hostkernel::ScopedSession fSession;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  UID fSpread;
};

TEST_F(DocumentBossesTest, DrawFlagsChooseWhatIsDrawn) {
  // Each flag leaves out its kind of item; nested items come after their parent.
  struct Case {
    int32 flags;
    size_t count;
  };
  // The spread holds 5 top-level items (one on the hidden layer, one on the non-printing layer), a
  // group with two children (one non-printing) and a frame with its image: 8 items in all.
  const Case cases[] = {
      {DrawFlags::kNone, 8},
      {DrawFlags::kSkipHiddenLayers, 7},
      {DrawFlags::kSkipNonPrintingLayers, 7},
      {DrawFlags::kSkipHiddenLayers | DrawFlags::kSkipNonPrintingLayers, 6},
      // A drawing for output leaves nothing out by itself: non-printing items go when a draw-event
      // handler's watch says so.
      {DrawFlags::kDrawForOutput, 8},
      {DrawFlags::kDrawMasterItems, 9},  // the master's rectangle under the first page
      {DrawFlags::kDrawMasterItems | DrawFlags::kSkipMasterItems, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(fSpread, c.flags).uids.size(), c.count) << c.flags;
}

TEST_F(DocumentBossesTest, DrawingAPageShowsWhatTouchesIt) {
  // A page draws the items of its spread that touch it, and its master's items placed on it.
  Recorder first = Draw(Page(1), DrawFlags::kDrawMasterItems | DrawFlags::kSkipHiddenLayers);
  // Master rectangle, the black rectangle, the notes rectangle (its layer is visible).
  ASSERT_EQ(first.uids.size(), 3u);
  EXPECT_EQ(first.bounds[0], QRRect(0, 760, 600, 800));
  EXPECT_EQ(first.bounds[1], QRRect(10, 10, 110, 110));
  Recorder second = Draw(Page(2), DrawFlags::kNone);
  // The group at x 700 (with both children) and the frame at 700, 400 with its image, scaled by half.
  ASSERT_EQ(second.uids.size(), 5u);
  EXPECT_EQ(second.bounds[0], QRRect(700, 100, 800, 200));
  EXPECT_EQ(second.bounds[4], QRRect(700, 400, 800, 500));
  EXPECT_TRUE(Draw(Page(3), DrawFlags::kDrawMasterItems).uids.empty())
      << "a page without items or master is blank";
}

TEST_F(DocumentBossesTest, ItemsReportTheirInks) {
  // Fills report the plates they reach; paper reports nothing; a placed file without stated inks
  // prints with the process inks; the master's spot swatch reports its own ink.
  Recorder r = Draw(fSpread, DrawFlags::kDrawMasterItems);
  std::vector<std::set<std::string>> reported;
  for (UID item : r.uids) {
    InkNames inks(fDB);
    InterfacePtr<IItemInks> ii(static_cast<IItemInks*>(fDB->Instantiate(item, kItemInksIID)));
    ASSERT_TRUE(ii);
    ii->ReportInks(&inks);
    reported.push_back(inks.names);
  }
  const std::set<std::string> black{"Process Black"};
  const std::set<std::string> process{"Process Cyan", "Process Magenta", "Process Yellow", "Process Black"};
  ASSERT_EQ(reported.size(), 9u);
  EXPECT_EQ(reported[0], std::set<std::string>{"Gold"});
  EXPECT_EQ(reported[1], black);
  EXPECT_EQ(reported[2], std::set<std::string>{}) << "a group has no paint of its own";
  EXPECT_EQ(reported[3], black);
  EXPECT_EQ(reported[4], std::set<std::string>{}) << "paper marks no plate";
  EXPECT_EQ(reported[6], process) << "the placed image";
}

TEST_F(DocumentBossesTest, HostInkResourceListsEachInkOnce) {
  // The host's collecting resource lists every reported ink once, in the order first reported;
  // an output drawing over all content (0x210) keeps hidden layers and non-printing items.
  Recorder r = Draw(fSpread, DrawFlags::kDrawMasterItems | DrawFlags::kDrawForOutput);
  EXPECT_EQ(r.uids.size(), 9u);
  InterfacePtr<IInkResourceData> res(
      static_cast<IInkResourceData*>(CreateObject(kInkResourceDataBoss, kInkResourceDataIID)));
  ASSERT_TRUE(res);
  for (UID item : r.uids) {
    InterfacePtr<IItemInks> ii(static_cast<IItemInks*>(fDB->Instantiate(item, kItemInksIID)));
    ii->ReportInks(res);
  }
  std::vector<std::string> names;
  for (int32 i = 0; i < res->GetInkCount(); ++i) {
    InterfacePtr<IInk> ink(static_cast<IInk*>(fDB->Instantiate(res->GetNthInk(i), kInkIID)));
    QRString n;
    ink->GetName(&n);
    names.push_back(n.GetUTF8String());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Gold", "Process Black", "Process Cyan", "Process Magenta",
                                             "Process Yellow"}));
  res->Reset();
  EXPECT_EQ(res->GetInkCount(), 0);
  EXPECT_FALSE(res->IsUsed());
}

TEST_F(DocumentBossesTest, PageBoundsMeetTheirSpreadsDrawing) {
  // A page's bounds under the identity lie where a drawing of its spread reports items, so a page
  // is blank exactly when no inked item of the spread's drawing touches it.
  auto inkedOn = [&](UID page) {
    InterfacePtr<IPageItem> pi(static_cast<IPageItem*>(fDB->Instantiate(page, kPageItemIID)));
    const QRRect pageBounds = pi->GetBounds(QRMatrix(), IPageItem::kVisibleBounds);
    InterfacePtr<IRelatedObjects> rel(pi, kRelatedObjectsIID);
    InterfacePtr<IPageItem> owner(static_cast<IPageItem*>(rel->QueryDrawingOwner(kPageItemIID)));
    Recorder r;
    owner->Draw(QRMatrix(), &r, DrawFlags::kDrawMasterItems | DrawFlags::kSkipMasterItems);
    int inked = 0;
    for (size_t i = 0; i < r.uids.size(); ++i) {
      InkNames inks(fDB);
      InterfacePtr<IItemInks> ii(static_cast<IItemInks*>(fDB->Instantiate(r.uids[i], kItemInksIID)));
      ii->ReportInks(&inks);
      if (inks.used && r.bounds[i].Intersects(pageBounds)) ++inked;
    }
    return inked;
  };
  InterfacePtr<IPageItem> second(static_cast<IPageItem*>(fDB->Instantiate(Page(2), kPageItemIID)));
  EXPECT_EQ(second->GetBounds(QRMatrix(), IPageItem::kVisibleBounds), QRRect(600, 0, 1200, 800));
  // Page 1 holds the black rectangle and the items of the hidden and notes layers; page 2 the group's
  // black child and the image.
  EXPECT_EQ(inkedOn(Page(1)), 3);
  EXPECT_EQ(inkedOn(Page(2)), 2);
  EXPECT_EQ(inkedOn(Page(3)), 0);
}

TEST_F(DocumentBossesTest, HierarchyNamesSpreadAndLayer) {
  // Items know their spread and layer; a page's drawing owner is its spread.
  Recorder r = Draw(fSpread, DrawFlags::kNone);
  InterfacePtr<IRelatedObjects> nested(
      static_cast<IRelatedObjects*>(fDB->Instantiate(r.uids[2], kRelatedObjectsIID)));
  EXPECT_EQ(nested->GetSpreadUID(), fSpread);
  EXPECT_EQ(nested->GetParentUID(), r.uids[1]);
  InterfacePtr<IRelatedObjects> page(
      static_cast<IRelatedObjects*>(fDB->Instantiate(Page(1), kRelatedObjectsIID)));
  InterfacePtr<IPageItem> owner(static_cast<IPageItem*>(page->QueryDrawingOwner(kPageItemIID)));
  EXPECT_EQ(::GetUID(owner.get()), fSpread);
}

}  // namespace

namespace {

TEST(DocumentBossesSwatches, RegistrationMixedInksAndGradientsReportTheInksTheyReach) {
  hostkernel::ScopedSession session;
  ASSERT_TRUE(session.status().ok());
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(
      QLFile(std::string(QUILL_TEST_DIR) + "/fixtures/swatch-kinds.qdoc"), hostdoc::OpenMode::kNormal, &raw);
  ASSERT_TRUE(st.ok()) << st.message;
  InterfacePtr<IDocument> doc(raw);
  IDataBase* db = doc->GetDocDataBase();
  const auto inksOf = [&](uint32 item) {
    InkNames inks(db);
    InterfacePtr<IItemInks> ii(static_cast<IItemInks*>(db->Instantiate(UID(item), kItemInksIID)));
    if (ii) ii->ReportInks(&inks);
    return inks.names;
  };
  using Names = std::set<std::string>;
  const Names all{"Process Cyan", "Process Magenta", "Process Yellow", "Process Black", "Orange", "Varnish"};
  // A linear gradient of cyan to paper, stroked in registration: every ink of the document.
  EXPECT_EQ(inksOf(40), all);
  // Orange spot to a yellow tint.
  EXPECT_EQ(inksOf(41), (Names{"Orange", "Process Yellow"}));
  // Cyan at 20 % with Orange and Varnish.
  EXPECT_EQ(inksOf(43), (Names{"Process Cyan", "Orange", "Varnish"}));
  InterfacePtr<ISwatchUtils> utils(UtilsBoss::QueryUtils<ISwatchUtils>());
  ASSERT_TRUE(utils);
  const UIDList swatches = utils->GetSwatchList(db);
  ASSERT_EQ(swatches.Length(), 8);
  std::vector<bool> colour, reserved;
  for (int32 i = 0; i < swatches.Length(); ++i) {
    colour.push_back(utils->IsColorSwatch(swatches.GetRef(i)) != kFalse);
    reserved.push_back(utils->IsReservedSwatch(swatches.GetRef(i)) != kFalse);
  }
  EXPECT_EQ(colour, (std::vector<bool>{true, true, true, true, true, true, false, false}))
      << "gradients are no colours";
  EXPECT_EQ(reserved, (std::vector<bool>{true, false, false, false, true, false, false, false}))
      << "Paper by name, the registration swatch by its kind";
  doc.reset();
  hostdoc::CloseAllDocuments();
}

}  // namespace

// Drawing a spread into a recording: every kind of item of the fixture as markers, groups and leaves
// with their paints and colour spaces; page areas that drop pasteboard items and draw an item that
// spans two pages twice; tiling; masters, layer scope and the per-item question; drawings for
// inspection with a callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DrawTestSupport.h"
#include "host/ICallback.h"
#include "host/IDrawSetup.h"
#include "host/IPageItem.h"
#include "host/IPageTileUtils.h"

namespace drawtest {
namespace {

class DrawWalkTest : public DrawTest {};

const std::vector<std::string> kWholeSpread = {
    "begin PreflightShape", "fill CMYK(0 0 0 1)", "stroke 2 CMYK(1 0 0 0) overprint", "end PreflightShape",
    "begin PreflightShape", "fill Separation Orange(0.5)", "end PreflightShape",
    "begin PreflightShape", "fill RGB(0.2 0.4 0.8)", "end PreflightShape",
    "begin PreflightShape", "stroke 0.5 Lab(0.6 0.25 0.5)", "end PreflightShape",
    "begin PreflightShape", "group alpha 0.5 multiply",
    "  begin PreflightShape", "  fill Gray(0.5)", "  end PreflightShape",
    "  begin PreflightShape", "  fill CMYK(0 0 0 0) overprint", "  end PreflightShape",
    "end PreflightShape",
    "begin PreflightShape", "fill CMYK(0.2 0 0 0)", "end PreflightShape",
    "begin PreflightShape", "group clip",
    "  begin PreflightShape", "  fill image CMYK 600x400x8", "  end PreflightShape",
    "stroke 1 CMYK(0 0 0 1)", "end PreflightShape",
    "begin PreflightShape", "group clip",
    "  begin PreflightShape", "  fill image RGB 200x100x8", "  end PreflightShape",
    "end PreflightShape",
    "begin PreflightShape", "group clip",
    "  begin PreflightShape", "  fill eps", "  end PreflightShape",
    "end PreflightShape",
    "begin PreflightShape", "fill CMYK(0 0 0 1)", "end PreflightShape",
    "begin PreflightShape", "fill CMYK(1 0 0 0)", "end PreflightShape",
    "begin PreflightShape", "fill CMYK(0 0 0 1)", "end PreflightShape",
    "begin PreflightShape", "fill CMYK(0 0 0 1)", "end PreflightShape",
};

TEST_F(DrawWalkTest, EveryKindOfItemDrawsItsMarksInPaintOrder) {
  // Rectangle (fill, overprinted stroke), spot oval at 50%, RGB polygon, Lab line, a multiplied group
  // at 50% of gray and overprinted paper, a tinted text frame, frames clipping a CMYK image, a PDF
  // and an EPS, a pasteboard item, one across both pages, a non-printing item (nobody watches), and
  // the non-printing layer's oval; the hidden item is not drawn.
  EventLog log;
  log.Listen({10519, 10520});
  log.markerEvents = {10519, 10520};
  Recording r;
  ASSERT_TRUE(r.Draw(Ref(10), 0));
  EXPECT_EQ(r.Outline(), kWholeSpread);
  EXPECT_EQ(r.capture->MarkCount(), 16u);
}

TEST_F(DrawWalkTest, FillsAndStrokesAreMarkedApartInsideTheItem) {
  EventLog log;
  log.Listen({10519, 10520, 10571, 10572, 10573, 10574});
  log.markerEvents = {10519, 10520, 10571, 10572, 10573, 10574};
  Recording r;
  ASSERT_TRUE(r.Draw(Ref(101), 0));
  EXPECT_EQ(r.Outline(true), (std::vector<std::string>{"begin PreflightShape [shape_info]",
                                                       "begin PreflightShape [shape_info]", "fill CMYK(0 0 0 1)",
                                                       "end PreflightShape", "begin PreflightShape [shape_info]",
                                                       "stroke 2 CMYK(1 0 0 0) overprint", "end PreflightShape",
                                                       "end PreflightShape"}));
}

// Items of a recording, in the order of their item-begin events.
std::vector<std::string> ItemsDrawn(const EventLog& log) {
  std::vector<std::string> items;
  for (const std::string& h : log.heard)
    if (h.rfind("10519:", 0) == 0) items.push_back(h.substr(6));
  return items;
}

TEST_F(DrawWalkTest, PageAreasDropPasteboardItemsAndDrawAnItemAcrossTwoPagesTwice) {
  // Page 1 lies at 0..612, page 2 at 612..1224 (its transform moves it 612 across).
  const QRRect page(0, 0, 612, 792);
  const QRMatrix none(0, 0, 0, 0, 0, 0);
  const struct {
    QRMatrix toSpread;
    std::vector<std::string> items;
  } cases[] = {
      {QRMatrix(), {"101", "102", "103", "104", "105", "106", "107", "108", "109", "110", "116", "117", "118"}},
      {QRMatrix::MakeTranslate(612, 0), {"111", "112", "113", "114", "116"}},
  };
  for (const auto& c : cases) {
    EventLog log;
    log.Listen({10519});
    Recording r;
    r.helper->SetPageArea(&page, &c.toSpread, &none);
    ASSERT_TRUE(r.Draw(Ref(10), 0));
    EXPECT_EQ(ItemsDrawn(log), c.items) << c.toSpread.Tx();
    // The page's marks are clipped to the page.
    const std::vector<std::string> outline = r.Outline();
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline.front(), "group clip");
    EXPECT_TRUE(std::all_of(outline.begin() + 1, outline.end(), [](const std::string& l) { return l[0] == ' '; }));
  }
}

TEST_F(DrawWalkTest, ATiledPortRecordsEachPageAsATileInThePagesCoordinates) {
  Recording r;
  InterfacePtr<IPageTileUtils> tiles(UtilsBoss::QueryUtils<IPageTileUtils>());
  ASSERT_TRUE(tiles);
  tiles->SetTileTarget(qgm::ToHandle(r.capture.get()));
  EXPECT_TRUE(tiles->IsTiled(qgm::ToHandle(r.capture.get())));
  const QRRect page(0, 0, 612, 792);
  const QRMatrix second = QRMatrix::MakeTranslate(612, 0), none(0, 0, 0, 0, 0, 0);
  r.helper->SetPageArea(&page, &second, &none);
  ASSERT_TRUE(r.Draw(Ref(10), 0));
  ASSERT_EQ(r.group->Children().size(), 1u);
  const qgm::Graphic& tile = *r.group->Children()[0];
  EXPECT_EQ(tile.Group().matrix.tx, 612);
  ASSERT_TRUE(tile.Group().clip);
  // The item across both pages (550..700 on the spread) lies at -62..88 on the second page.
  bool found = false;
  for (const auto& g : tile.Children()) {
    if (g->Type() != kQGMGraphicLeaf || !g->Leaf().path) continue;
    QRRect b;
    g->Leaf().path->Bounds(qgm::ToQRMatrix(g->Leaf().pathMatrix), &b);
    if (b == QRRect(-62, 500, 88, 600)) found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(DrawWalkTest, MastersScopeAndThePerItemQuestionChooseWhatIsDrawn) {
  // Table: set-up masters, scope option, items answered by a handler -> items drawn.
  const struct {
    int32 masters;
    int32 scope;  // 0: unset
    std::set<uint32> skip;
    size_t items;
    bool master;
  } cases[] = {
      {0, 0, {}, 18, false},
      {1, 0, {}, 19, true},       // the master's rectangle under page 11
      {0, 3, {}, 17, false},      // visible and printing layers: the Notes oval goes
      {0, 1, {}, 18, false},
      {0, 0, {105, 117}, 14, false},  // a group answered for goes with its children
  };
  for (const auto& c : cases) {
    EventLog log;
    log.Listen({10518, 10519});
    log.skip = c.skip;
    Recording r;
    InterfacePtr<IDrawSetup> setup(r.helper.get(), kDrawSetupIID);
    setup->SetSettings(0, c.masters, 1);
    if (c.scope) r.options->SetDrawOption(kDrawScopeDrawOption, c.scope);
    ASSERT_TRUE(r.Draw(Ref(10), 0));
    const std::vector<std::string> items = ItemsDrawn(log);
    EXPECT_EQ(items.size(), c.items) << c.masters << " " << c.scope;
    EXPECT_EQ(std::count(items.begin(), items.end(), "90") == 1, c.master);
  }
}

// Records what a drawing for inspection reports.
class Reported : public ICallback {
 public:
  explicit Reported(IQRUnknown* port = nullptr) : fPort(port) {}
  void Callback(IQRUnknown* item, const QRMatrix&) override { uids.push_back(::GetUID(item).Get()); }
  IQRUnknown* QueryDrawPort() const override {
    if (fPort) fPort->AddRef();
    return fPort;
  }
  std::vector<uint32> uids;

 private:
  IQRUnknown* fPort;
};

TEST_F(DrawWalkTest, ADrawingForInspectionUsesTheCallbacksDrawHelper) {
  InterfacePtr<IPageItem> spread(static_cast<IPageItem*>(fDB->Instantiate(UID(10), kPageItemIID)));
  ASSERT_TRUE(spread);
  Reported plain;
  spread->Draw(QRMatrix(), &plain, DrawFlags::kInspection);
  // Every item, the hidden one included (an inspection reports it; a painting leaves it out).
  EXPECT_EQ(plain.uids.size(), 19u);
  // Through a helper with the second page's area: only what touches it, and its events carry the
  // helper as their drawing's object.
  InterfacePtr<IOffscreenPort> helper(static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID)));
  const QRRect page(0, 0, 612, 792);
  const QRMatrix second = QRMatrix::MakeTranslate(612, 0), none(0, 0, 0, 0, 0, 0);
  helper->SetPageArea(&page, &second, &none);
  EventLog log;
  log.Listen({10518});
  log.skip = {113};
  Reported clipped(helper.get());
  spread->Draw(QRMatrix(), &clipped, DrawFlags::kInspection);
  EXPECT_EQ(clipped.uids, (std::vector<uint32>{111, 112, 116}));
}

TEST_F(DrawWalkTest, GradientsRegistrationMixedInksAndKnockoutAreDrawnAsTheDocumentSaysThem) {
  // A linear gradient stroked in registration, a radial gradient of a spot ink and a tinted process
  // colour, and a knockout group at half opacity holding a mixed ink and a tinted process colour.
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(Fixture("inks.qdoc")), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<ISpreadList> spreads(doc, kSpreadListIID);
  Recording r;
  ASSERT_TRUE(r.Draw(UIDRef(db, spreads->GetNthSpreadUID(0)), 0));
  EXPECT_EQ(r.Outline(), (std::vector<std::string>{
                             "fill axial CMYK 2 stops",
                             "stroke 1 Separation All(1)",
                             "fill radial NChannel(CMYK.0,CMYK.1,CMYK.2,CMYK.3,Orange) 2 stops",
                             "group alpha 0.5 knockout",
                             "  fill NChannel(CMYK.0,CMYK.1,CMYK.2,CMYK.3,Orange,Varnish)(0.2 0 0 0 0.4 1)",
                             "  fill CMYK(0.5 0 0 0)",
                         }));
  // The shadings span the items' bounds: left to right through the middle, centre to the corners.
  const std::vector<qgm::Ref<qgm::Graphic>>& marks = r.group->Children();
  ASSERT_EQ(marks.size(), 4u);
  const qgm::Paint* sky = marks[0]->Leaf().colorPaint.get();
  EXPECT_EQ(std::vector<float>(sky->Coords(), sky->Coords() + 4), (std::vector<float>{10, 35, 110, 35}));
  EXPECT_EQ(sky->Stops()[0].values, (std::vector<float>{1, 0, 0, 0}));
  EXPECT_EQ(sky->Stops()[1].values, (std::vector<float>{0, 0, 0, 0}));
  const qgm::Paint* glow = marks[2]->Leaf().colorPaint.get();
  EXPECT_FLOAT_EQ(glow->Coords()[0], 60);
  EXPECT_FLOAT_EQ(glow->Coords()[1], 130);
  EXPECT_FLOAT_EQ(glow->Coords()[5], float(std::hypot(100.0, 100.0) / 2));
  // Orange at full strength, then yellow at half its strength at 60 %.
  EXPECT_EQ(glow->Stops()[0].values, (std::vector<float>{0, 0, 0, 0, 1}));
  EXPECT_EQ(glow->Stops()[1].values, (std::vector<float>{0, 0, 0.5f, 0, 0}));
  EXPECT_FLOAT_EQ(glow->Stops()[1].position, 0.6f);
  // The mixed ink's spot inks stand in as their swatch's colour (Orange), or as nothing known
  // (Varnish, an ink without a swatch).
  const qgm::ColorSpace* mix = marks[3]->Children().at(0)->Leaf().colorPaint->Space();
  const qgm::ColorSpace* orange = nullptr;
  const qgm::ColorSpace* varnish = nullptr;
  int32 plate = 0;
  ASSERT_TRUE(mix->NChannelDef(4, &orange, &plate));
  ASSERT_TRUE(mix->NChannelDef(5, &varnish, &plate));
  EXPECT_EQ(orange->AlternateValues(), (std::vector<float>{0, 0.5f, 1, 0}));
  EXPECT_TRUE(varnish->AlternateValues().empty());
  doc.reset();
}

}  // namespace
}  // namespace drawtest

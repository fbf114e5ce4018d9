// A drawing made the way the artwork model makes one: a recording group, a capture port and a GState
// port made through the binder; the draw helper given its options in order, its set-up, its target,
// its ports prepared and begun, an interrupter; every page area drawn into a tiled target; the
// drawing ended. The options read back in the order they were set, and the recording holds a tile
// per page.
#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "graphics/Graphic.h"
#include "host/IDocument.h"
#include "host/IDrawAuxPort.h"
#include "host/IDrawSetup.h"
#include "host/IGeometry.h"
#include "host/IInkList.h"
#include "host/IPageItem.h"
#include "host/IPageTileUtils.h"
#include "host/ISpread.h"
#include "host/ITransform.h"
#include "host/IViewPort.h"
#include "host/QGMClient.h"

namespace drawtest {
namespace {

using qgmclient::GraphicsRef;
using qgmclient::New;

class DrawHelperTest : public DrawTest {};

class Never final : public DrawInterrupter {
 public:
  int32 CheckForUserInput() override {
    ++checks;
    return 0;
  }
  int checks = 0;
};

// The options of the artwork drawing with scope 0 and non-printing objects not checked, in order.
const std::vector<std::pair<uint32, int32>> kArtworkOptions = {
    {71937, 72}, {71938, 1}, {71939, 0}, {71940, 1}, {71941, 1}, {71942, 0}, {71950, 0}, {71951, 0},
    {71952, 1},  {71947, 0}, {71948, 0}, {71949, 0}, {80385, 1}, {80386, 1}, {2572, 1},  {80387, 1}};

TEST_F(DrawHelperTest, TheArtworkDrawingsCallsRecordEveryPageAsATileWithTheOptionsInOrder) {
  ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup());
  {
    GraphicsRef group = New(&QGMNewGraphicGroupProcs::NewGroup);
    GraphicsRef capture = New(&QGMNewGraphixCapturePortProcs::NewCapturePort, group.get());
    GraphicsRef port = New(&QGMNewGStateToGraphixPortProcs::NewGStatePort, capture.get());

    InterfacePtr<IOffscreenPort> helper(static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID)));
    ASSERT_TRUE(helper);
    InterfacePtr<IDrawMgr> options(helper.get(), kDrawManagerIID);
    options->Init(0, 0);
    for (auto [id, value] : kArtworkOptions) options->SetDrawOption(DrawOptionID(id), value);

    InterfacePtr<IDrawSetup> setup(helper.get(), kDrawSetupIID);
    InterfacePtr<IQRUnknown> prefs(fDoc->GetDocWorkSpace().Instantiate(kDocumentDrawPrefsIID));
    setup->SetDocument(fDoc.get());
    setup->SetDrawPrefs(prefs.get());
    setup->SetSettings(0, 1, 1);
    InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
    target->SetTarget(port.get());
    InterfacePtr<IDrawPort> draw(helper.get(), kDrawPortIID);
    InterfacePtr<IDrawAuxPort> aux(helper.get(), kDrawAuxPortIID);
    draw->Prepare();
    aux->Prepare();
    draw->Begin();
    InterfacePtr<IQRUnknown> view(helper.get(), kViewPortIID);
    ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);

    auto* interrupter = new Never;
    interrupter->SetCheckInterval(60);
    helper->SetInterrupter(interrupter);

    // Two page areas: tiled, each page drawn with its rectangle, transform and six zeros.
    InterfacePtr<ISpread> spread(static_cast<ISpread*>(fDB->Instantiate(UID(10), kSpreadIID)));
    InterfacePtr<IPageTileUtils> tiles(UtilsBoss::QueryUtils<IPageTileUtils>());
    tiles->SetTileTarget(target->GetTarget());
    bool ok = true;
    const QRMatrix zeros(0, 0, 0, 0, 0, 0);
    for (int32 i = 0; i < spread->GetNumPages() && ok; ++i) {
      InterfacePtr<IGeometry> geometry(static_cast<IGeometry*>(fDB->Instantiate(spread->GetNthPageUID(i), kGeometryIID)));
      InterfacePtr<ITransform> transform(geometry.get(), kTransformIID);
      const QRRect area = geometry->GetPathBoundingBox(QRMatrix());
      const QRMatrix m = transform->GetInnerToParentMatrix();
      helper->SetPageArea(&area, &m, &zeros);
      ok = options->Draw(Ref(10), &context, DrawFlags::kDrawForOutput) != kFalse;
      helper->SetPageArea(nullptr, nullptr, nullptr);
    }
    helper->EndDrawing();
    EXPECT_TRUE(ok);
    EXPECT_FALSE(helper->WasInterrupted());
    helper->SetInterrupter(nullptr);
    interrupter->Release();
    draw->End();

    std::vector<std::pair<uint32, int32>> log;
    for (const IDrawMgr::OptionSetting& o : options->GetOptionLog()) log.emplace_back(o.option.Get(), o.value);
    EXPECT_EQ(log, kArtworkOptions);
    EXPECT_EQ(options->GetDrawOption(DrawOptionID(26115), -1), -1);
    InterfacePtr<IViewPort> viewPort(helper.get(), kViewPortIID);
    EXPECT_EQ(viewPort->GetResolution(), 72);
    EXPECT_TRUE(aux->IsPrepared());
    int32 masters = 0;
    setup->GetSettings(nullptr, &masters, nullptr);
    EXPECT_EQ(masters, 1);

    // One tile per page; the first page's tile holds the master's rectangle first.
    uint32 tilesMade = 0;
    qgmclient::Call(&QGMGraphicGroupProcs::CountGraphics, group.get(), &tilesMade);
    EXPECT_EQ(tilesMade, 2u);
    const auto* root = qgm::As<qgm::Graphic>(group.get());
    const std::vector<std::string> first = qgm::Outline(*root->Children()[0]);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "fill Gray(0.5)");
  }
  ZIBClientTerminate();
  EXPECT_EQ(qgm::LiveObjectCount(), fLive) << "every object of the drawing is released";
}

TEST_F(DrawHelperTest, DrawingWithoutATargetOrWithAnUnknownItemFails) {
  InterfacePtr<IOffscreenPort> helper(static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID)));
  InterfacePtr<IDrawMgr> options(helper.get(), kDrawManagerIID);
  EXPECT_FALSE(options->Draw(Ref(10), nullptr, 0));
  Recording r;
  EXPECT_FALSE(r.Draw(Ref(99999), 0));
  EXPECT_FALSE(r.Draw(UIDRef(), 0));
  EXPECT_TRUE(r.Draw(Ref(10), 0));
}

}  // namespace
}  // namespace drawtest

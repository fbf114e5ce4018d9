// The artwork draw-event handler, the hub's shape groups and the dynamic-documents context: context
// events registered once per drawing by flag and gone after it, every marker suppressed by option
// 26115, registrations unchanged over repeated drawings; text-run markers only for runs not inside
// a run with a class, and only while an item is drawn; a table's group around one per cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ArtworkTestSession.h"
#include "graphics/CapturePort.h"
#include "host/DrawEvents.h"
#include "host/IDrawMgr.h"
#include "host/IDrawTargetPort.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IDrwEvtHandler.h"
#include "host/IDynamicDocumentsContext.h"
#include "host/IOffscreenPort.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "objectmodel/artwork/ArtworkDrawing.h"
#include "objectmodel/artwork/ArtworkGroupInfos.h"
#include "objectmodel/artwork/SpreadArtworkDrawing.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"

namespace artworktest {
namespace {

constexpr ClassID kPreflightQGMDrwEvtServiceBoss{80673};

IDrwEvtDispatcher* Dispatcher() {
  InterfacePtr<IDrwEvtDispatcher> d(GetExecutionContextSession(), kDrawEventDispatcherIID);
  return d.get();
}

// A draw helper of the plug-in's class recording into a group of its own.
struct Recorder {
  Recorder() {
    helper.reset(static_cast<IOffscreenPort*>(CreateObject(kPreflightDrawHelperBoss, kOffscreenPortIID)));
    InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
    target->SetTarget(qgm::ToHandle(capture.get()));
    options = InterfacePtr<IDrawMgr>(helper.get(), kDrawManagerIID);
    view = InterfacePtr<IQRUnknown>(helper.get(), IID(5634));
    context.emplace(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
  }
  // The markers recorded, as "+name" for a begin and "-name" for an end, nested groups included.
  std::vector<std::string> Markers() const {
    std::vector<std::string> out;
    std::vector<const qgm::Graphic*> todo{group.get()};
    while (!todo.empty()) {
      const qgm::Graphic* g = todo.back();
      todo.pop_back();
      std::vector<const qgm::Graphic*> kids;
      for (const auto& c : g->Children()) {
        if (c->Type() == kQGMGraphicMetadata)
          out.push_back((c->MetadataDict() ? "+" : "-") + c->MetadataName());
        if (c->Type() == kQGMGraphicGroup) kids.push_back(c.get());
      }
      todo.insert(todo.end(), kids.rbegin(), kids.rend());
    }
    return out;
  }
  qgm::Ref<qgm::Graphic> group = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(group);
  InterfacePtr<IOffscreenPort> helper;
  InterfacePtr<IDrawMgr> options;
  InterfacePtr<IQRUnknown> view;
  std::optional<ShellGraphicsContext> context;
};

class PreflightQGMDrwEvtHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fSession.problem(), ""); }
  ArtworkTestSession fSession;
};

TEST_F(PreflightQGMDrwEvtHandlerTest, ContextEventsFollowTheFlagOfTheDrawing) {
  InterfacePtr<IDrwEvtHandler> handler(
      static_cast<IDrwEvtHandler*>(CreateObject(kPreflightQGMDrwEvtServiceBoss, kDrwEvtHandlerIID)));
  ASSERT_TRUE(handler);
  handler->RegisterHandler(Dispatcher());
  EXPECT_TRUE(Dispatcher()->IsRegistered(kDrawItemsBeginEvent, handler.get()));
  Recorder r;
  DrawEventData data(nullptr, &*r.context, r.helper.get(), 0, QRMatrix());
  // Without the option nothing registers.
  handler->HandleDrawEvent(kDrawItemsBeginEvent, &data);
  EXPECT_FALSE(Dispatcher()->IsRegistered(kItemBeginEvent, handler.get()));
  r.options->SetDrawOption(kArtworkContextEventsDrawOption, 1);
  handler->HandleDrawEvent(kPrintDrawBeginEvent, &data);
  handler->HandleDrawEvent(kDrawItemsBeginEvent, &data);
  for (DrawEventID e : {kItemBeginEvent, kItemEndEvent, kFillBeginEvent, kFillEndEvent, kStrokeBeginEvent,
                        kStrokeEndEvent, kGraphicProxyBeginEvent, kGraphicProxyEndEvent})
    EXPECT_EQ(Dispatcher()->GetHandlerCount(e), 1) << e.Get();
  handler->HandleDrawEvent(kDrawItemsEndEvent, &data);
  EXPECT_FALSE(Dispatcher()->IsRegistered(kItemBeginEvent, handler.get()));
  handler->HandleDrawEvent(kDrawEndEvent, &data);
  EXPECT_EQ(Dispatcher()->GetHandlerCount(kItemBeginEvent), 0);
  // Suppressed: the option 80386 is not looked at.
  r.options->SetDrawOption(kSuppressPreflightTagsDrawOption, 1);
  handler->HandleDrawEvent(kDrawItemsBeginEvent, &data);
  EXPECT_FALSE(Dispatcher()->IsRegistered(kItemBeginEvent, handler.get()));
  handler->UnregisterHandler(Dispatcher());
  EXPECT_FALSE(Dispatcher()->IsRegistered(kDrawItemsBeginEvent, handler.get()));
}

TEST_F(PreflightQGMDrwEvtHandlerTest, OptionSuppressesEveryPreflightMarker) {
  IDocument* doc = fSession.Open(std::string(QUILL_SOURCE_DIR) + "/tests/host/draw/fixtures/story.qdoc");
  ASSERT_TRUE(doc) << fSession.problem();
  const UIDRef spread(doc->GetDocDataBase(), objectinstance::ReadUID(fSession.SpreadID(doc, 0)));
  for (int32 suppress : {0, 1}) {
    Recorder r;
    r.options->SetDrawOption(kArtworkContextEventsDrawOption, 1);
    r.options->SetDrawOption(kSuppressPreflightTagsDrawOption, suppress);
    ASSERT_TRUE(r.options->Draw(spread, &*r.context, 0x200));
    const std::vector<std::string> markers = r.Markers();
    const auto count = [&](const std::string& m) { return std::count(markers.begin(), markers.end(), m); };
    if (suppress) {
      EXPECT_TRUE(markers.empty());
      continue;
    }
    EXPECT_GT(count("+PreflightShape"), 0);
    EXPECT_EQ(count("+PreflightShape"), count("-PreflightShape"));
    EXPECT_GT(count("+PreflightTextRun"), 0);
    EXPECT_EQ(count("+PreflightTextRun"), count("-PreflightTextRun"));
    EXPECT_EQ(count("+PreflightTable"), 7) << "the table and its six cells";
    EXPECT_EQ(count("-PreflightTable"), 7);
  }
}

TEST_F(PreflightQGMDrwEvtHandlerTest, RegistrationsStayAsTheyWereOverRepeatedDrawings) {
  IDocument* doc = fSession.Open(std::string(QUILL_SOURCE_DIR) + "/tests/host/draw/fixtures/drawing.qdoc");
  ASSERT_TRUE(doc) << fSession.problem();
  InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
  std::vector<int32> counts;
  for (int i = 0; i < 3; ++i) {
    artwork::SpreadDrawing drawing = artwork::DrawSpreadArtwork(fSession.SpreadID(doc, 0), options.get());
    ASSERT_TRUE(drawing.tree) << drawing.failure;
    std::vector<int32> now;
    for (DrawEventID e : {kDrawBeginEvent, kPrintDrawBeginEvent, kDrawItemsBeginEvent, kDrawEndEvent,
                          kNestedDrawBeginEvent, kItemBeginEvent, kDrawItemQueryEvent})
      now.push_back(Dispatcher()->GetHandlerCount(e));
    if (counts.empty()) counts = now;
    EXPECT_EQ(now, counts) << "drawing " << i + 1;
  }
  // The non-printing handler and the artwork handler each once; no context or item question left.
  EXPECT_EQ(counts, (std::vector<int32>{1, 1, 2, 2, 1, 0, 0}));
}

TEST_F(PreflightQGMDrwEvtHandlerTest, TheDynamicDocumentsContextMarksRunsAndTables) {
  Recorder r;
  InterfacePtr<IDynamicDocumentsContext> ddc(r.helper.get(), kDynamicDocumentsContextIID);
  ASSERT_TRUE(ddc);
  IQRUnknown* run = r.helper.get();
  IQRUnknown* adornment = r.helper.get();  // any object with a class
  // No item drawn: no marker, and the end makes none either.
  ddc->BeginTextRun(run);
  ddc->EndTextRun();
  EXPECT_TRUE(r.Markers().empty());
  ddc->PushDrawnItem(r.helper.get());
  // A run with a class, two plain runs inside it: only its own markers.
  ddc->BeginAdornedTextRun(run, 1, adornment);
  ddc->BeginTextRunAt(run, 2);
  ddc->EndTextRunAt();
  ddc->BeginTextRun(run);
  ddc->EndTextRun();
  ddc->EndAdornedTextRun();
  EXPECT_EQ(r.Markers(), (std::vector<std::string>{"+PreflightTextRun", "-PreflightTextRun"}));
  // A plain run around a run with a class: both.
  ddc->BeginTextRun(run);
  ddc->BeginRubyTextRun(run, 3, adornment);
  ddc->EndAdornedTextRun();
  ddc->EndTextRun();
  EXPECT_EQ(r.Markers().size(), 6u);
  // A table of two cells: three groups; a cell outside any table nothing.
  ddc->BeginTableCell(GridAddress{0, 0});
  ddc->EndTableCell();
  EXPECT_EQ(r.Markers().size(), 6u);
  ddc->BeginTable(UIDRef(nullptr, UID(300)), UID(301));
  ddc->BeginTableCell(GridAddress{0, 0});
  ddc->EndTableCell();
  ddc->BeginTableCell(GridAddress{0, 1});
  ddc->EndTableCell();
  ddc->EndTable();
  ddc->PopDrawnItem();
  std::vector<std::string> markers = r.Markers();
  EXPECT_EQ(std::vector<std::string>(markers.begin() + 6, markers.end()),
            (std::vector<std::string>{"+PreflightTable", "+PreflightTable", "-PreflightTable",
                                      "+PreflightTable", "-PreflightTable", "-PreflightTable"}));
  // The cell's info carries the table's frame and model and a one-cell area.
  const qgm::Graphic* cell = nullptr;
  int seen = 0;
  for (const auto& c : r.group->Children())
    if (c->Type() == kQGMGraphicMetadata && c->MetadataName() == artwork::kTableMarker && c->MetadataDict() &&
        ++seen == 3)
      cell = c.get();
  ASSERT_TRUE(cell);
  auto* info = dynamic_cast<artwork::PreflightTableGroupInfo*>(
      artwork::FindGroupInfo(qgm::ToHandle(cell->MetadataDict()), artwork::kTableInfoKey));
  ASSERT_TRUE(info);
  EXPECT_EQ(std::vector<uint32>(info->payload, info->payload + 6),
            (std::vector<uint32>{301, 300, 0, 1, 1, 2}));
  // Suppressed, nothing at all.
  r.options->SetDrawOption(kSuppressPreflightTagsDrawOption, 1);
  ddc->PushDrawnItem(r.helper.get());
  ddc->BeginTextRun(run);
  ddc->EndTextRun();
  ddc->BeginTable(UIDRef(nullptr, UID(300)), UID(301));
  ddc->EndTable();
  EXPECT_EQ(r.Markers().size(), markers.size());
}

TEST_F(PreflightQGMDrwEvtHandlerTest, TheHubOpensAndClosesShapeGroupsWithTheirInfo) {
  Recorder r;
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  ASSERT_TRUE(hub);
  InterfacePtr<IQRUnknown> port(r.helper.get(), IID(5637));
  const UID item(42);
  const uint32 subpart = kSubpartStroke.Get();
  hub->BeginPreflightShapeGroup(port.get(), &item, &subpart);
  hub->EndPreflightShapeGroup(port.get(), &item, &subpart);
  ASSERT_EQ(r.Markers(), (std::vector<std::string>{"+PreflightShape", "-PreflightShape"}));
  auto* info = dynamic_cast<artwork::PreflightShapeGroupInfo*>(
      artwork::FindGroupInfo(qgm::ToHandle(r.group->Children()[0]->MetadataDict()), artwork::kShapeInfoKey));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->item, UID(42));
  EXPECT_EQ(info->subpart, kSubpartStroke.Get());
  EXPECT_EQ(info->GetUseCount(), 1u) << "only the dictionary holds it";
  r.options->SetDrawOption(kSuppressPreflightTagsDrawOption, 1);
  hub->BeginPreflightShapeGroup(port.get(), &item, &subpart);
  hub->EndPreflightShapeGroup(port.get(), &item, &subpart);
  EXPECT_EQ(r.Markers().size(), 2u);
}

}  // namespace
}  // namespace artworktest

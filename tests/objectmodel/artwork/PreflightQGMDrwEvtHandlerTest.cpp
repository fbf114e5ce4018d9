// The artwork draw-event handler, the hub's shape groups and the dynamic-documents context: context
// events registered once per drawing by flag and gone after it, every marker suppressed by option
// 26115, registrations unchanged over repeated drawings; text-run markers only for runs not inside
// a run with a class, and only while an item is drawn; a table's group around one per cell; draw
// reports written compactly against the tree shapes their markers give; the context walk outward
// from a mark, by kind and by subpart.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "ArtworkTestSession.h"
#include "graphics/CapturePort.h"
#include "graphics/ColorSpace.h"
#include "graphics/Dictionary.h"
#include "graphics/Paint.h"
#include "graphics/Path.h"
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
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/ArtworkGroupInfos.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/artwork/IPreflightArtworkOPIContext.h"
#include "objectmodel/artwork/IPreflightArtworkShapeContext.h"
#include "objectmodel/artwork/IPreflightArtworkTableContext.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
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

// Draw reports written compactly and recorded through the plug-in's own marker writers: I( an item
// (on the dynamic-documents context, with its shape group from the hub), U( an item whose UID is
// invalid, F( S( its fill and stroke, r( a plain run, a( a run with a class, t( a table, c( a cell,
// o( the host's OPI markers, ) the end of the innermost, M a mark.
class ReportedDrawing {
 public:
  explicit ReportedDrawing(bool suppress) {
    fRecorder.options->SetDrawOption(kSuppressPreflightTagsDrawOption, suppress ? 1 : 0);
    fContext = InterfacePtr<IDynamicDocumentsContext>(fRecorder.helper.get(), kDynamicDocumentsContextIID);
    fPort = InterfacePtr<IQRUnknown>(fRecorder.helper.get(), IID(5637));
    fHub = InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
  }

  // The recording built into a tree.
  artwork::ArtworkTreeRef Play(const std::string& text) {
    std::istringstream in(text);
    std::string token;
    while (in >> token) Report(token);
    EXPECT_TRUE(fOpen.empty()) << text;
    artwork::ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
    artwork::BuildArtworkTree(*tree, qgm::ToHandle(fRecorder.group.get()));
    return tree;
  }

 private:
  struct Open {
    char what;
    UID item;
    uint32 subpart;
  };

  void Report(const std::string& token) {
    IDynamicDocumentsContext* ddc = fContext.get();
    IQRUnknown* object = fRecorder.helper.get();
    if (token == "M") {
      qgm::Graphic::LeafParts parts;
      parts.path = qgm::Path::MakeRect(QRRect(0, 0, 10, 10), 0, {});
      parts.colorPaint = qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false), {0.5f});
      fRecorder.capture->AppendLeaf(qgm::Graphic::MakeLeaf(std::move(parts)));
      return;
    }
    if (token == ")") {
      ASSERT_FALSE(fOpen.empty());
      const Open o = fOpen.back();
      fOpen.pop_back();
      switch (o.what) {
        case 'I':
        case 'U':
          fHub->EndPreflightShapeGroup(fPort.get(), &o.item, &o.subpart);
          ddc->PopDrawnItem();
          break;
        case 'F':
        case 'S':
          fHub->EndPreflightShapeGroup(fPort.get(), &o.item, &o.subpart);
          break;
        case 'r':
          ddc->EndTextRun();
          break;
        case 'a':
          ddc->EndAdornedTextRun();
          break;
        case 't':
          ddc->EndTable();
          break;
        case 'c':
          ddc->EndTableCell();
          break;
        case 'o':
          fRecorder.capture->AddMetadata(kQGMMetadataMarker, artwork::kOPI13Marker, nullptr);
          break;
      }
      return;
    }
    ASSERT_EQ(token.size(), 2u) << token;
    Open o{token[0], fOpen.empty() ? kInvalidUID : fOpen.back().item, kSubpartNone.Get()};
    switch (o.what) {
      case 'I':
      case 'U':
        o.item = o.what == 'I' ? UID(++fItems + 40) : kInvalidUID;
        ddc->PushDrawnItem(object);
        fHub->BeginPreflightShapeGroup(fPort.get(), &o.item, &o.subpart);
        break;
      case 'F':
      case 'S':
        o.subpart = (o.what == 'F' ? kSubpartFill : kSubpartStroke).Get();
        fHub->BeginPreflightShapeGroup(fPort.get(), &o.item, &o.subpart);
        break;
      case 'r':
        ddc->BeginTextRun(object);
        break;
      case 'a':
        ddc->BeginAdornedTextRun(object, 1, object);
        break;
      case 't':
        ddc->BeginTable(UIDRef(nullptr, UID(300)), UID(301));
        break;
      case 'c':
        ddc->BeginTableCell(GridAddress{0, fCells++});
        break;
      case 'o':
        fRecorder.capture->AddMetadata(kQGMMetadataMarker, artwork::kOPI13Marker, qgm::Dictionary::Make());
        break;
      default:
        FAIL() << token;
    }
    fOpen.push_back(o);
  }

  Recorder fRecorder;
  InterfacePtr<IDynamicDocumentsContext> fContext;
  InterfacePtr<IQRUnknown> fPort;
  InterfacePtr<IPreflightUtils> fHub;
  std::vector<Open> fOpen;
  uint32 fItems = 0;
  int32 fCells = 0;
};

TEST_F(PreflightQGMDrwEvtHandlerTest, ReportedDrawingsGiveTheirTreeShapes) {
  const struct {
    const char* reports;
    bool suppress;
    const char* shape;
  } cases[] = {
      {"I( M M ) I( M )", false, "R[S[M M] S[M]]"},
      {"I( F( M ) S( M ) )", false, "R[S[S:f[M] S:s[M]]]"},
      // After an end, the next mark is the sibling of the context that closed.
      {"I( r( M ) M ) M", false, "R[S[T[M] M] M]"},
      // A run while no item is drawn has no marker.
      {"r( M )", false, "R[M]"},
      // Runs inside a run with a class are that run's marks; a run with a class inside a plain run is
      // a context of its own.
      {"I( a( r( M ) r( M ) ) )", false, "R[S[T[M M]]]"},
      {"I( a( a( M ) ) )", false, "R[S[T[M]]]"},
      {"I( r( a( M ) ) )", false, "R[S[T[T[M]]]]"},
      // A table of two cells: the table's context around one per cell; a cell outside a table none.
      {"I( t( c( M ) c( M ) ) )", false, "R[S[B[B[M] B[M]]]]"},
      {"I( c( M ) )", false, "R[S[M]]"},
      {"I( o( M ) )", false, "R[S[O[M]]]"},
      // Suppressed: none of the plug-in's markers; the host's own OPI markers stay.
      {"I( F( M ) a( r( M ) ) t( c( M ) ) o( M ) )", true, "R[M M M O[M]]"},
  };
  for (const auto& c : cases) {
    ReportedDrawing drawing(c.suppress);
    artwork::ArtworkTreeRef tree = drawing.Play(c.reports);
    EXPECT_EQ(Shape(*tree, tree->GetRootIndex()), c.shape) << c.reports;
  }
}

// The context of a node as its shape letter (S:f for a fill), from its own tree record.
std::string Letter(const IQRUnknown* context) {
  const artwork::ArtworkTreeNode node = artwork::NodeOf(context);
  if (!node.tree) return "?";
  const std::string s = Shape(*node.tree, node.index);
  return s.substr(0, s.find('['));
}

TEST_F(PreflightQGMDrwEvtHandlerTest, TheContextWalkCountsAndFindsEachKindOutward) {
  // The last mark of each recording is asked.
  const struct {
    const char* reports;
    std::vector<uint32> counts;  // any, shape, fill, stroke, text run, table, OPI
    const char* outward;
  } cases[] = {
      {"M", {0, 0, 0, 0, 0, 0, 0}, ""},
      {"I( F( M ) )", {2, 2, 1, 0, 0, 0, 0}, "S:f S"},
      // A run in a cell of a table in an item.
      {"I( t( c( r( M ) ) ) )", {4, 1, 0, 0, 1, 2, 0}, "T B B S"},
      {"I( S( o( M ) ) )", {3, 2, 0, 1, 0, 0, 1}, "O S:s S"},
      // Contexts already closed do not enclose the mark.
      {"I( F( M ) ) I( S( M ) r( M ) ) I( M )", {1, 1, 0, 0, 0, 0, 0}, "S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reports);
    ReportedDrawing drawing(false);
    artwork::ArtworkTreeRef tree = drawing.Play(c.reports);
    uint32 last = 0;
    for (uint32 at = 4; at < tree->GetUsed(); at += artwork::RecordSize(tree->GetKind(at)))
      if (tree->GetKind(at) == artwork::RecordKind::kMark) last = at;
    ASSERT_NE(last, 0u);
    InterfacePtr<IPreflightObject> mark(artwork::CreateArtworkObject({tree, last}));
    InterfacePtr<IPreflightArtworkContext> walk(mark.get(), kPreflightArtworkContextIID);
    ASSERT_TRUE(walk);
    const std::vector<uint32> counts = {walk->CountContexts(false),
                                        walk->CountShapeContexts(ClassID(0), false),
                                        walk->CountShapeContexts(kSubpartFill, false),
                                        walk->CountShapeContexts(kSubpartStroke, false),
                                        walk->CountTextRunContexts(false),
                                        walk->CountTableContexts(false),
                                        walk->CountOPIContexts(false)};
    EXPECT_EQ(counts, c.counts);
    // Asked again, in another order, each count is what it was.
    EXPECT_EQ(walk->CountShapeContexts(kSubpartStroke, false), c.counts[3]);
    EXPECT_EQ(walk->CountShapeContexts(kSubpartStroke, false), c.counts[3]);
    EXPECT_EQ(walk->CountShapeContexts(kSubpartFill, false), c.counts[2]);
    // Stopping at the first answers yes or no.
    EXPECT_EQ(walk->CountContexts(true), std::min(c.counts[0], 1u));
    EXPECT_EQ(walk->CountShapeContexts(kSubpartFill, true), std::min(c.counts[2], 1u));
    EXPECT_EQ(walk->CountTableContexts(true), std::min(c.counts[5], 1u));
    std::string outward;
    for (uint32 n = 0;; ++n) {
      InterfacePtr<IPreflightArtworkContext> nth(walk->QueryNthContext(n));
      if (!nth) break;
      outward += (n ? " " : "") + Letter(nth.get());
    }
    EXPECT_EQ(outward, c.outward);
    // Each kind's n-th is the n-th of that kind in the outward order.
    for (uint32 n = 0; n <= c.counts[1]; ++n) {
      InterfacePtr<IPreflightArtworkShapeContext> shape(walk->QueryNthShapeContext(n));
      EXPECT_EQ(bool(shape), n < c.counts[1]) << n;
    }
    for (const ClassID subpart : {kSubpartFill, kSubpartStroke}) {
      const uint32 expected = subpart == kSubpartFill ? c.counts[2] : c.counts[3];
      InterfacePtr<IPreflightArtworkShapeContext> shape(walk->QueryNthShapeContextOfSubpart(subpart, 0));
      ASSERT_EQ(bool(shape), expected > 0);
      if (!shape) continue;
      ClassID got;
      shape->GetSubpart(&got);
      EXPECT_EQ(got, subpart);
      UIDRef item;
      shape->GetPageItemRef(&item);
      EXPECT_EQ(item.GetUID(), UID(41)) << "the fill and stroke of the first item";
    }
    EXPECT_EQ(bool(InterfacePtr<IPreflightArtworkTextContext>(walk->QueryNthTextRunContext(0))),
              c.counts[4] > 0);
    EXPECT_EQ(bool(InterfacePtr<IPreflightArtworkTableContext>(walk->QueryNthTableContext(1))),
              c.counts[5] > 1);
    InterfacePtr<IPreflightArtworkOPIContext> opi(walk->QueryNthOPIContext(0));
    ASSERT_EQ(bool(opi), c.counts[6] > 0);
    if (opi) {
      EXPECT_TRUE(opi->IsOPIContext());
      EXPECT_EQ(opi->CountOPIContexts(), 1u);
    }
  }
}

TEST_F(PreflightQGMDrwEvtHandlerTest, AShapeContextOfAnInvalidItemNamesNoPageItem) {
  ReportedDrawing drawing(false);
  artwork::ArtworkTreeRef tree = drawing.Play("U( M )");
  const uint32 context = tree->GetFirstChild(tree->GetRootIndex());
  ASSERT_EQ(tree->GetKind(context), artwork::RecordKind::kShapeContext);
  InterfacePtr<IPreflightObject> object(artwork::CreateArtworkObject({tree, context}));
  ASSERT_EQ(::GetClass(object.get()), kPreflightArtworkContextObjectBoss);
  InterfacePtr<IPreflightArtworkShapeContext> shape(object.get(), kPreflightArtworkShapeContextIID);
  ASSERT_TRUE(shape);
  EXPECT_FALSE(shape->IsShapeContext());
  UIDRef item(nullptr, UID(5));
  shape->GetPageItemRef(&item);
  EXPECT_EQ(item, UIDRef(nullptr, kInvalidUID));
  UIDRef spread;
  shape->GetSpreadRef(&spread);
  EXPECT_EQ(spread.GetUID(), UID(10));
  // The mark inside still counts it among its shape contexts.
  InterfacePtr<IPreflightObject> mark(artwork::CreateArtworkObject({tree, tree->GetFirstChild(context)}));
  ASSERT_EQ(::GetClass(mark.get()), kPreflightArtworkMarkObjectBoss);
  InterfacePtr<IPreflightArtworkContext> walk(mark.get(), kPreflightArtworkContextIID);
  EXPECT_EQ(walk->CountShapeContexts(ClassID(0), false), 1u);
}

}  // namespace
}  // namespace artworktest

// The artwork service with the host's drawing: a spread is drawn only when artwork is wanted and
// expands into its root group, groups and contexts into their records in drawing order; every
// item, fill, stroke and drawn proxy is a shape context, OPI content an OPI context, text runs and
// table cells contexts of their own; an interrupted drawing postpones 1 s without limit, failing
// drawings are given up after three; re-expansion makes a new tree and old identifiers invalid;
// closing one document drops only its trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

#include "ArtworkTestSession.h"
#include "host/Binder.h"
#include "host/DrawInterrupter.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/Session.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkOPIContext.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/artwork/IPreflightArtworkShapeContext.h"
#include "objectmodel/artwork/IPreflightArtworkTableContext.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
#include "objectmodel/artwork/SpreadArtworkDrawing.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace artworktest {
namespace {

// The slash is added here, so `relative` is given without a leading one. QUILL_SOURCE_DIR must be
// a string literal or something else std::string can be built from.
std::string SourcePath(const std::string& relative) { return std::string(QUILL_SOURCE_DIR) + "/" + relative; }

// gtest builds a new fixture object for each test, so no session, document or artwork tree is
// handed from one test to the next through the members. The scripted user input is static state
// outside the fixture and therefore needs its own reset.
class PreflightQGMObjectModelServiceTest : public ::testing::Test {
 protected:
  // A fatal assertion here makes gtest skip the test body, so the tests can use the session and
  // options without checking them again.
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fOptions = fSession.NewOptions();
    ASSERT_TRUE(fOptions);
    HostInputTesting::Reset();
  }
  // TearDown also runs after a fatal assertion in the body, so input scripted by a test that
  // stopped early does not interrupt the drawings of the next one.
  void TearDown() override { HostInputTesting::Reset(); }

  // The tree shape of the spread's artwork, "" when it was not drawn.
  std::string TreeOf(const PreflightObjectID& spread) {
    // The helper stands in for the process that would expand the spread, and the root it is given
    // is turned back into a tree and a record index. The two fallbacks differ: "" means no root
    // came back, "?" that a root came back whose tree could not be found.
    RecordingHelper helper(fSession.Service(), fOptions.get());
    const PreflightObjectID root = ExpandSpread(fSession.Service(), helper, spread);
    if (root.IsNil()) return "";
    const artwork::ArtworkTreeNode node = NodeOfObject(fSession.Service(), root);
    return node.tree ? Shape(*node.tree, node.index) : "?";
  }

  // Every object below `root` in expansion order, expanded as a process would.
  std::vector<PreflightObjectID> ExpandAll(const PreflightObjectID& root) {
    // The vector is both the result and the work queue. Children go in behind everything already
    // found, which gives breadth-first order: the root is first, siblings keep their drawing
    // order, and the last entry has no children.
    std::vector<PreflightObjectID> all{root};
    // The loop goes by index and reads size() again each time because the insert below lengthens
    // the vector and may move its storage; iterators or a range-for would be left dangling.
    for (size_t i = 0; i < all.size(); ++i) {
      // Marks are the leaves of the tree. They stay in the result but are not asked for children.
      if (all[i].GetClassID() == kOTArtworkMark) continue;
      // A new helper for each node keeps its `children` list to that one node; a shared one would
      // add the same children again on later rounds.
      RecordingHelper helper(fSession.Service(), fOptions.get());
      helper.SetCurrent(all[i]);
      fSession.Service()->IterateChildren(&helper);
      all.insert(all.end(), helper.children.begin(), helper.children.end());
    }
    return all;
  }

  // Members are destroyed in reverse order, so the options are released before the session that
  // made them. Keep this order of declaration.
  ArtworkTestSession fSession;
  InterfacePtr<IPreflightOptions> fOptions;
};

// A nil root alone would prove little, since interrupted and failed drawings give one too. Zero
// calls of NewGroup show that no drawing was begun, and the empty `postponed` that no later
// attempt was asked for.
TEST_F(PreflightQGMObjectModelServiceTest, NoSpreadIsDrawnUnlessArtworkIsWanted) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  RecordingHelper helper(fSession.Service(), fOptions.get());
  helper.wanted = {kOTSpread, kOTPage};
  ASSERT_TRUE(ZIBTesting::FailProcedure("QGMNewGraphicGroup.NewGroup", 1000000));
  EXPECT_TRUE(ExpandSpread(fSession.Service(), helper, fSession.SpreadID(doc, 0)).IsNil());
  EXPECT_EQ(ZIBTesting::CallCount("QGMNewGraphicGroup.NewGroup"), 0);
  EXPECT_TRUE(helper.postponed.empty());
}

// In the shape string brackets hold children in drawing order: R is the root group, G a group, S a
// shape context with :f, :s or :p for fill, stroke or proxy, and M a mark. An item with fill and
// stroke reads S[S:f[M] S:s[M]]: one context for the item and one inside it for each part. The two
// G directly under R are the two pages.
TEST_F(PreflightQGMObjectModelServiceTest, EveryItemFillAndStrokeIsAShapeContextOfItsMarks) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  // Drawn page by page (the pasteboard is not checked): each page's marks in its clip group. The
  // PDF and the EPS, whose files are not beside the fixture, are drawn as proxies inside their
  // frames' clips.
  EXPECT_EQ(
      TreeOf(fSession.SpreadID(doc, 0)),
      "R[G[S[S:f[M]] S[S:f[M] S:s[M]] S[S:f[M]] S[S:f[M]] S[S:s[M]] S[G[S[S:f[M]] S[S:f[M]]]] S[S:f[M]] "
      "S[G[S[M]] S:s[M]] S[S:f[M]]] G[S[G[S[S:p[M]]]] S[G[S[S:p[M]]]] S[S:f[M]]]]");
}

TEST_F(PreflightQGMObjectModelServiceTest, TheSpreadExpandsIntoGroupsMarksAndContextsInDrawingOrder) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  RecordingHelper helper(fSession.Service(), fOptions.get());
  const PreflightObjectID root = ExpandSpread(fSession.Service(), helper, fSession.SpreadID(doc, 0));
  ASSERT_EQ(root.GetClassID(), kOTArtworkGroup);
  EXPECT_EQ(root.GetDocumentID(), fSession.DocumentNumber(doc));
  std::map<ClassID, int> counts;
  // Each identifier must survive the round trip: the service makes an object from it, and that
  // object reports an equal identifier. This holds for groups, contexts and marks alike, since the
  // walk covers the whole tree.
  for (const PreflightObjectID& id : ExpandAll(root)) {
    ++counts[id.GetClassID()];
    EXPECT_TRUE(fSession.Service()->IsObjectValid(id));
    InterfacePtr<IPreflightObject> object(fSession.Service()->CreatePreflightObject(id));
    ASSERT_TRUE(object);
    PreflightObjectID back;
    object->GetObjectID(&back);
    EXPECT_EQ(back, id);
    QRString description;
    fSession.Service()->GetObjectDescription(&description, id);
    EXPECT_EQ(description.GetUTF8String(), "kPreflightOD_Artwork");
  }
  // These totals can be checked against the shape string of the test above, which draws the same
  // spread: it has 15 M, one R and six G for the 7 groups, and 31 S with or without a subpart. A
  // change to the fixture or to the recording has to be followed in both tests.
  EXPECT_EQ(counts[kOTArtworkMark], 15);
  EXPECT_EQ(counts[kOTArtworkGroup], 7);
  EXPECT_EQ(counts[kOTArtworkContext], 31);
  QRString name;
  fSession.Service()->GetSubpartName(&name, kSubpartContentMark);
  EXPECT_EQ(name.GetUTF8String(), "kSubpartContentMark");
  // `name` still holds the text from the call before, so an empty string here shows that the
  // service clears the result for a subpart it has no name for.
  fSession.Service()->GetSubpartName(&name, kSubpartFill);
  EXPECT_TRUE(name.IsEmpty());
}

TEST_F(PreflightQGMObjectModelServiceTest, PlacedFilesShowTheirOPIAndProxyContexts) {
  // The TIFF, the JPEG, the PDF page's own marks, and the EPS drawn as its preview: a proxy whose
  // mark lies inside the host's OPI markers.
  IDocument* doc = fSession.Open(SourcePath("examples/placed/placed.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  // Each placed file begins S[G[S: the frame, the clip group inside it and the placed item. The
  // groups drawn by the PDF page itself follow as plain G, with no shape contexts around its
  // marks. The O stands inside S:p, so the EPS mark has the OPI context as its innermost one.
  EXPECT_EQ(TreeOf(fSession.SpreadID(doc, 0)),
            "R[G[S[G[S[M]]] S[G[S[M]]] S[G[S[G[M G[G[M]] M M]]]] S[G[S[S:p[O[M]]]]]]]");
}

TEST_F(PreflightQGMObjectModelServiceTest, TextRunsAndTableCellsAreContextsOfTheirOwn) {
  // Six runs, the table of three rows of two cells (the table's context around one per cell, each
  // cell's run inside it), the rest of the story's runs; empty runs mark nothing.
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/story.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  // A T or S without brackets is a context in which nothing was marked; it is still recorded and
  // keeps its place among its siblings. The outer B is the table and the six B inside it are its
  // cells, each with one run.
  EXPECT_EQ(
      TreeOf(fSession.SpreadID(doc, 0)),
      "R[G[S[T[M] T[M] T[M] T[M] T[M] T[M] B[B[T[M]] B[T[M]] B[T[M]] B[T[M]] B[T[M]] B[T[M]]] T T[M] T[M] "
      "T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M] T[M]] "
      "S S[T[M] T[M]] S]]");
}

TEST_F(PreflightQGMObjectModelServiceTest, ContextsAnswerWhereAMarkWasDrawn) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/story.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  RecordingHelper helper(fSession.Service(), fOptions.get());
  const std::vector<PreflightObjectID> all =
      ExpandAll(ExpandSpread(fSession.Service(), helper, fSession.SpreadID(doc, 0)));
  // The mark of the first cell: inside its run, the cell, the table and the text frame's shape.
  PreflightObjectID cellMark;
  for (const PreflightObjectID& id : all) {
    if (id.GetClassID() != kOTArtworkMark) continue;
    InterfacePtr<IPreflightObject> object(fSession.Service()->CreatePreflightObject(id));
    InterfacePtr<IPreflightArtworkContext> context(object.get(), kPreflightArtworkContextIID);
    // Two table contexts, the cell and the table around it, tell a mark in a cell from the marks
    // of ordinary runs. The cells' marks all lie at the same depth, so breadth-first order brings
    // the first cell's mark first and the search can stop there.
    if (context && context->CountTableContexts(false) == 2) {
      cellMark = id;
      break;
    }
  }
  ASSERT_FALSE(cellMark.IsNil());
  InterfacePtr<IPreflightObject> object(fSession.Service()->CreatePreflightObject(cellMark));
  InterfacePtr<IPreflightArtworkContext> context(object.get(), kPreflightArtworkContextIID);
  ASSERT_TRUE(context);
  // The path to this mark is R[G[S[B[B[T[M]]]]]]. The four contexts are the run, the cell, the
  // table and the frame's shape; the groups R and G are not counted. Asked with true, the same
  // mark counts one.
  EXPECT_EQ(context->CountContexts(false), 4u);
  EXPECT_EQ(context->CountContexts(true), 1u);
  // The one shape context belongs to the text frame as a whole, with subpart kSubpartNone as
  // checked below. It is found when asked for with kInvalidClass but does not count as a fill.
  EXPECT_EQ(context->CountShapeContexts(kInvalidClass, false), 1u);
  EXPECT_EQ(context->CountShapeContexts(kSubpartFill, false), 0u);
  EXPECT_EQ(context->CountTextRunContexts(false), 1u);
  EXPECT_EQ(context->CountOPIContexts(false), 0u);
  InterfacePtr<IPreflightArtworkTextContext> run(context->QueryNthTextRunContext(0));
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->IsTextRunContext());
  // The run covers the characters 710 to 713 of its story. These numbers, like the UID 20 below,
  // belong to story.qdoc and have to be checked again when that document is edited.
  EXPECT_EQ(run->GetTextIndex(), 710u);
  EXPECT_EQ(run->GetRunLength(), 4u);
  UIDRef story;
  run->GetStoryRef(&story);
  EXPECT_EQ(story.GetDataBase(), doc->GetDocDataBase());
  ClassID adornment;
  run->GetAdornmentClass(&adornment);
  EXPECT_EQ(adornment, kInvalidClass);
  // Contexts are numbered from the innermost outwards, within one kind as well as over all kinds:
  // table context 0 is the cell and 1 the table around it.
  InterfacePtr<IPreflightArtworkTableContext> cell(context->QueryNthTableContext(0));
  InterfacePtr<IPreflightArtworkTableContext> table(context->QueryNthTableContext(1));
  ASSERT_TRUE(cell && table);
  GridArea area;
  cell->GetCellArea(&area);
  EXPECT_EQ(area, (GridArea{0, 0, 1, 1}));
  // `area` still holds the valid area of the cell, so IsBad() proves that the table's context
  // overwrites it. The table as a whole stands for no single cell.
  table->GetCellArea(&area);
  EXPECT_TRUE(area.IsBad());
  // A cell counts itself, hence two: the cell and its table. QueryEnclosingTableContext() below
  // leaves out the context it is asked on and goes straight to the table.
  EXPECT_EQ(cell->CountTableContexts(false), 2u);
  EXPECT_EQ(cell->CountTableContexts(true), 1u);
  InterfacePtr<IPreflightArtworkTableContext> enclosing(cell->QueryEnclosingTableContext());
  ASSERT_TRUE(enclosing);
  // `frame` receives the table model of the cell, not a text frame. Equal references show that the
  // enclosing context is the table this cell belongs to.
  UIDRef model, frame;
  enclosing->GetTableModelRef(&model);
  cell->GetTableModelRef(&frame);
  EXPECT_EQ(model, frame);
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkTableContext>(table->QueryEnclosingTableContext()));
  // Over all kinds the order is 0 the run, 1 the cell, 2 the table and 3 the shape. Index 4 is one
  // past the end and gives null instead of repeating the outermost context.
  InterfacePtr<IPreflightArtworkContext> outermost(context->QueryNthContext(3));
  InterfacePtr<IPreflightArtworkShapeContext> shape(outermost.get(), kPreflightArtworkShapeContextIID);
  ASSERT_TRUE(shape);
  EXPECT_TRUE(shape->IsShapeContext());
  UIDRef item;
  shape->GetPageItemRef(&item);
  EXPECT_EQ(item.GetUID(), UID(20));
  ClassID subpart;
  shape->GetSubpart(&subpart);
  EXPECT_EQ(subpart, kSubpartNone);
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkContext>(context->QueryNthContext(4)));
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkOPIContext>(context->QueryNthOPIContext(0)));
  // The root group has no enclosing context.
  InterfacePtr<IPreflightObject> rootObject(fSession.Service()->CreatePreflightObject(all.front()));
  InterfacePtr<IPreflightArtworkContext> rootContext(rootObject.get(), kPreflightArtworkContextIID);
  ASSERT_TRUE(rootContext);
  EXPECT_EQ(rootContext->CountContexts(false), 0u);
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkContext>(rootContext->QueryNthContext(0)));
}

TEST_F(PreflightQGMObjectModelServiceTest, TheEPSMarkIsAProxyWithOPIData) {
  IDocument* doc = fSession.Open(SourcePath("examples/placed/placed.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  RecordingHelper helper(fSession.Service(), fOptions.get());
  const std::vector<PreflightObjectID> all =
      ExpandAll(ExpandSpread(fSession.Service(), helper, fSession.SpreadID(doc, 0)));
  int proxies = 0, opiMarks = 0, opiContexts = 0;
  for (const PreflightObjectID& id : all) {
    InterfacePtr<IPreflightObject> object(fSession.Service()->CreatePreflightObject(id));
    // Having the interface is not enough to be counted: IsOPIContext() decides whether the object
    // is an OPI context. The count of 1 includes the context itself, as no other OPI context lies
    // around it.
    if (InterfacePtr<IPreflightArtworkOPIContext> opi(object.get(), kPreflightArtworkOPIContextIID);
        opi && opi->IsOPIContext()) {
      ++opiContexts;
      EXPECT_EQ(opi->CountOPIContexts(), 1u);
    }
    if (id.GetClassID() != kOTArtworkMark) continue;
    InterfacePtr<IPreflightArtworkContext> context(object.get(), kPreflightArtworkContextIID);
    InterfacePtr<IPreflightArtworkMarkInfo> mark(object.get(), kPreflightArtworkMarkInfoIID);
    ASSERT_TRUE(context && mark);
    const bool proxy = context->CountShapeContexts(kSubpartGraphicProxy, false) > 0;
    InterfacePtr<IPreflightArtworkPaintInfo> paint(mark->QueryColorPaint());
    const bool opiData = paint && paint->HasOPIData();
    proxies += proxy;
    opiMarks += opiData;
    // Compared for each mark, because the totals below would also come out as one and one if the
    // proxy and the OPI data were on two different marks.
    EXPECT_EQ(proxy, opiData) << "only the EPS is a proxy, and it carries the OPI data";
    if (opiData) {
      EXPECT_EQ(paint->GetPaintKind(), uint32(artwork::PaintKind::kEPS));
      EXPECT_EQ(context->CountOPIContexts(false), 1u);
    }
  }
  EXPECT_EQ(proxies, 1);
  EXPECT_EQ(opiMarks, 1);
  EXPECT_EQ(opiContexts, 1);
}

TEST_F(PreflightQGMObjectModelServiceTest, AnInterruptedDrawingLeavesNoChildAndIsRetriedASecondLater) {
  // 100 filled and stroked rectangles: enough marks for the interrupter to be asked (every 60 marks).
  IDocument* doc = fSession.Open(std::string(QUILL_TEST_DIR) + "/fixtures/many-marks.qdoc");
  // With a mark for each fill and each stroke the rectangles give 200 marks, so the interrupter is
  // asked at 60, 120 and 180. The 15 marks of drawing.qdoc would end before the first question.
  ASSERT_TRUE(doc) << fSession.problem();
  const PreflightObjectID spread = fSession.SpreadID(doc, 0);
  InterfacePtr<IQRUnknown> serviceBoss(fSession.Service(), IID(1));
  // Five attempts go beyond the three after which failing drawings are given up, so an
  // interruption counted as a failure would show up here as a missing postponement. The key is
  // scripted anew for each attempt.
  for (int attempt = 0; attempt < 5; ++attempt) {
    HostInputTesting::ScriptUserInput(UserInput::kKey, 0);
    RecordingHelper helper(fSession.Service(), fOptions.get());
    EXPECT_TRUE(ExpandSpread(fSession.Service(), helper, spread).IsNil());
    EXPECT_EQ(helper.postponed, std::vector<uint32>{1000}) << "interruptions are retried without limit";
    EXPECT_EQ(::GetClass(helper.postponedBy), kPreflightQGMObjectModelServiceBoss);
  }
  // Control alone does not stop a drawing.
  HostInputTesting::ScriptUserInput(UserInput::kControlKey, 0);
  RecordingHelper helper(fSession.Service(), fOptions.get());
  // This drawing also shows that the five interruptions before it left nothing behind that keeps
  // the spread from being drawn.
  EXPECT_FALSE(ExpandSpread(fSession.Service(), helper, spread).IsNil());
  EXPECT_TRUE(helper.postponed.empty());
}

TEST_F(PreflightQGMObjectModelServiceTest, FailingDrawingsAreGivenUpAfterThreeUntilTheSpreadChanges) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  const PreflightObjectID spread = fSession.SpreadID(doc, 0);
  // Returns how often the drawing was postponed: 1 means another attempt will follow, 0 that the
  // spread was given up. Old failures are cleared first so that each call starts from the same
  // setting and fails in the same way.
  auto failingExpansion = [&] {
    ZIBTesting::ClearFailures();
    EXPECT_TRUE(ZIBTesting::FailProcedure("QGMCapture.AppendLeaf", 3));
    RecordingHelper helper(fSession.Service(), fOptions.get());
    EXPECT_TRUE(ExpandSpread(fSession.Service(), helper, spread).IsNil());
    return helper.postponed.size();
  };
  EXPECT_EQ(failingExpansion(), 1u);
  EXPECT_EQ(failingExpansion(), 1u);
  // Only the third failure is captured, since that is the one expected to write the diagnostic.
  // Capturing must be ended by GetCapturedStderr(), so no fatal assertion may come between the two
  // calls.
  testing::internal::CaptureStderr();
  EXPECT_EQ(failingExpansion(), 0u) << "the third failure leaves the spread without artwork";
  const std::string diagnostic = testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostic.find("has no artwork"), std::string::npos) << diagnostic;
  // An edit of the spread lets it be tried afresh.
  fSession.Service()->InvalidateObject(spread);
  // A postponement again, not 0: invalidating the spread has set its count of failures back, and
  // this one is the first of a new series.
  EXPECT_EQ(failingExpansion(), 1u);
  // The failure set by the last call has to be cleared, or it could stop this drawing as well. The
  // spread has failed once since the edit, which does not keep the next attempt from succeeding.
  ZIBTesting::ClearFailures();
  RecordingHelper helper(fSession.Service(), fOptions.get());
  EXPECT_FALSE(ExpandSpread(fSession.Service(), helper, spread).IsNil());
}

TEST_F(PreflightQGMObjectModelServiceTest, ReExpansionMakesANewTreeAndOldIdentifiersInvalid) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  const PreflightObjectID spread = fSession.SpreadID(doc, 0);
  RecordingHelper helper(fSession.Service(), fOptions.get());
  const PreflightObjectID first = ExpandSpread(fSession.Service(), helper, spread);
  const std::vector<PreflightObjectID> old = ExpandAll(first);
  // Taken before the tree is dropped, `kept` shares ownership of it. The last identifier in
  // breadth-first order lies on the deepest level of this drawing and is a mark, which the check
  // of its record kind further down relies on.
  const artwork::ArtworkTreeNode kept = NodeOfObject(fSession.Service(), old.back());
  fSession.Service()->InvalidateObject(spread);
  for (const PreflightObjectID& id : old) {
    EXPECT_FALSE(fSession.Service()->IsObjectValid(id));
    EXPECT_FALSE(InterfacePtr<IPreflightObject>(fSession.Service()->CreatePreflightObject(id)));
  }
  RecordingHelper again(fSession.Service(), fOptions.get());
  // The old root is tried as the current object as well: a process still holding it must get no
  // children, neither of the dropped tree nor of a later one.
  again.SetCurrent(first);
  fSession.Service()->IterateChildren(&again);
  EXPECT_TRUE(again.children.empty());
  const PreflightObjectID second = ExpandSpread(fSession.Service(), helper, spread);
  ASSERT_FALSE(second.IsNil());
  // ReadArtwork() takes the tree number from the identifier itself, so it still answers for
  // `first` after its tree has gone. The new tree needs a different number; with the same one, old
  // identifiers would become valid again and name nodes of the new drawing.
  EXPECT_NE(objectinstance::ReadArtwork(second)->tree, objectinstance::ReadArtwork(first)->tree);
  EXPECT_FALSE(fSession.Service()->IsObjectValid(first));
  // An object made before keeps its own tree alive.
  ASSERT_TRUE(kept.tree);
  EXPECT_EQ(kept.tree->GetKind(kept.index), artwork::RecordKind::kMark);
  // A spread that lost its node during the drawing keeps nothing.
  RecordingHelper lost(fSession.Service(), fOptions.get());
  lost.SetCurrent(spread);
  // Cleared after SetCurrent() and before the iteration, so that the service finds no node for the
  // spread when it comes to hand over the root.
  lost.nodes.clear();
  fSession.Service()->IterateChildren(&lost);
  EXPECT_TRUE(lost.children.empty());
  EXPECT_TRUE(lost.postponed.empty());
  // Nothing invalidated the spread this time. The new drawing itself replaced the tree of
  // `second`, and its own result was not kept either.
  EXPECT_FALSE(fSession.Service()->IsObjectValid(second));
}

TEST_F(PreflightQGMObjectModelServiceTest, OneNodeAskedAgainIsTheSameObjectUntilItsTreeGoes) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  const PreflightObjectID spread = fSession.SpreadID(doc, 0);
  RecordingHelper helper(fSession.Service(), fOptions.get());
  const std::vector<PreflightObjectID> all = ExpandAll(ExpandSpread(fSession.Service(), helper, spread));
  std::vector<PreflightObjectID> marks;
  std::copy_if(all.begin(), all.end(), std::back_inserter(marks),
               [](const PreflightObjectID& id) { return id.GetClassID() == kOTArtworkMark; });
  ASSERT_GE(marks.size(), 2u);
  // Every rule visiting a node asks in turn: each gets the object the first made, with its infos.
  InterfacePtr<IPreflightObject> first(fSession.Service()->CreatePreflightObject(marks[0]));
  InterfacePtr<IPreflightObject> again(fSession.Service()->CreatePreflightObject(marks[0]));
  ASSERT_TRUE(first);
  // The pointers are compared, not just the identifiers: the second request must give the very
  // same object, so that what the first one worked out is there for the next rule.
  EXPECT_EQ(first.get(), again.get());
  InterfacePtr<IPreflightObject> other(fSession.Service()->CreatePreflightObject(marks[1]));
  ASSERT_TRUE(other);
  EXPECT_NE(other.get(), first.get());
  // The object kept for marks[0] must not be handed out for another node of the same tree, so the
  // new object is asked for its own identifier.
  PreflightObjectID otherID;
  other->GetObjectID(&otherID);
  EXPECT_EQ(otherID, marks[1]);
  // The node's tree dropped: its identifier names nothing, even just after its object was made.
  fSession.Service()->InvalidateObject(spread);
  // marks[1] was the last identifier asked for, which makes it the case where a kept object could
  // still be handed out. The tree has to be checked before any kept object is used.
  EXPECT_FALSE(InterfacePtr<IPreflightObject>(fSession.Service()->CreatePreflightObject(marks[1])));
  // The spread drawn again: its marks are objects of the new tree.
  const std::vector<PreflightObjectID> redrawn = ExpandAll(ExpandSpread(fSession.Service(), helper, spread));
  const auto mark = std::find_if(redrawn.begin(), redrawn.end(), [](const PreflightObjectID& id) {
    return id.GetClassID() == kOTArtworkMark;
  });
  ASSERT_NE(mark, redrawn.end());
  EXPECT_NE(objectinstance::ReadArtwork(*mark)->tree, objectinstance::ReadArtwork(marks[1])->tree);
  const artwork::ArtworkTreeNode node = NodeOfObject(fSession.Service(), *mark);
  ASSERT_TRUE(node.tree);
  EXPECT_EQ(node.tree->GetKind(node.index), artwork::RecordKind::kMark);
  // Closing the document drops the tree and the object kept of it.
  fSession.Service()->HandleDocumentClosed(doc);
  EXPECT_FALSE(InterfacePtr<IPreflightObject>(fSession.Service()->CreatePreflightObject(*mark)));
}

TEST_F(PreflightQGMObjectModelServiceTest, AnIdentifierPointingIntoARecordNamesNothingOfIt) {
  IDocument* doc = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  ASSERT_TRUE(doc) << fSession.problem();
  RecordingHelper helper(fSession.Service(), fOptions.get());
  const PreflightObjectID root = ExpandSpread(fSession.Service(), helper, fSession.SpreadID(doc, 0));
  const std::vector<PreflightObjectID> all = ExpandAll(root);
  // Every word inside the first mark's record, named as a group and as a mark of the live tree.
  const auto mark = std::find_if(
      all.begin(), all.end(), [](const PreflightObjectID& id) { return id.GetClassID() == kOTArtworkMark; });
  ASSERT_NE(mark, all.end());
  // The block holds the number of the tree and the position of the record in it. With both,
  // identifiers can be built that name the live tree but a position where no record begins.
  const objectinstance::ArtworkBlock block = *objectinstance::ReadArtwork(*mark);
  // Starts one word past the record's beginning, since block.node itself is a valid position, and
  // goes in steps of 4 up to kSize - 4. Each of these words is data of the mark and must not be
  // taken for the head of a record.
  for (uint32 inside = block.node + 4; inside < block.node + artwork::mark::kSize; inside += 4) {
    for (const ClassID type : {kOTArtworkGroup, kOTArtworkMark}) {
      const PreflightObjectID id =
          objectinstance::MakeArtworkObjectID(type, root.GetDocumentID(), {block.tree, inside});
      RecordingHelper children(fSession.Service(), fOptions.get());
      children.SetCurrent(id);
      fSession.Service()->IterateChildren(&children);
      EXPECT_TRUE(children.children.empty()) << inside - block.node;
      InterfacePtr<IPreflightObject> object(fSession.Service()->CreatePreflightObject(id));
      InterfacePtr<IPreflightArtworkMarkInfo> info(object.get(), kPreflightArtworkMarkInfoIID);
      // Either outcome is accepted: no mark information at all, or an object that answers with
      // kind 0 and no paint. What must not happen is that values are read from the middle of the
      // record.
      if (!info) continue;
      EXPECT_EQ(info->GetMarkKind(), 0u);
      EXPECT_FALSE(InterfacePtr<IPreflightArtworkPaintInfo>(info->QueryColorPaint()));
    }
  }
}

TEST_F(PreflightQGMObjectModelServiceTest, ClosingOneOfTwoDocumentsDropsOnlyItsTrees) {
  IDocument* a = fSession.Open(SourcePath("tests/host/draw/fixtures/drawing.qdoc"));
  IDocument* b = fSession.Open(SourcePath("tests/host/draw/fixtures/story.qdoc"));
  ASSERT_TRUE(a && b) << fSession.problem();
  RecordingHelper helper(fSession.Service(), fOptions.get());
  const PreflightObjectID rootA = ExpandSpread(fSession.Service(), helper, fSession.SpreadID(a, 0));
  const PreflightObjectID rootB = ExpandSpread(fSession.Service(), helper, fSession.SpreadID(b, 0));
  // Both roots are checked before anything is closed: drawing a spread of the second document must
  // not drop the tree of the first.
  ASSERT_TRUE(fSession.Service()->IsObjectValid(rootA) && fSession.Service()->IsObjectValid(rootB));
  fSession.Service()->HandleDocumentClosed(a);
  EXPECT_FALSE(fSession.Service()->IsObjectValid(rootA));
  EXPECT_TRUE(fSession.Service()->IsObjectValid(rootB));
}

TEST_F(PreflightQGMObjectModelServiceTest, DrawOptionsFollowTheProcessOptions) {
  using V = std::vector<std::pair<uint32, int32>>;
  // Turns the options into plain pairs that gtest can compare and print. Vectors are compared in
  // order, so a right value in the wrong place fails too.
  auto options = [](IPreflightOptions* o) {
    V v;
    for (const artwork::DrawOptionValue& d : artwork::ArtworkDrawOptions(o))
      v.emplace_back(d.option.Get(), d.value);
    return v;
  };
  const V common = {{71937, 72}, {71938, 1}, {71939, 0}, {71940, 1}, {71941, 1}, {71942, 0}, {71950, 0},
                    {71951, 0},  {71952, 1}, {71947, 0}, {71948, 0}, {71949, 0}, {80385, 1}, {80386, 1}};
  // Scopes 0 to 2 give option 2572 the value scope + 1, and scope 3 leaves that option out. Option
  // 80387 is 0 when `np` is set and 1 otherwise. For scope 1 with `np` set, the 14 common pairs
  // are followed by {2572, 2} and {80387, 0}, 16 in all; scope 3 has 15.
  const struct {
    int32 scope;
    bool np;
    V tail;
  } cases[] = {
      {0, false, {{2572, 1}, {80387, 1}}},
      {1, true, {{2572, 2}, {80387, 0}}},
      {2, false, {{2572, 3}, {80387, 1}}},
      {3, false, {{80387, 1}}},
  };
  for (const auto& c : cases) {
    // The options object is shared by the cases, so both settings are written each time; otherwise
    // the `np` of the second case would carry over into the third.
    fOptions->SetScope(c.scope);
    fOptions->SetOptionNp(c.np);
    V expected = common;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(options(fOptions.get()), expected) << c.scope;
  }
}

}  // namespace
}  // namespace artworktest

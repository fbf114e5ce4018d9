// Inlines: page items anchored in text stand in the line where the text sets them, lead on to their
// frame's spread, are listed among the items anchored in the text, follow edits, and survive saving.
#include <gtest/gtest.h>

#include <memory>

#include "TextTestSupport.h"
#include "database/DataBaseManager.h"
#include "document/DocumentFile.h"
#include "font/FontModel.h"
#include "host/CmdUtils.h"
#include "host/IAnchoredItemPosition.h"
#include "host/ICallback.h"
#include "host/IFontMgr.h"
#include "host/IGeometry.h"
#include "host/ILink.h"
#include "host/IOwnedItem.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/ITextModel.h"
#include "host/ITransform.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunValue.h"
#include "host/IWaxStrand.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "text/TextCommands.h"

namespace texttest {
namespace {

// Follows page items anchored in text through composition, the object hierarchy, drawing, editing
// and a write and read of the document. The tests compare two views of the same inline: the
// composed run at its placeholder, found by RunAt, and the inline object's own interfaces, reached
// by UID through On. Frame, spread and geometry answers depend on where the text was last
// composed, so the editing test calls Compose after each change before it reads them. The UIDs and
// text indices are those of the fixture opened in SetUp and must change together with it.
constexpr uint32 kMain = 100, kTight = 200, kLeaf = 110, kLeafMark = 111, kPicture = 120, kImage = 122;
constexpr uint32 kTightInline = 210, kMainFrame = 30;
// The placeholder's index before any edit; the editing test adds its six inserted characters to
// it.
constexpr int32 kLeafAt = 7;

class InlineItemsTest : public TextDocumentTest {
 protected:
  void SetUp() override { OpenFixture("inline.qdoc"); }
  template <class I>
  InterfacePtr<I> On(uint32 uid, IID iid = I::kDefaultIID) {
    return At<I>(UID(uid), iid);
  }
  // The composed run at a text index of the main story.
  InterfacePtr<IWaxRun> RunAt(int32 index) {
    InterfacePtr<IQRUnknown> strand(On<ITextModel>(kMain)->QueryWaxStrand());
    InterfacePtr<IWaxStrand> wax(strand, kWaxStrandIID);
    std::unique_ptr<IWaxIterator> it(wax->NewWaxIterator());
    for (IWaxLine* line = it->GetFirstWaxLine(index); line; line = it->GetNextWaxLine()) {
      for (int32 r = 0; r < line->GetRunCount(); ++r) {
        InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(line->QueryRun(r)));
        // Matches only a run that starts exactly at the index, which suits an inline because its
        // run is one character long. An index in the middle of an ordinary text run gives an empty
        // pointer.
        if (run->GetFirstIndex() == index) return run;
      }
    }
    return InterfacePtr<IWaxRun>();
  }
};

TEST_F(InlineItemsTest, AnInlineStandsInTheLineAtItsPlaceholder) {
  // The leaf mark (20 x 10) takes its width in the line; its bottom left sits on the run's origin at
  // the baseline, so its bounds on the pasteboard are the frame's position plus the run's.
  InterfacePtr<IWaxRun> run = RunAt(kLeafAt);
  ASSERT_TRUE(run);
  InterfacePtr<IWaxRunValue> value(run, kWaxRunValueIID);
  EXPECT_EQ(value->GetValue(), IWaxRunValue::kInlineRun);
  EXPECT_NEAR(run->GetWidth(), 20, 1e-6);
  EXPECT_EQ(run->GetLength(), 1);

  InterfacePtr<IAnchoredItemPosition> pos = On<IAnchoredItemPosition>(kLeaf);
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->GetTextIndex(), kLeafAt);
  EXPECT_EQ(pos->GetFrameUID(), UID(kMainFrame));
  InterfacePtr<ITextModel> model(pos->QueryTextModel());
  EXPECT_EQ(::GetUID(model.get()), UID(kMain));
  // The containing frame is reached through the anchored position, since the inline's own
  // hierarchy interface reports no parent.
  InterfacePtr<IRelatedObjects> frame(static_cast<IRelatedObjects*>(pos->QueryParentObject(kRelatedObjectsIID)));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetUID(), UID(kMainFrame));

  InterfacePtr<IGeometry> mark = On<IGeometry>(kLeafMark);
  InterfacePtr<IGeometry> frameGeometry = On<IGeometry>(kMainFrame);
  const QRRect onPasteboard = mark->GetPathBoundingBox(mark->GetInnerToPasteboardMatrix());
  const QRMatrix frameToPasteboard = frameGeometry->GetInnerToPasteboardMatrix();
  // In the frame's inner coordinates, with y growing downwards: a run at x 50 with its baseline at
  // 100 expects left 50, top 90, right 70 and bottom 100.
  const QRRect expected(run->GetX(), run->GetBaseline() - 10, run->GetX() + 20, run->GetBaseline());
  const QRRect expectedOnPasteboard = frameToPasteboard.Transform(expected);
  EXPECT_NEAR(onPasteboard.Left(), expectedOnPasteboard.Left(), 1e-6);
  EXPECT_NEAR(onPasteboard.Top(), expectedOnPasteboard.Top(), 1e-6);
  EXPECT_NEAR(onPasteboard.Right(), expectedOnPasteboard.Right(), 1e-6);
  EXPECT_NEAR(onPasteboard.Bottom(), expectedOnPasteboard.Bottom(), 1e-6);
  InterfacePtr<IPageItem> inlineItem = On<IPageItem>(kLeaf);
  // The inline's parent space is the frame's inner space, so these bounds are compared with the
  // untransformed rectangle, not with the pasteboard one.
  const QRRect inlineBounds = inlineItem->GetBounds(On<ITransform>(kLeaf)->GetInnerToParentMatrix(), IPageItem::kPathBounds);
  EXPECT_NEAR(inlineBounds.Left(), expected.Left(), 1e-6);
  EXPECT_NEAR(inlineBounds.Bottom(), expected.Bottom(), 1e-6);
}

TEST_F(InlineItemsTest, TheHierarchyLeadsThroughTheInlineToTheFramesSpread) {
  // The inline has no parent; its item is its child, whose spread and layer are the frame's. The
  // placed image in the inline graphic frame is its link's object and lies on that spread too.
  InterfacePtr<IRelatedObjects> in = On<IRelatedObjects>(kPicture, kRelatedObjectsIID);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->GetParentUID(), kInvalidUID);
  ASSERT_EQ(in->GetChildCount(), 1);
  // UID 121 is the graphic frame that stands between the inline (120) and the placed image (122).
  EXPECT_EQ(in->GetChildUID(0), UID(121));
  InterfacePtr<IRelatedObjects> frame = On<IRelatedObjects>(kMainFrame, kRelatedObjectsIID);
  EXPECT_EQ(in->GetSpreadUID(), frame->GetSpreadUID());
  EXPECT_EQ(in->GetLayerUID(), frame->GetLayerUID());
  InterfacePtr<IRelatedObjects> image = On<IRelatedObjects>(kImage, kRelatedObjectsIID);
  EXPECT_EQ(image->GetParentUID(), UID(121));
  EXPECT_EQ(image->GetSpreadUID(), frame->GetSpreadUID());
  // Descendants are listed parent before child and leave out the inline itself.
  EXPECT_EQ(in->GetDescendants(kPageItemIID, 0).UIDs(), (std::vector<UID>{UID(121), UID(kImage)}));
  InterfacePtr<IOwnedItem> owned = On<IOwnedItem>(kPicture);
  EXPECT_EQ(owned->GetStoryRef(), Story(kMain));
  EXPECT_EQ(owned->GetTextIndex(), 41);
}

TEST_F(InlineItemsTest, TheTextListsItsInlinesAndTheFrameDrawsThem) {
  InterfacePtr<IFontMgr> utils(UtilsBoss::QueryUtils<IFontMgr>());
  UIDList anchored;
  // The range 0 to 48 spans both placeholders, at 7 and 41, and the items come back in text order.
  utils->GetAnchoredItems(On<ITextModel>(kMain), 0, 48, &anchored, 0);
  EXPECT_EQ(anchored.UIDs(), (std::vector<UID>{UID(kLeaf), UID(kPicture)}));
  EXPECT_EQ(fDB->GetClass(UID(kLeaf)), kInlineBoss);

  // Drawing the frame's spread reaches the inline items after the frame, where the text sets them.
  struct Collect : ICallback {
    // Keeps the order of the calls, because the test checks the drawing sequence as well as which
    // items are reached.
    std::vector<UID> seen;
    void Callback(IQRUnknown* item, const QRMatrix&) override { seen.push_back(::GetUID(item)); }
  } collect;
  InterfacePtr<IRelatedObjects> frame = On<IRelatedObjects>(kMainFrame, kRelatedObjectsIID);
  InterfacePtr<IPageItem> spread = On<IPageItem>(frame->GetSpreadUID().Get());
  spread->Draw(QRMatrix(), &collect, DrawFlags::kInspection);
  // The inline objects 110 and 120 do not appear: the callback gets the items they hold, and the
  // image follows the graphic frame around it.
  EXPECT_EQ(collect.seen, (std::vector<UID>{UID(kMainFrame), UID(kLeafMark), UID(121), UID(kImage)}));
}

TEST_F(InlineItemsTest, AnOversetInlineStandsNowhere) {
  InterfacePtr<IAnchoredItemPosition> pos = On<IAnchoredItemPosition>(kTightInline);
  ASSERT_TRUE(pos);
  // The placeholder is still in the story, so the text index stays valid although no frame shows
  // it. This tells an overset inline from a deleted one, whose index is -1.
  EXPECT_GE(pos->GetTextIndex(), 0);
  EXPECT_EQ(pos->GetFrameUID(), kInvalidUID);
  EXPECT_FALSE(InterfacePtr<IQRUnknown>(pos->QueryParentObject(kRelatedObjectsIID)));
  // An item takes its spread from the frame its inline stands in, so without a frame it has none.
  EXPECT_EQ(On<IRelatedObjects>(211, kRelatedObjectsIID)->GetSpreadUID(), kInvalidUID);
}

TEST_F(InlineItemsTest, EditsMoveTheInlineAndDeletingItsPlaceholderTakesIt) {
  ASSERT_TRUE(hostkernel::FinishStartup().ok());
  InterfacePtr<IAnchoredItemPosition> pos = On<IAnchoredItemPosition>(kLeaf);
  const double before = On<ITransform>(kLeaf)->GetInnerToParentMatrix().Tx();
  ASSERT_EQ(hosttext::InsertStoryText(Story(kMain), 0, U("Look: ")), kSuccess);
  Compose();
  // "Look: " is six characters, so the placeholder moves from 7 to 13. The same interface pointer
  // is used throughout and answers the current position after each edit.
  EXPECT_EQ(pos->GetTextIndex(), kLeafAt + 6);
  // Only a lower bound, as the exact shift depends on the widths of the inserted glyphs.
  EXPECT_GT(On<ITransform>(kLeaf)->GetInnerToParentMatrix().Tx(), before + 10) << "moved along the line";
  // Removes one character, the placeholder at 13, which is all it takes to remove the inline from
  // the text.
  ASSERT_EQ(hosttext::DeleteStoryText(Story(kMain), kLeafAt + 6, 1), kSuccess);
  Compose();
  EXPECT_EQ(pos->GetTextIndex(), -1);
  EXPECT_EQ(pos->GetFrameUID(), kInvalidUID);
  InterfacePtr<IFontMgr> utils(UtilsBoss::QueryUtils<IFontMgr>());
  UIDList anchored;
  // The range reaches 60 because the insertion pushed the text along: the picture's placeholder is
  // now at 41 + 6 - 1 = 46.
  utils->GetAnchoredItems(On<ITextModel>(kMain), 0, 60, &anchored, 0);
  EXPECT_EQ(anchored.UIDs(), (std::vector<UID>{UID(kPicture)}));
  // One undo takes back the deletion alone; the earlier insertion stays, so the index returns to
  // 13 and not to 7.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  Compose();
  EXPECT_EQ(pos->GetTextIndex(), kLeafAt + 6);
  EXPECT_EQ(pos->GetFrameUID(), UID(kMainFrame));
}

TEST_F(InlineItemsTest, InlinesSurviveSaving) {
  // Described, written and read back, the inlines keep their places and items.
  const qdoc::DocumentFile described = hostdoc::DescribeDocument(fDB);
  qdoc::DocumentFile reread;
  // The written form is parsed straight back in memory, so the document format is exercised
  // without a file on disk.
  const qdoc::ParseResult r = qdoc::ParseDocumentFile(qdoc::WriteDocumentFile(described), &reread);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(reread.text.stories.size(), 2u);
  const auto& inlines = reread.text.stories[0].inlines;
  ASSERT_EQ(inlines.size(), 2u);
  EXPECT_EQ(inlines[0].uid, kLeaf);
  EXPECT_EQ(inlines[0].at, kLeafAt);
  ASSERT_EQ(inlines[0].item.size(), 1u);
  EXPECT_EQ(inlines[0].item[0].name, "Leaf mark");
  EXPECT_EQ(inlines[0].item[0].fill, "Leaf");
  ASSERT_EQ(inlines[1].item.size(), 1u);
  // The nesting has to survive as well: the second inline's item is the graphic frame, and the
  // image with the link is that frame's child.
  ASSERT_EQ(inlines[1].item[0].children.size(), 1u);
  EXPECT_EQ(inlines[1].item[0].children[0].link, "cover");
  // Compares the whole text section, which catches losses in parts the single checks above do not
  // name.
  EXPECT_EQ(reread.text, described.text);
  EXPECT_EQ(reread.links.size(), 1u);
}

}  // namespace
}  // namespace texttest

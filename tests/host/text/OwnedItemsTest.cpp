// What the text owns answers from the composed fixture: the footnote and where it is set, the table
// with its frames and cells, the cross-reference with its destination's state, the caption variable
// and why it does not resolve, tracked changes, and hidden text.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "host/CellParcelIterator.h"
#include "host/CmdUtils.h"
#include "host/ICellParcel.h"
#include "host/ICellText.h"
#include "host/IFontMgr.h"
#include "host/IFootnote.h"
#include "host/IOwnedItem.h"
#include "host/IOwnedItemStrand.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/ISpellingUtils.h"
#include "host/IStringData.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITextMarker.h"
#include "host/ITextModel.h"
#include "host/ITextVariable.h"
#include "host/ITextVariableInstance.h"
#include "host/ITextVariableTable.h"
#include "host/ITrackedChangeUtils.h"
#include "host/IVariableInstanceUtils.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxStrand.h"
#include "host/IXRefDestination.h"
#include "host/IXRefSource.h"
#include "host/IXRefSourceMarker.h"
#include "host/IXRefUtils.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "text/TextCommands.h"

namespace texttest {
namespace {

constexpr uint32 kMain = 100, kFootnote = 101, kTable = 102, kInstance = 103, kSource = 105;

class OwnedItemsTest : public TextDocumentTest {
 protected:
  void SetUp() override { OpenFixture("story.qdoc"); }
  InterfacePtr<ITextModel> Main() { return At<ITextModel>(UID(kMain)); }
};

TEST_F(OwnedItemsTest, TheFootnoteIsSetInTheFrameOfItsReference) {
  // The footnote holds one parcel in frame A below the body text, with its whole text.
  InterfacePtr<IFootnote> fn = At<IFootnote>(UID(kFootnote));
  ASSERT_TRUE(fn);
  EXPECT_EQ(fn->GetReferenceIndex(), 30);
  EXPECT_EQ(fn->GetNumber(), 1);
  InterfacePtr<IParcelListHolder> holder = At<IParcelListHolder>(UID(kFootnote));
  InterfacePtr<IParcelList> list = At<IParcelList>(UID(kFootnote));
  ASSERT_EQ(holder->GetParcelCount(), 1);
  const ParcelKey key = holder->GetNthParcelKey(0);
  EXPECT_FALSE(list->IsOverset());
  EXPECT_EQ(list->GetParcelFrameUID(key), UID(20));
  int32 start = 0;
  EXPECT_EQ(list->GetParcelTextSpan(key), list->GetThreadSpan(&start));
  EXPECT_EQ(list->GetParcelFirstIndex(key), start);
  InterfacePtr<IOwnedItemStrand> owned(static_cast<IOwnedItemStrand*>(Main()->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
  InterfacePtr<IOwnedItem> item(static_cast<IOwnedItem*>(owned->QueryOwnedItem(30, kOwnedItemIID)));
  ASSERT_TRUE(item);
  EXPECT_EQ(::GetUID(item.get()), UID(kFootnote));
  InterfacePtr<IFontMgr> utils(UtilsBoss::QueryUtils<IFontMgr>());
  UIDList anchored;
  utils->GetAnchoredItems(Main(), 0, 40, &anchored, 0);
  EXPECT_EQ(anchored.UIDs(), (std::vector<UID>{UID(kFootnote)}));
}

TEST_F(OwnedItemsTest, TheTableLaysItsRowsOutInFrameCells) {
  // The three-row table fits in one piece: its first frame lays out all six cells, each keyed to
  // its cell text's parcel; its other frames are empty; the piece is anchored in its parcel.
  InterfacePtr<ITableModel> table = At<ITableModel>(UID(kTable));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetTotalArea(), (GridArea{0, 0, 3, 2}));
  EXPECT_EQ(table->GetAnchorIndex(), 63);
  ASSERT_GE(table->GetFrameCount(), 1);
  InterfacePtr<ITableFrame> frame = At<ITableFrame>(table->GetNthFrameUID(0));
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->HasContent());
  EXPECT_EQ(frame->GetOwningFrame().GetUID(), UID(20));
  EXPECT_EQ(frame->GetRowCount(), 3);
  std::vector<GridAddress> cells;
  for (CellParcelIterator<ITableFrame> it(frame.get()); !it.IsDone(); it.Next()) {
    InterfacePtr<ICellParcel> cell(static_cast<ICellParcel*>(frame->QueryCellParcel(it.Position())));
    if (!cell) continue;
    EXPECT_EQ(cell->GetTableUID(), UID(kTable));
    cells.push_back(cell->GetGridAddress());
    const ParcelKey key = frame->GetCellParcelKey(it.Position());
    InterfacePtr<IQRUnknown> text(table->QueryCellTextObject(it.Position()));
    InterfacePtr<IParcelListHolder> holder(text, kParcelListHolderIID);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->GetNthParcelKey(0), key);
  }
  EXPECT_EQ(cells.size(), 6u);
  for (int32 i = 1; i < table->GetFrameCount(); ++i) EXPECT_FALSE(At<ITableFrame>(table->GetNthFrameUID(i))->HasContent());
  InterfacePtr<IFontMgr> utils(UtilsBoss::QueryUtils<IFontMgr>());
  UIDList anchored;
  utils->GetAnchoredItems(Main(), 60, 5, &anchored, 0);
  EXPECT_EQ(anchored.UIDs(), (std::vector<UID>{table->GetNthFrameUID(0)}));
  InterfacePtr<ICellText> cellText(static_cast<ICellText*>(table->QueryCellTextObject(GridAddress{2, 1})));
  EXPECT_EQ(cellText->GetGridAddress(), (GridAddress{2, 1}));
}

TEST_F(OwnedItemsTest, CrossReferencesFollowTheirDestination) {
  // The source shows "Garden notes", which the anchor's paragraph reads: resolved and up to date;
  // changing that paragraph makes it out of date; deleting the anchor's text leaves it unresolved.
  InterfacePtr<IXRefSource> source = At<IXRefSource>(UID(kSource));
  ASSERT_TRUE(source);
  InterfacePtr<IXRefDestination> dest = At<IXRefDestination>(source->GetDestinationUID());
  ASSERT_TRUE(dest);
  QRString name;
  dest->GetName(&name);
  EXPECT_EQ(name.GetUTF8String(), "Garden notes");
  EXPECT_EQ(dest->GetState(), IXRefDestination::kResolved);
  EXPECT_FALSE(dest->IsOutOfDate(source));
  InterfacePtr<IXRefUtils> utils(UtilsBoss::QueryUtils<IXRefUtils>());
  EXPECT_EQ(utils->CheckSource(source, 0), IXRefUtils::kSourceFine);
  UIDList found;
  utils->GetSourcesInRange(Main(), 90, 10, &found);
  EXPECT_EQ(found.UIDs(), (std::vector<UID>{UID(kSource)}));
  InterfacePtr<IXRefSourceMarker> marker = At<IXRefSourceMarker>(UID(kSource));
  InterfacePtr<ITextMarker> text(static_cast<ITextMarker*>(SBOSRefInstantiate::Instantiate(marker->GetMarkerRef(), kTextMarkerIID)));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetStart(), 94);
  EXPECT_EQ(text->GetEnd(), 106);

  ASSERT_EQ(hosttext::InsertStoryText(Story(kMain), 6, U(" and orchard")), kSuccess);
  EXPECT_TRUE(dest->IsOutOfDate(source));
  ASSERT_EQ(hosttext::DeleteStoryText(Story(kMain), 0, 24), kSuccess);
  EXPECT_EQ(dest->GetState(), IXRefDestination::kTextGone);
  EXPECT_FALSE(dest->IsOutOfDate(source)) << "an unresolved destination is not also out of date";
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(dest->GetState(), IXRefDestination::kResolved);
}

TEST_F(OwnedItemsTest, TheCaptionVariableSaysWhyItDoesNotResolve) {
  // The caption instance is found by the variable utilities and through the owned-item strand; with
  // no graphic beside its frame it does not resolve, and the reason says so.
  InterfacePtr<IVariableInstanceUtils> utils(UtilsBoss::QueryUtils<IVariableInstanceUtils>());
  std::vector<int32> at;
  ASSERT_EQ(utils->CollectVariableInstances(Main(), 0, Main()->GetPrimaryStoryThreadSpan(), &at), 1);
  EXPECT_EQ(at[0], 72);
  InterfacePtr<IOwnedItemStrand> owned(static_cast<IOwnedItemStrand*>(Main()->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
  InterfacePtr<IOwnedItem> item(static_cast<IOwnedItem*>(owned->QueryOwnedItem(at[0], kOwnedItemIID)));
  ASSERT_TRUE(item);
  InterfacePtr<ITextVariableInstance> instance(static_cast<ITextVariableInstance*>(item->QueryOwnedObject(kTextVariableInstanceIID)));
  InterfacePtr<IStringData> name(instance, kVariableNameIID);
  ASSERT_TRUE(instance && name);
  EXPECT_EQ(name->GetString().GetUTF8String(), "Image Name");
  InterfacePtr<ITextVariableTable> table(static_cast<ITextVariableTable*>(fDoc->GetDocWorkSpace().Instantiate(kTextVariableTableIID)));
  InterfacePtr<ITextVariable> variable(static_cast<ITextVariable*>(table->QueryVariableByName(name->GetString())));
  ASSERT_TRUE(variable);
  EXPECT_EQ(variable->GetVariableType(), kCaptionMetadataVariableType);
  QRString shown;
  QRString reason = variable->ResolveInstance(UIDRef(fDB, UID(kInstance)), &shown);
  QRString expected;
  expected.SetKey("#failedToFindLinkForVariable");
  expected.Translate();
  EXPECT_EQ(reason.Units(), expected.Units());
  EXPECT_TRUE(shown.IsEmpty());
}

TEST_F(OwnedItemsTest, TrackedChangesAndHiddenText) {
  // The tight story holds Ann's insertion, the main one none; the hidden condition's words are set
  // in no glyph and show on no page, the overset text neither; shown text does.
  InterfacePtr<ITrackedChangeUtils> changes(UtilsBoss::QueryUtils<ITrackedChangeUtils>());
  EXPECT_TRUE(changes->HasTrackedChanges(Story(110)));
  EXPECT_FALSE(changes->HasTrackedChanges(Story(kMain)));
  std::vector<TrackedChangeInfo> list;
  changes->GetTrackedChanges(Story(110), &list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].author, "Ann");
  EXPECT_EQ(list[0].kind, TrackedChangeInfo::kInserted);

  const int32 draft = 114;
  InterfacePtr<ISpellingUtils> spelling(UtilsBoss::QueryUtils<ISpellingUtils>());
  EXPECT_NE(spelling->TestTextPosition(Main(), draft, 0, 1), 0) << "hidden";
  EXPECT_EQ(spelling->TestTextPosition(Main(), 40, 0, 1), 0) << "shown";
  InterfacePtr<ITextModel> tight = At<ITextModel>(UID(110));
  EXPECT_NE(spelling->TestTextPosition(tight, tight->GetPrimaryStoryThreadSpan() - 2, 0, 1), 0) << "overset";
  InterfacePtr<IQRUnknown> strand(Main()->QueryWaxStrand());
  InterfacePtr<IWaxStrand> wax(strand, kWaxStrandIID);
  std::unique_ptr<IWaxIterator> it(wax->NewWaxIterator());
  int32 inHidden = 0, shown = 0;
  for (IWaxLine* line = it->GetFirstWaxLine(0); line; line = it->GetNextWaxLine()) {
    for (int32 r = 0; r < line->GetRunCount(); ++r) {
      InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(line->QueryRun(r)));
      std::vector<WaxGlyph> glyphs;
      run->GetGlyphs(&glyphs);
      for (const WaxGlyph& g : glyphs) (g.textIndex >= draft && g.textIndex < draft + 6 ? inHidden : shown)++;
    }
  }
  EXPECT_EQ(inHidden, 0);
  EXPECT_GT(shown, 100);
}

}  // namespace
}  // namespace texttest

// From a document to its selection through the layout, view and selection utilities; the text and
// table suites select what they are given, clipped, and refuse what the document does not have.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "host/ILayoutControlUtils.h"
#include "host/ISelectionManager.h"
#include "host/ISelectionUtils.h"
#include "host/ITableSelectionSuite.h"
#include "host/ITextModel.h"
#include "host/ITextSelectionSuite.h"
#include "host/IViewUtils.h"
#include "host/Session.h"

namespace texttest {
namespace {

// Drives one selection from two sides: the text and table suites change it, and the selection
// manager reports what came of it. The fixture class first follows the chain from database to
// layout control to view to manager, since each step needs the one before. Each test then makes
// suite calls and reads back kind, reference, range or cell area. The manager keeps its state
// between calls, so later expectations in a test often rest on what an earlier call left selected.
constexpr uint32 kMain = 100, kTable = 102, kFootnote = 101;

class SelectionTest : public TextDocumentTest {
 protected:
  void SetUp() override {
    OpenFixture("story.qdoc", false);
    InterfacePtr<ILayoutControlUtils> layouts(UtilsBoss::QueryUtils<ILayoutControlUtils>());
    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    fUtils = InterfacePtr<ISelectionUtils>(UtilsBoss::QueryUtils<ISelectionUtils>());
    // Checked before use because the next lines call through these pointers; a fatal failure in
    // SetUp also keeps the test body from running.
    ASSERT_TRUE(layouts && views && fUtils);
    InterfacePtr<IQRUnknown> layout(layouts->QueryLayoutControl(fDB));
    InterfacePtr<IQRUnknown> view(views->QueryView(layout.get()));
    fManager = InterfacePtr<ISelectionManager>(fUtils->QuerySelectionManager(view.get()));
    ASSERT_TRUE(fManager);
    // Both suites come from the same manager, which is why a choice made through either can be
    // read back from fManager.
    fText = InterfacePtr<ITextSelectionSuite>(fUtils->QueryTextSelectionSuite(fManager.get()));
    fTable = InterfacePtr<ITableSelectionSuite>(fUtils->QueryTableSelectionSuite(fManager.get()));
    ASSERT_TRUE(fText && fTable);
  }
  void TearDown() override {
    // The members hold references into the open document, so they are let go before the base class
    // tears it down.
    fText.reset(), fTable.reset(), fManager.reset(), fUtils.reset();
    TextDocumentTest::TearDown();
  }
  int32 Length(uint32 story) { return At<ITextModel>(UID(story))->TotalLength(); }

  InterfacePtr<ISelectionUtils> fUtils;
  InterfacePtr<ISelectionManager> fManager;
  InterfacePtr<ITextSelectionSuite> fText;
  InterfacePtr<ITableSelectionSuite> fTable;
};

TEST_F(SelectionTest, NilAndOtherDatabasesAnswerNothing) {
  InterfacePtr<ILayoutControlUtils> layouts(UtilsBoss::QueryUtils<ILayoutControlUtils>());
  InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
  EXPECT_FALSE(InterfacePtr<IQRUnknown>(layouts->QueryLayoutControl(nullptr)));
  // The workspace database is a real one, not null, so this covers a database that has no layout
  // rather than a missing argument.
  EXPECT_FALSE(InterfacePtr<IQRUnknown>(layouts->QueryLayoutControl(GetExecutionContextSession()->GetWorkspaceDataBase())));
  EXPECT_FALSE(InterfacePtr<IQRUnknown>(views->QueryView(nullptr)));
  EXPECT_FALSE(InterfacePtr<ISelectionManager>(fUtils->QuerySelectionManager(nullptr)));
  EXPECT_FALSE(InterfacePtr<ITextSelectionSuite>(fUtils->QueryTextSelectionSuite(nullptr)));
  // Nothing has been selected since SetUp, so the manager must still report its starting state
  // after the refused queries.
  EXPECT_EQ(fManager->GetSelectionKind(), ISelectionManager::kNothing);
}

TEST_F(SelectionTest, TextIsSelectedClippedAndScrolledTo) {
  struct Case {
    RangeData range, scroll;
    RangeData selected, scrolled;
  };
  const int32 len = Length(kMain);
  // The scroll range is separate from the selected one and clipped on its own. In the last case
  // the selection len-2 to len+50 is cut to len-2 to len, while the scroll range len+1 to len+9
  // lies wholly past the end and collapses to the empty range at len.
  const Case cases[] = {
      {RangeData(5, 12), RangeData(5, 12), RangeData(5, 12), RangeData(5, 12)},
      {RangeData(7, 7), RangeData(0, 3), RangeData(7, 7), RangeData(0, 3)},            // an insertion point
      {RangeData(len - 2, len + 50), RangeData(len + 1, len + 9), RangeData(len - 2, len), RangeData(len, len)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fText->SelectText(Story(kMain), c.range, kTrue, c.scroll));
    EXPECT_EQ(fManager->GetSelectionKind(), ISelectionManager::kText);
    EXPECT_EQ(fManager->GetSelectedRef(), Story(kMain));
    EXPECT_EQ(fManager->GetTextRange(), c.selected);
    EXPECT_EQ(fManager->GetScrollTarget(), c.scrolled);
    // A text selection must not also report cells, so the area has to read as bad.
    EXPECT_TRUE(fManager->GetCellArea().IsBad());
  }
  // Without scrolling the view stays where it was.
  ASSERT_TRUE(fText->SelectText(Story(kMain), RangeData(1, 2), kFalse, RangeData(30, 40)));
  // The target is still the one from the last case of the loop, so adding or reordering cases
  // changes what belongs here.
  EXPECT_EQ(fManager->GetScrollTarget(), RangeData(len, len));
  // Something that is no story of this document is refused and the selection stays.
  EXPECT_FALSE(fText->SelectText(Story(kFootnote), RangeData(0, 1), kTrue, RangeData(0, 1)));
  EXPECT_FALSE(fText->SelectText(UIDRef(nullptr, UID(kMain)), RangeData(0, 1), kTrue, RangeData(0, 1)));
  // The range is that of the last accepted call, 1 to 2, not the 0 to 1 of the two refused ones.
  EXPECT_EQ(fManager->GetTextRange(), RangeData(1, 2));
}

TEST_F(SelectionTest, CellsAreSelectedWithinTheTable) {
  // The fixture's table has three rows and two columns.
  ASSERT_TRUE(fTable->SelectCells(Story(kTable), GridArea{1, 0, 3, 2}, 0, kTrue));
  EXPECT_EQ(fManager->GetSelectionKind(), ISelectionManager::kTableCells);
  EXPECT_EQ(fManager->GetSelectedRef(), Story(kTable));
  EXPECT_EQ(fManager->GetCellArea(), (GridArea{1, 0, 3, 2}));
  // Areas read top, left, bottom, right with the end excluded: -4 rises to 0, bottom 10 drops to 3
  // and right 9 to 2, leaving column 1 of all three rows.
  ASSERT_TRUE(fTable->SelectCells(Story(kTable), GridArea{-4, 1, 10, 9}, 0, kFalse));
  EXPECT_EQ(fManager->GetCellArea(), (GridArea{0, 1, 3, 2})) << "clipped to the table";
  // Row 3 is already past the last row, 2, so clipping would leave no cell; that is refused, not
  // turned into an empty selection.
  EXPECT_FALSE(fTable->SelectCells(Story(kTable), GridArea{3, 0, 5, 1}, 0, kTrue)) << "below the last row";
  EXPECT_FALSE(fTable->SelectCells(Story(kTable), GridArea(), 0, kTrue));
  EXPECT_FALSE(fTable->SelectCells(Story(kMain), GridArea{0, 0, 1, 1}, 0, kTrue)) << "a story is no table";
  EXPECT_EQ(fManager->GetCellArea(), (GridArea{0, 1, 3, 2}));

  // Clearing keeps the selection of the suite named, else clears it.
  fManager->DeselectAll(fTable.get());
  EXPECT_EQ(fManager->GetSelectionKind(), ISelectionManager::kTableCells);
  // The cells belong to the table suite, so naming the text suite as the one to keep drops them,
  // and the reference goes back to its default too.
  fManager->DeselectAll(fText.get());
  EXPECT_EQ(fManager->GetSelectionKind(), ISelectionManager::kNothing);
  EXPECT_EQ(fManager->GetSelectedRef(), UIDRef());
}

}  // namespace
}  // namespace texttest

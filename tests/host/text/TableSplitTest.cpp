// A table taller than its frame continues in the next frame of the thread: two table frames, each
// laying out its own rows, each anchored where its piece begins, each cell's text in its frame.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "host/CellParcelIterator.h"
#include "host/ICellParcel.h"
#include "host/IFontMgr.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITextModel.h"
#include "host/Session.h"

namespace texttest {
namespace {

class TableSplitTest : public TextDocumentTest {
 protected:
  void SetUp() override { OpenFixture("table.qdoc"); }
};

TEST_F(TableSplitTest, TwoFramesShareTheRowsInOrder) {
  InterfacePtr<ITableModel> table = At<ITableModel>(UID(301));
  ASSERT_TRUE(table);
  ASSERT_GE(table->GetFrameCount(), 2);
  InterfacePtr<ITableFrame> first = At<ITableFrame>(table->GetNthFrameUID(0));
  InterfacePtr<ITableFrame> second = At<ITableFrame>(table->GetNthFrameUID(1));
  ASSERT_TRUE(first->HasContent());
  ASSERT_TRUE(second->HasContent());
  EXPECT_EQ(first->GetFirstRow(), 0);
  EXPECT_EQ(second->GetFirstRow(), first->GetRowCount());
  EXPECT_EQ(first->GetRowCount() + second->GetRowCount(), 8);
  EXPECT_EQ(first->GetOwningFrame().GetUID(), UID(40));
  EXPECT_EQ(second->GetOwningFrame().GetUID(), UID(41));

  // The second frame's cells: one per cell it lays out, each a one-cell address of its rows.
  std::vector<GridAddress> cells;
  for (CellParcelIterator<ITableFrame> it(second.get()); !it.IsDone(); it.Next()) {
    InterfacePtr<ICellParcel> cell(static_cast<ICellParcel*>(second->QueryCellParcel(it.Position())));
    if (cell) cells.push_back(cell->GetGridAddress());
  }
  EXPECT_EQ(cells.size(), size_t(second->GetRowCount()) * 2);
  EXPECT_EQ(cells.front().row, second->GetFirstRow());

  // Each frame is anchored in its own parcel: the first at the placeholder, the second where the
  // second text frame's parcel begins.
  InterfacePtr<IParcelList> parcels = At<IParcelList>(UID(300));
  InterfacePtr<IFontMgr> utils(UtilsBoss::QueryUtils<IFontMgr>());
  InterfacePtr<ITextModel> model = At<ITextModel>(UID(300));
  std::vector<std::vector<UID>> perParcel;
  for (int32 p = 0; p < parcels->GetParcelCount(); ++p) {
    const ParcelKey key = parcels->GetNthParcelKey(p);
    UIDList anchored;
    utils->GetAnchoredItems(model, parcels->GetParcelFirstIndex(key), std::max(1, parcels->GetParcelTextSpan(key)), &anchored, 0);
    perParcel.push_back(anchored.UIDs());
  }
  ASSERT_EQ(perParcel.size(), 2u);
  EXPECT_EQ(perParcel[0], (std::vector<UID>{table->GetNthFrameUID(0)}));
  EXPECT_EQ(perParcel[1], (std::vector<UID>{table->GetNthFrameUID(1)}));
}

TEST_F(TableSplitTest, TheMergedCellIsOneCellOfTwoRows) {
  // The merged cell covers rows 2 and 3 of the first column; its inner position names no cell of
  // its own in the frame that lays out its top.
  InterfacePtr<ITableModel> table = At<ITableModel>(UID(301));
  EXPECT_EQ(table->GetCellArea(GridAddress{3, 0}), (GridArea{2, 0, 4, 1}));
  InterfacePtr<ITableFrame> first = At<ITableFrame>(table->GetNthFrameUID(0));
  ASSERT_GE(first->GetRowCount(), 4);
  InterfacePtr<IQRUnknown> top(first->QueryCellParcel(GridAddress{2, 0}));
  InterfacePtr<IQRUnknown> inner(first->QueryCellParcel(GridAddress{3, 0}));
  EXPECT_TRUE(top);
  EXPECT_FALSE(inner);
  EXPECT_EQ(first->GetCellParcelKey(GridAddress{3, 0}), first->GetCellParcelKey(GridAddress{2, 0}));
}

}  // namespace
}  // namespace texttest

// A table's and its cells' attributes in effect: the object's own setting over its style's (and the
// style's parents'), over the default; each a boolean the overprint checks read.
#include <gtest/gtest.h>

#include "host/ITableAttributes.h"
#include "host/ITableBoolAttribute.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/TextIDs.h"
#include "host/text/TextTestSupport.h"

namespace texttest {
namespace {

constexpr uint32 kTable = 301;

class TableAttributesTest : public TextDocumentTest {
 protected:
  void SetUp() override { OpenFixture("attributes.qdoc"); }
  InterfacePtr<ITableAttributes> Attributes() { return At<ITableAttributes>(UID(kTable)); }
  // -1 when there is no attribute, else its value.
  int Cell(int32 row, int32 col, ClassID cls, int32 inEffect = 1) {
    InterfacePtr<ITableBoolAttribute> b(static_cast<ITableBoolAttribute*>(
        Attributes()->QueryCellAttribute(GridAddress{row, col}, cls, kTableBoolAttributeIID, 0, inEffect)));
    return b ? int(b->GetBoolValue() != 0) : -1;
  }
  int Table(ClassID cls) {
    InterfacePtr<ITableBoolAttribute> b(
        static_cast<ITableBoolAttribute*>(Attributes()->QueryTableAttribute(cls, kTableBoolAttributeIID)));
    return b ? int(b->GetBoolValue() != 0) : -1;
  }
};

TEST_F(TableAttributesTest, CellAttributesTakeTheCellOverItsStyleOverTheDefault) {
  ASSERT_TRUE(Attributes());
  struct Case {
    int32 row, col;
    ClassID cls;
    int32 inEffect;
    int expected;
  };
  const Case cases[] = {
      {0, 0, kAttrCellFillOverprint, 1, 0},          // no style, no setting: the default
      {0, 0, kAttrCellFillOverprint, 0, -1},         // and nothing of its own
      {1, 0, kAttrCellFillOverprint, 1, 0},          // the cell turns its style's fill overprint off
      {1, 0, kAttrCellFillOverprint, 0, 0},
      {1, 0, kAttrCellTopStrokeOverprint, 1, 1},     // from the style
      {1, 0, kAttrCellTopStrokeOverprint, 0, -1},
      {1, 0, kAttrCellDiagonalStrokeOverprint, 1, 1},
      {1, 0, kAttrCellTopGapOverprint, 1, 0},
      {2, 1, kAttrCellFillOverprint, 1, 1},          // a merged cell answers from any of its positions
      {2, 0, kAttrCellTopStrokeOverprint, 1, 1},
      {3, 0, kAttrCellFillOverprint, 1, -1},         // below the table
      {0, 0, kAttrTableRowFillOverprint, 1, -1},     // a table attribute is no cell attribute
      {0, 0, kTextAttrOverprintFill, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cell(c.row, c.col, c.cls, c.inEffect), c.expected)
        << "row " << c.row << ", column " << c.col << ", class " << c.cls.Get() << ", in effect " << c.inEffect;
  }
}

TEST_F(TableAttributesTest, TableAttributesTakeTheTableOverItsStyleChain) {
  ASSERT_TRUE(Attributes());
  EXPECT_EQ(Table(kAttrTableRowFillOverprint), 0) << "the table's own setting";
  EXPECT_EQ(Table(kAttrTableColumnStrokeOverprint), 1) << "its style's";
  EXPECT_EQ(Table(kAttrTableTopBorderGapOverprint), 1) << "its style's parent's";
  EXPECT_EQ(Table(kAttrTableHeaderStrokeOverprint), 0) << "the default";
  EXPECT_EQ(Table(kAttrCellFillOverprint), -1) << "a cell attribute is no table attribute";
  // Reached from a table frame, as the checks do.
  InterfacePtr<ITableModel> table = At<ITableModel>(UID(kTable));
  InterfacePtr<ITableFrame> frame = At<ITableFrame>(table->GetNthFrameUID(0));
  const UIDRef ref = frame->GetTableModelRef();
  InterfacePtr<ITableBoolAttribute> b(static_cast<ITableBoolAttribute*>(
      InterfacePtr<ITableAttributes>(static_cast<ITableAttributes*>(ref.GetDataBase()->Instantiate(ref.GetUID(), kTableAttributesIID)))
          ->QueryTableAttribute(kAttrTableColumnStrokeOverprint, kTableBoolAttributeIID)));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->GetBoolValue());
}

}  // namespace
}  // namespace texttest

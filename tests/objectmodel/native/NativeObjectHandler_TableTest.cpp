// The table handlers: the frame cells of a table split over two frames, the parcel of a frame cell,
// cell-count descriptions, pages and showing areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativeModelTestSession.h"
#include "host/IDataBase.h"
#include "host/ISelectionManager.h"
#include "host/ITableModel.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using nativetest::Describe;

// The cell strings checked below spell this UID out as "102", so the constant and those strings
// have to change together.
constexpr UID kTable{102};

// Every test opens text.qdoc in its own session and starts from the table's frames. Tests walk
// down one level at a time: Children expands an object and leaves the accepted ids in fAccepted,
// and one of those ids is passed back in to reach the next level.
class NativeObjectHandler_TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.problem().empty()) << fSession.problem();
    fDoc = fSession.Open("text.qdoc");
    ASSERT_NE(fDoc, nullptr) << fSession.problem();
    fDB = ::GetDataBase(fDoc);
    InterfacePtr<ITableModel> table(static_cast<ITableModel*>(fDB->Instantiate(kTable, kTableModelIID)));
    ASSERT_TRUE(table);
    // The model's frame order is kept, and tests rely on it: fFrames[0] is expected on page 1 and
    // fFrames[1] on page 2.
    for (int32 i = 0; i < table->GetFrameCount(); ++i) fFrames.push_back(table->GetNthFrameUID(i).Get());
  }

  // Expands one object with fresh options and no wanted types set. Each call replaces fAccepted.
  std::vector<std::string> Children(const PreflightObjectID& object) {
    InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
    nativetest::FakeExpansionHelper helper(fSession.Service(), options);
    helper.SetCurrent(object);
    fSession.Service()->IterateChildren(&helper);
    fAccepted = helper.accepted;
    return helper.children;
  }

  // Translates the description before returning it, so tests compare the displayed text and not a
  // key.
  std::string Description(const PreflightObjectID& object) {
    QRString text;
    fSession.Service()->GetObjectDescription(&text, object);
    text.Translate();
    return text.GetUTF8String();
  }

  std::string Page(const PreflightObjectID& object) {
    QRString text;
    fSession.Service()->GetObjectPageString(&text, object);
    return text.GetUTF8String();
  }

  // The end row and end column are exclusive: rows 4 to 7 and columns 0 to 2 cover 3 x 2 = 6
  // cells. A frame of 0 passes an empty reference, which yields a kOTTableArea instead of a
  // kOTTableFrameArea.
  PreflightObjectID Area(uint32 frame, int32 row, int32 column, int32 endRow, int32 endColumn) {
    PreflightObjectID id;
    InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
    utils->MakeTableCellObjectID(id, UIDRef(fDB, kTable), frame ? UIDRef(fDB, UID(frame)) : UIDRef(),
                                 GridArea{row, column, endRow, endColumn});
    return id;
  }

  nativetest::NativeModelTestSession fSession;
  IDocument* fDoc = nullptr;
  IDataBase* fDB = nullptr;
  std::vector<uint32> fFrames;
  std::vector<PreflightObjectID> fAccepted;
};

TEST_F(NativeObjectHandler_TableTest, ATableSplitOverTwoFramesHasOneFrameCellPerCellOfEachPiece) {
  // Eight rows of two cells: each piece lays out whole rows, and together the pieces hold every
  // cell once, in row order.
  ASSERT_GE(fFrames.size(), 2u);
  std::vector<std::string> all;
  // Counted apart from fFrames.size(), because the table may list further frames as long as
  // exactly two of them hold cells.
  size_t piecesWithCells = 0;
  for (uint32 frame : fFrames) {
    const std::vector<std::string> cells = Children(fSession.ID(fDoc, kOTTableFrame, frame));
    if (!cells.empty()) ++piecesWithCells;
    EXPECT_EQ(cells.size() % 2, 0u) << "a piece never splits a row";
    for (const std::string& cell : cells) {
      EXPECT_EQ(cell.rfind("OTTableFrameCell:" + std::to_string(frame) + ":102:", 0), 0u) << cell;
      // Keeps only the area after the last colon, such as "0,1-1,2" for the second cell of the
      // first row, so that cells of different frames can be compared in one list.
      all.push_back(cell.substr(cell.rfind(':') + 1));
    }
  }
  EXPECT_EQ(piecesWithCells, 2u);
  std::vector<std::string> expected;
  for (int32 r = 0; r < 8; ++r)
    for (int32 c = 0; c < 2; ++c)
      expected.push_back(std::to_string(r) + "," + std::to_string(c) + "-" + std::to_string(r + 1) + "," +
                         std::to_string(c + 1));
  // Comparing the vectors whole also catches a cell that is missing, repeated or out of order.
  EXPECT_EQ(all, expected);
}

TEST_F(NativeObjectHandler_TableTest, AFrameCellOffersTheParcelOfItsText) {
  const std::vector<std::string> cells = Children(fSession.ID(fDoc, kOTTableFrame, fFrames[0]));
  ASSERT_FALSE(fAccepted.empty());
  // Copied because the next call to Children overwrites fAccepted; from then on fAccepted[0] is
  // the parcel, while this is still the cell.
  const PreflightObjectID cell = fAccepted[0];
  const std::vector<std::string> parcel = Children(cell);
  ASSERT_EQ(parcel.size(), 1u);
  // "r0c0" is four characters; the fifth is the one displayed as a space.
  EXPECT_EQ(Description(fAccepted[0]), "Text \u201cr0c0 \u201d (5 characters)");
  EXPECT_EQ(Description(cell), "Table cell");
  EXPECT_EQ(Page(cell), "1");
  EXPECT_EQ(Page(fAccepted[0]), "1") << "a cell's text is on the page of its table piece";
}

TEST_F(NativeObjectHandler_TableTest, AreasAreDescribedByTheirCellCountAndShownOnlyWithAFrame) {
  EXPECT_EQ(Description(Area(fFrames[0], 0, 0, 1, 1)), "Table cell");
  EXPECT_EQ(Description(Area(fFrames[0], 0, 0, 1, 2)), "Table cells 2");
  EXPECT_EQ(Description(Area(0, 4, 0, 7, 2)), "Table cells 6");
  const PreflightObjectID whole = Area(0, 4, 0, 7, 2);
  EXPECT_EQ(whole.GetClassID(), kOTTableArea);
  EXPECT_FALSE(fSession.Service()->CanShowObject(whole)) << "an area of no frame has no page";
  const PreflightObjectID framed = Area(fFrames[0], 0, 0, 1, 2);
  EXPECT_EQ(framed.GetClassID(), kOTTableFrameArea);
  // Stops the test on failure, since the checks below read the selection that showing the area
  // leaves behind.
  ASSERT_TRUE(fSession.Service()->CanShowObject(framed));
  ASSERT_TRUE(fSession.Service()->ShowObject(framed));
  InterfacePtr<ISelectionManager> selection(fDoc, kSelectionManagerIID);
  EXPECT_EQ(selection->GetSelectionKind(), ISelectionManager::kTableCells);
  EXPECT_EQ(selection->GetCellArea(), (GridArea{0, 0, 1, 2}));
  // A table frame shows the whole table.
  ASSERT_TRUE(fSession.Service()->ShowObject(fSession.ID(fDoc, kOTTableFrame, fFrames[1])));
  EXPECT_EQ(selection->GetCellArea(), (GridArea{0, 0, 8, 2}));
  EXPECT_EQ(Page(fSession.ID(fDoc, kOTTableFrame, fFrames[1])), "2");
}

}  // namespace

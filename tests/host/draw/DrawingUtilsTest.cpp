// The drawing utilities: the bounds of a list of pages, and a page's area drawn through an offscreen
// port with an ink collector for output over all content (0x210) and over visible, printing content
// (0x314).
#include <gtest/gtest.h>

#include <set>

#include "DrawTestSupport.h"
#include "host/IDrawingUtils.h"
#include "host/IGeometry.h"
#include "host/IInk.h"
#include "host/IInkResourceData.h"
#include "host/IPageItem.h"

namespace drawtest {
namespace {

class DrawingUtilsTest : public DrawTest {
 protected:
  std::set<std::string> InksOfPage(uint32 page, int32 flags) {
    InterfacePtr<IDrawingUtils> utils(UtilsBoss::QueryUtils<IDrawingUtils>());
    InterfacePtr<IQRUnknown> port(CreateObject(kOffscreenPortBoss, kOffscreenPortIID));
    InterfacePtr<IGeometry> geometry(static_cast<IGeometry*>(fDB->Instantiate(UID(page), kGeometryIID)));
    InterfacePtr<IPageItem> parent(static_cast<IPageItem*>(fDB->Instantiate(UID(10), kPageItemIID)));
    InterfacePtr<IInkResourceData> data(
        static_cast<IInkResourceData*>(CreateObject(kInkResourceDataBoss, kInkResourceDataIID)));
    InkResourceCollector collector(data.get());
    EXPECT_TRUE(utils->DrawPageArea(port.get(), geometry.get(), parent.get(), &collector, flags));
    std::set<std::string> names;
    for (int32 i = 0; i < data->GetInkCount(); ++i) {
      InterfacePtr<IInk> ink(static_cast<IInk*>(fDB->Instantiate(data->GetNthInk(i), kInkIID)));
      QRString n;
      ink->GetName(&n);
      names.insert(n.GetUTF8String());
    }
    return names;
  }
};

TEST_F(DrawingUtilsTest, PagesBoundsAreTheUnionOfThePagesOnTheirSpread) {
  InterfacePtr<IDrawingUtils> utils(UtilsBoss::QueryUtils<IDrawingUtils>());
  ASSERT_TRUE(utils);
  UIDList both(fDB);
  both.Append(UID(11));
  both.Append(UID(12));
  EXPECT_EQ(utils->GetPagesBounds(both), QRRect(0, 0, 1224, 792));
  UIDList second(fDB);
  second.Append(UID(12));
  EXPECT_EQ(utils->GetPagesBounds(second), QRRect(612, 0, 1224, 792));
  EXPECT_TRUE(utils->GetPagesBounds(UIDList(fDB)).IsEmpty());
}

TEST_F(DrawingUtilsTest, APagesAreaDrawnWithAnInkCollectorListsTheInksThatPrintOnIt) {
  const std::set<std::string> process{"Process Cyan", "Process Magenta", "Process Yellow", "Process Black"};
  std::set<std::string> withOrange = process;
  withOrange.insert("Orange");
  // Table: page, flags -> inks. The second page holds a placed PDF and EPS (process inks) and the
  // item across both pages; the spot oval lies on the first page only.
  EXPECT_EQ(InksOfPage(11, 0x210), withOrange);
  EXPECT_EQ(InksOfPage(11, 0x314), withOrange);
  EXPECT_EQ(InksOfPage(12, 0x210), process);
  InterfacePtr<IDrawingUtils> utils(UtilsBoss::QueryUtils<IDrawingUtils>());
  EXPECT_FALSE(utils->DrawPageArea(nullptr, nullptr, nullptr, nullptr, 0));
}

}  // namespace
}  // namespace drawtest

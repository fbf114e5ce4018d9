// The host's view as a log: selecting, clearing the selection and scrolling items into view, refused
// for what is no page item.
#include "draw/HostView.h"

#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "host/IItemSelectionUtils.h"
#include "host/IShowItemUtils.h"

namespace drawtest {
namespace {

class HostViewTest : public DrawTest {};

TEST_F(HostViewTest, SelectionsAndScrollRequestsAreLoggedInOrder) {
  hostdraw::ClearViewLog();
  InterfacePtr<IItemSelectionUtils> select(static_cast<IItemSelectionUtils*>(UtilsBoss::QueryUtils(IItemSelectionUtils::kDefaultIID)));
  InterfacePtr<IShowItemUtils> show(static_cast<IShowItemUtils*>(UtilsBoss::QueryUtils(IShowItemUtils::kDefaultIID)));
  ASSERT_TRUE(select && show);
  EXPECT_TRUE(select->SelectItem(Ref(101)));
  EXPECT_EQ(show->ShowItem(fDB, UID(101)), kSuccess);
  EXPECT_EQ(hostdraw::CurrentSelection(), std::vector<UIDRef>{Ref(101)});
  EXPECT_TRUE(select->DeselectAll());
  // A swatch, an unknown UID and no database are not page items.
  EXPECT_FALSE(select->SelectItem(Ref(99999)));
  EXPECT_EQ(show->ShowItem(nullptr, UID(101)), kFailure);
  EXPECT_EQ(show->ShowItem(fDB, UID(99999)), kFailure);
  using K = hostdraw::ViewRequest::Kind;
  EXPECT_EQ(hostdraw::ViewLog(), (std::vector<hostdraw::ViewRequest>{
                                     {K::kSelect, Ref(101)}, {K::kScrollIntoView, Ref(101)}, {K::kDeselectAll, UIDRef()}}));
  EXPECT_TRUE(hostdraw::CurrentSelection().empty());
}

}  // namespace
}  // namespace drawtest

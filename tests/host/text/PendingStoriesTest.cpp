// The stories whose composition may be pending: what marks a story (its text edited, undone, one of
// its frames changed or deleted, an object style changed), and that looking at a story that turns
// out composed, or composing it, takes it off again.
#include "text/PendingStories.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TextTestSupport.h"
#include "document/DocumentCommands.h"
#include "host/CmdUtils.h"
#include "host/IStyleGroupManager.h"
#include "text/StyleData.h"
#include "text/TextCommands.h"
#include "text/TextModelInternals.h"

namespace texttest {
namespace {

constexpr uint32 kMain = 100;   // threaded through frames 20 (with the object style) and 21
constexpr uint32 kTight = 110;  // in frame 22

class PendingStoriesTest : public TextDocumentTest {
 protected:
  void SetUp() override {
    OpenFixture("story.qdoc");
    fTracker = hosttext::PendingStories::Of(fDB);
    ASSERT_NE(fTracker, nullptr);
    // The first question looks at every story; all are composed.
    ASSERT_FALSE(Pending());
    ASSERT_TRUE(fTracker->Candidates().empty());
  }
  bool Pending() {
    InterfacePtr<IStoryList> list(fDoc, kStoryListIID);
    return list->IsCompositionPending();
  }
  std::vector<UID> Candidates() { return fTracker->Candidates(); }

  hosttext::PendingStories* fTracker = nullptr;
};

TEST_F(PendingStoriesTest, ATypedCharacterMarksItsStoryOnlyUntilItIsComposed) {
  ASSERT_EQ(hosttext::InsertStoryText(Story(kMain), 7, U("x")), kSuccess);
  EXPECT_EQ(Candidates(), (std::vector<UID>{UID(kMain)}));
  EXPECT_TRUE(Pending());
  Compose();
  EXPECT_FALSE(Pending());
  EXPECT_TRUE(Candidates().empty());
  // Undo and redo put the story's bytes back: it is marked again each time.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Candidates(), (std::vector<UID>{UID(kMain)}));
  EXPECT_TRUE(Pending());
  Compose();
  ASSERT_FALSE(Pending());
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Candidates(), (std::vector<UID>{UID(kMain)}));
  EXPECT_TRUE(Pending());
}

TEST_F(PendingStoriesTest, ChangingOrDeletingAFrameMarksItsStory) {
  ASSERT_EQ(hostdoc::ResizeItem(UIDRef(fDB, UID(22)), QRRect(36, 600, 236, 660)), kSuccess);
  EXPECT_EQ(Candidates(), (std::vector<UID>{UID(kTight)}));
  EXPECT_TRUE(Pending());
  Compose();
  ASSERT_FALSE(Pending());
  // The second frame of the main story: moving it changes nothing the composer sees; it is looked
  // at once and taken off.
  UIDList second(fDB);
  second.Append(UID(21));
  ASSERT_EQ(hostdoc::MoveItems(second, 10, 0), kSuccess);
  EXPECT_EQ(Candidates(), (std::vector<UID>{UID(kMain)}));
  EXPECT_FALSE(Pending());
  EXPECT_TRUE(Candidates().empty());
  ASSERT_EQ(hostdoc::DeletePageItem(UIDRef(fDB, UID(21))), kSuccess);
  const std::vector<UID> marked = Candidates();
  EXPECT_NE(std::find(marked.begin(), marked.end(), UID(kMain)), marked.end());
  EXPECT_TRUE(Pending());
}

TEST_F(PendingStoriesTest, AnObjectStyleChangeMakesEveryStoryACandidate) {
  InterfacePtr<IStyleGroupManager> styles(
      static_cast<IStyleGroupManager*>(fDoc->GetDocWorkSpace().Instantiate(kObjectStyleGroupManagerIID)));
  const UID style = styles->FindStyleByName(QRString("Two columns"));
  ASSERT_TRUE(style.IsValid());
  auto* data = hostdoc::PeekData<hosttext::StyleData>(fDB, style, hosttext::kStyleDataIID);
  ASSERT_NE(data, nullptr);
  data->Edit();
  const std::vector<UID> marked = Candidates();
  EXPECT_NE(std::find(marked.begin(), marked.end(), UID(kMain)), marked.end());
  EXPECT_NE(std::find(marked.begin(), marked.end(), UID(kTight)), marked.end());
  // Nothing the composer reads changed: one look at each and none is left.
  EXPECT_FALSE(Pending());
  EXPECT_TRUE(Candidates().empty());
}

TEST_F(PendingStoriesTest, ARolledBackChangeMarksTheStory) {
  fDB->BeginTransaction();
  ASSERT_EQ(hosttext::InsertStoryText(Story(kTight), 0, U("A ")), kSuccess);
  Compose();
  ASSERT_FALSE(Pending());
  fDB->AbortTransaction();
  EXPECT_EQ(Candidates(), (std::vector<UID>{UID(kTight)}));
  EXPECT_TRUE(Pending());
}

}  // namespace
}  // namespace texttest

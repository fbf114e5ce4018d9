// Tests of the expansion helper over a real process database: wanted types, the result bits of the
// three ways of adding a child, work-list entries, and postponed expansions.
#include <gtest/gtest.h>

#include "engine/PreflightExpansionHelper.h"
#include "engine/ProcessDatabase.h"
#include "host/HostIDs.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "plugin/CountdownTimer.h"

namespace {

using namespace ExpansionResult;
using Kind = ProcessDatabase::LinkKind;

constexpr ClassID kDocumentType{1};
constexpr ClassID kExpandedType{2};  // expanded further
constexpr ClassID kVisitedType{3};   // visited by rules
constexpr ClassID kUnwantedType{9};

PreflightObjectID Object(ClassID type, uint32 n) { return PreflightObjectID(type, 1, sizeof(n), &n); }

class PreflightExpansionHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    ASSERT_TRUE(fDB.Create());
    fExpandNow = fDB.AddListHead(ProcessDatabase::kExpandNowList);
    fPending = fDB.AddListHead(ProcessDatabase::kPendingList);
    fVisit = fDB.AddListHead(ProcessDatabase::kVisitList);
    fParent = NewParent(Object(kDocumentType, 1));
    fOther = NewParent(Object(kDocumentType, 2));
  }
  uint32 NewParent(const PreflightObjectID& id) {
    const uint32 node = fDB.FindOrAddObjectNode(id);
    fDB.AddLink(fDB.GetRootNodeID(), node, Kind::kParentLink);
    return node;
  }
  PreflightExpansionHelper MakeHelper(bool force = false) {
    return PreflightExpansionHelper(nullptr, &fDB, fExpandNow, fPending, fVisit, fExpandTypes, fWantedTypes,
                                    fVisitTypes, force, &fStop);
  }
  // The kinds and sources of the node's incoming links, in order.
  std::vector<std::pair<uint32, uint32>> InLinks(uint32 node) {
    std::vector<std::pair<uint32, uint32>> out;
    for (uint32 l = fDB.GetFirstInLink(node); l; l = fDB.GetNextInLink(l))
      out.emplace_back(fDB.GetLinkKind(l), fDB.GetLinkSource(l));
    return out;
  }

  hostkernel::ScopedSession fSession;
  ProcessDatabase fDB;
  uint32 fExpandNow = 0, fPending = 0, fVisit = 0, fParent = 0, fOther = 0;
  std::vector<ClassID> fExpandTypes{kExpandedType};
  std::vector<ClassID> fWantedTypes{kDocumentType, kExpandedType, kVisitedType};
  std::vector<ClassID> fVisitTypes{kVisitedType};
  bool fStop = false;
};

TEST_F(PreflightExpansionHelperTest, AddingAChildTwiceLinksItOnce) {
  // First time: node made, queued by its type, linked (2 | 16 plus 0x100 or 0x200); second time 32.
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  EXPECT_EQ(helper.AddChild(Object(kExpandedType, 10), false), kNodeCreated | kLinked | kQueuedToExpand);
  EXPECT_EQ(helper.AddChild(Object(kVisitedType, 11), false), kNodeCreated | kLinked | kQueuedToVisit);
  EXPECT_EQ(helper.AddChild(Object(kExpandedType, 10), false), kAlreadyLinked);
  EXPECT_TRUE(helper.HasNode(Object(kVisitedType, 11)));
  const uint32 child = fDB.FindObjectNode(Object(kExpandedType, 10));
  EXPECT_EQ(InLinks(child), (std::vector<std::pair<uint32, uint32>>{{Kind::kListLink, fExpandNow},
                                                                    {Kind::kParentLink, fParent}}));
}

TEST_F(PreflightExpansionHelperTest, AnObjectIsNeverItsOwnChild) {
  // A service that reports the expanded object itself gets 0 and no link.
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  const uint32 links = fDB.GetLinkCount();
  EXPECT_EQ(helper.AddChild(Object(kDocumentType, 1), false), 0u);
  EXPECT_EQ(helper.AddChildSecondary(Object(kDocumentType, 1)), 0u);
  EXPECT_EQ(fDB.GetLinkCount(), links);
}

TEST_F(PreflightExpansionHelperTest, AnUnwantedTypeIsRefusedAndLeavesNoNode) {
  // Result 4 and no node.
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  EXPECT_FALSE(helper.IsClassWanted(kUnwantedType));
  EXPECT_EQ(helper.AddChild(Object(kUnwantedType, 5), false), kNotWanted);
  EXPECT_EQ(helper.AddChildSecondary(Object(kUnwantedType, 5)), kNotWanted);
  EXPECT_FALSE(helper.HasNode(Object(kUnwantedType, 5)));
}

TEST_F(PreflightExpansionHelperTest, APrimaryParentReplacesASecondaryOne) {
  // Added as secondary under one parent and then normally under another: 16 | 8, and the child keeps
  // only its parent link (and its work-list entry).
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fOther);
  EXPECT_EQ(helper.AddChildSecondary(Object(kVisitedType, 20)), kNodeCreated | kQueuedToVisit | kLinked);
  helper.SetCurrentNode(fParent);
  EXPECT_EQ(helper.AddChild(Object(kVisitedType, 20), false), kLinked | kSecondaryReplaced);
  const uint32 child = fDB.FindObjectNode(Object(kVisitedType, 20));
  EXPECT_EQ(InLinks(child), (std::vector<std::pair<uint32, uint32>>{{Kind::kListLink, fVisit},
                                                                    {Kind::kParentLink, fParent}}));
}

TEST_F(PreflightExpansionHelperTest, ASecondaryLinkIsNotAddedToAChildThatHasAParent) {
  // The child already has a primary parent: result 0 and no new link.
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  helper.AddChild(Object(kVisitedType, 30), false);
  helper.SetCurrentNode(fOther);
  EXPECT_EQ(helper.AddChildSecondary(Object(kVisitedType, 30)), 0u);
  EXPECT_EQ(InLinks(fDB.FindObjectNode(Object(kVisitedType, 30))).size(), 2u);
}

TEST_F(PreflightExpansionHelperTest, AnUnlinkedChildLivesOnlyWhileAWorkListHoldsIt) {
  // Made and queued but not linked; when its Visit entry goes, nothing keeps it and it goes too.
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  EXPECT_EQ(helper.AddChild(Object(kVisitedType, 40), true), kNodeCreated | kQueuedToVisit);
  const uint32 child = fDB.FindObjectNode(Object(kVisitedType, 40));
  ASSERT_NE(child, 0u);
  EXPECT_FALSE(fDB.HasLink(fParent, child));
  fDB.RemoveLink(fDB.GetFirstInLink(child), ProcessDatabase::Cascade::kYes);
  EXPECT_EQ(fDB.FindObjectNode(Object(kVisitedType, 40)), 0u);
}

TEST_F(PreflightExpansionHelperTest, NothingIsAddedUnderACurrentNodeThatWasRemoved) {
  // An invalidation removed the current node while its service ran, and a new node took its id:
  // children are refused, nothing links to the new node or to itself, and Finish reports the node
  // dead.
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  fDB.DeleteNode(fParent, ProcessDatabase::Cascade::kYes);
  const uint32 reused = NewParent(Object(kDocumentType, 3));
  const uint32 links = fDB.GetLinkCount();
  EXPECT_EQ(helper.AddChild(Object(kVisitedType, 50), false), kNodeNotCreated);
  EXPECT_EQ(helper.AddChildSecondary(Object(kVisitedType, 51)), kNodeNotCreated);
  EXPECT_FALSE(helper.HasNode(Object(kVisitedType, 50)));
  EXPECT_EQ(fDB.GetLinkCount(), links);
  EXPECT_FALSE(fDB.HasLink(reused, reused));
  bool live = true;
  helper.Finish(&live);
  EXPECT_FALSE(live);
}

TEST_F(PreflightExpansionHelperTest, PostponingRecordsATimedEntryForTheService) {
  // 1000 ms: an entry naming the service's class, due one second after the call, kept by Pending
  // and pointing at the current node.
  InterfacePtr<IQRUnknown> service(GetExecutionContextSession()->QueryApplication());
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  const double before = PreflightClock::NowSeconds();
  helper.Postpone(service, 1000);
  const double after = PreflightClock::NowSeconds();
  const uint32 link = fDB.GetFirstOutLink(fPending);
  ASSERT_NE(link, 0u);
  EXPECT_EQ(fDB.GetLinkKind(link), uint32(Kind::kParentLink));
  const uint32 entry = fDB.GetLinkTarget(link);
  ClassID cls;
  double due = 0;
  ASSERT_TRUE(fDB.ReadTimedNode(entry, cls, due));
  EXPECT_EQ(cls, kApplicationBoss);
  EXPECT_GE(due, before + 1.0);
  EXPECT_LE(due, after + 1.0);
  const uint32 waits = fDB.GetFirstOutLink(entry);
  EXPECT_EQ(fDB.GetLinkTarget(waits), fParent);
  EXPECT_EQ(fDB.GetLinkKind(waits), uint32(Kind::kListLink));
}

TEST_F(PreflightExpansionHelperTest, AForcedPassNeverPostpones) {
  // With force the request leaves no entry.
  InterfacePtr<IQRUnknown> service(GetExecutionContextSession()->QueryApplication());
  PreflightExpansionHelper helper = MakeHelper(true);
  helper.SetCurrentNode(fParent);
  helper.Postpone(service, 1000);
  EXPECT_EQ(fDB.GetFirstOutLink(fPending), 0u);
}

TEST_F(PreflightExpansionHelperTest, TheCurrentObjectAndFinish) {
  // The current node's object is read back; a node that is no object has none. Finish tells whether
  // the node lives and answers the stop flag.
  PreflightExpansionHelper helper = MakeHelper();
  helper.SetCurrentNode(fParent);
  ASSERT_TRUE(helper.GetCurrentObjectID());
  EXPECT_EQ(*helper.GetCurrentObjectID(), Object(kDocumentType, 1));
  bool live = false;
  EXPECT_FALSE(helper.Finish(&live));
  EXPECT_TRUE(live);
  fStop = true;
  EXPECT_TRUE(helper.Finish(nullptr));
  fDB.DeleteNode(fParent, ProcessDatabase::Cascade::kYes);
  EXPECT_TRUE(helper.Finish(&live));
  EXPECT_FALSE(live);
  helper.SetCurrentNode(fExpandNow);
  EXPECT_EQ(helper.GetCurrentObjectID(), nullptr);
  EXPECT_EQ(helper.GetCurrentObjectBoss(), nullptr);
}

}  // namespace

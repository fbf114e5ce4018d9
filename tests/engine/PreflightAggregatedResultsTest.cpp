// Tests of the aggregated-results tree: IDs, lazy natural sorting, removal, indexes, collection and
// copying of subtrees; and of the natural comparison itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultsTestSupport.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/PreflightAggregatedResults.h"

namespace {

using resultstest::ResultsTestSession;

TEST(NaturalCompareTest, TableOfPairs) {
  // Digits compare as numbers, digits come before letters where a number starts, codes decide the rest.
  const struct {
    const char16_t* a;
    const char16_t* b;
    int32 expected;
  } cases[] = {
      {u"Page 2", u"Page 10", -1},
      {u"Page 10", u"Page 2", 1},
      {u"RC:9:x", u"RC:10:x", -1},
      {u"007", u"7", 1},
      {u"7", u"007", -1},
      {u"RA:9", u"RA:y", -1},
      {u"RA:y", u"RA:9", 1},
      {u"abc", u"abc", 0},
      {u"ab", u"abc", -1},
      {u"B", u"a", -1},
      {u"x12", u"x13", -1},
      {u"x100", u"x12", 1},
      {u"a1b", u"a10", -1},
      {u"19", u"110", -1},
      {u"2x", u"10", -1},
      {u"", u"", 0},
      {u"", u"a", -1},
  };
  int index = 0;
  for (const auto& c : cases)
    EXPECT_EQ(preflight::NaturalCompare(c.a, c.b), c.expected) << "case " << index++;
}

class PreflightAggregatedResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.problem(), "");
    tree.reset(ResultsTestSession::Utils()->CreateAggregatedResults());
    ASSERT_TRUE(tree);
  }
  // A node whose display name is `location` ":" `name`.
  InterfacePtr<IPreflightResultNodeInfo> Named(const std::string& location, const std::string& name,
                                               uint32 kind = 1) {
    InterfacePtr<IPreflightResultNodeInfo> n(ResultsTestSession::Utils()->CreateResultNode());
    InterfacePtr<IPreflightResultNodeData> d(n, kPreflightResultNodeDataIID);
    d->SetLocationText(QRString(location));
    d->SetName(QRString(name));
    d->SetKind(kind);
    return n;
  }
  uint32 Add(uint32 parent, const std::string& location, const std::string& name, uint32 kind = 1) {
    return tree->AddNode(parent, Named(location, name, kind));
  }
  // The display names of the children, walked in order.
  std::vector<std::string> Walk(IPreflightAggregatedResults* t, uint32 parent) {
    std::vector<std::string> names;
    for (uint32 c = t->GetFirstChild(parent); c != 0; c = t->GetNextSibling(c)) {
      InterfacePtr<IPreflightResultNodeInfo> n(t->QueryNodeObject(c));
      names.push_back(n ? n->GetDisplayName().GetUTF8String() : "<nil>");
    }
    return names;
  }

  ResultsTestSession session;
  InterfacePtr<IPreflightAggregatedResults> tree;
};

TEST_F(PreflightAggregatedResultsTest, FreshTreeHasItsRoot) {
  // A new tree has the root 1, an empty named node, at depth 0; 0 and 2 are not valid.
  EXPECT_EQ(tree->GetRootNode(), 1u);
  EXPECT_TRUE(tree->IsValidNode(1));
  EXPECT_FALSE(tree->IsValidNode(0));
  EXPECT_FALSE(tree->IsValidNode(2));
  EXPECT_EQ(tree->GetDepth(1), 0u);
  EXPECT_EQ(tree->GetParent(1), 0u);
  InterfacePtr<IPreflightResultNodeInfo> root(tree->QueryNodeObject(1));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetKind(), 1u);
  EXPECT_EQ(root->GetDisplayName().GetUTF8String(), ":");
  // The root cannot be made by AddNode: nothing is valid under parent 0.
  EXPECT_EQ(tree->AddNode(0, Named("", "x")), 0u);
}

TEST_F(PreflightAggregatedResultsTest, ChildrenWalkInNaturalOrder) {
  // Added RB:x, RA:y, RA:10, RA:9, the children are walked RA:9, RA:10, RA:y, RB:x; before a walk
  // the chain holds them newest first, and counts and parents never sort.
  const uint32 root = tree->GetRootNode();
  const uint32 rbx = Add(root, "RB", "x");
  Add(root, "RA", "y");
  Add(root, "RA", "10");
  const uint32 ra9 = Add(root, "RA", "9");
  EXPECT_EQ(tree->GetChildCount(root), 4u);
  EXPECT_EQ(tree->GetParent(rbx), root);
  // RA:10 was the third child added (ID 4); sorted, it follows RA:9.
  EXPECT_EQ(tree->GetNextSibling(ra9), 4u);
  EXPECT_EQ(Walk(tree, root), (std::vector<std::string>{"RA:9", "RA:10", "RA:y", "RB:x"}));
  EXPECT_EQ(tree->GetChildIndex(root, rbx), 3u);
  EXPECT_EQ(tree->GetChildIndex(root, ra9), 0u);
  EXPECT_EQ(tree->GetDepth(rbx), 1u);
}

TEST_F(PreflightAggregatedResultsTest, AddingSortsSiblingsAgain) {
  // "Page 2" stands before "Page 10"; a child added after a walk is sorted in at the next walk.
  const uint32 root = tree->GetRootNode();
  const uint32 a = Add(root, "", "Page 10");
  const uint32 b = Add(root, "", "Page 2");
  EXPECT_EQ(tree->GetChildIndex(root, b), 0u);  // sorted: "Page 2" before "Page 10"
  EXPECT_EQ(tree->GetChildIndex(root, a), 1u);
  const uint32 c = Add(root, "", "Page 1");
  // Adding marks the parent for sorting again.
  EXPECT_EQ(Walk(tree, root), (std::vector<std::string>{":Page 1", ":Page 2", ":Page 10"}));
  EXPECT_EQ(tree->GetChildIndex(root, c), 0u);
}

TEST_F(PreflightAggregatedResultsTest, RemoveNodeTakesItsSubtree) {
  // Removing a node removes its subtree; removed IDs stay invalid and new nodes take higher IDs.
  const uint32 root = tree->GetRootNode();
  const uint32 cat = Add(root, "CA", "links");
  const uint32 crit = Add(cat, "RA", "rule");
  const uint32 obj = Add(crit, "RA", "obj", 4);
  const uint32 other = Add(root, "CB", "color");
  tree->RemoveNode(cat);
  for (uint32 id : {cat, crit, obj}) {
    EXPECT_FALSE(tree->IsValidNode(id)) << id;
    EXPECT_EQ(tree->QueryNodeObject(id), nullptr);
    EXPECT_EQ(tree->GetParent(id), 0u);
  }
  EXPECT_EQ(tree->GetChildCount(root), 1u);
  EXPECT_EQ(tree->GetFirstChild(root), other);
  EXPECT_EQ(tree->GetNextSibling(other), 0u);
  EXPECT_EQ(Add(root, "CC", "text"), 6u);
  // Removing the last child of a chain moves the parent's last child back.
  const uint32 x = Add(other, "", "x");
  const uint32 y = Add(other, "", "y");
  EXPECT_EQ(Walk(tree, other), (std::vector<std::string>{":x", ":y"}));
  tree->RemoveNode(y);
  EXPECT_EQ(Walk(tree, other), (std::vector<std::string>{":x"}));
  const uint32 z = Add(other, "", "z");
  EXPECT_EQ(Walk(tree, other), (std::vector<std::string>{":x", ":z"}));
  EXPECT_EQ(tree->GetChildIndex(other, z), 1u);
  EXPECT_EQ(tree->GetChildIndex(other, x), 0u);
  tree->RemoveNode(0);
  tree->RemoveNode(cat);
  EXPECT_EQ(tree->GetChildCount(root), 2u);
}

TEST_F(PreflightAggregatedResultsTest, ChildIndexOfAnotherParentsChild) {
  // A child asked for under a parent that is not its own answers 0xFFFFFFFF, as do invalid IDs.
  const uint32 root = tree->GetRootNode();
  const uint32 a = Add(root, "", "a");
  const uint32 b = Add(root, "", "b");
  const uint32 under = Add(a, "", "c");
  EXPECT_EQ(tree->GetChildIndex(b, under), 0xFFFFFFFFu);
  EXPECT_EQ(tree->GetChildIndex(root, under), 0xFFFFFFFFu);
  EXPECT_EQ(tree->GetChildIndex(99, under), 0xFFFFFFFFu);
  EXPECT_EQ(tree->GetChildIndex(a, 99), 0xFFFFFFFFu);
  EXPECT_EQ(tree->GetChildIndex(a, under), 0u);
}

TEST_F(PreflightAggregatedResultsTest, CollectChildrenByKind) {
  // Kind 2, recursive, under the root lists every criteria node of every category in pre-order;
  // kind 0 counts every node; without recursion only direct children count.
  const uint32 root = tree->GetRootNode();
  const uint32 cb = Add(root, "CB", "color");
  const uint32 ca = Add(root, "CA", "links");
  const uint32 rb = Add(ca, "RB", "r2", 2);
  const uint32 ra = Add(ca, "RA", "r1", 2);
  Add(ra, "RA", "o1", 4);
  const uint32 rc = Add(cb, "RC", "r3", 2);
  Add(rc, "RC", "o2", 4);
  ZorpVector<uint32> found;
  EXPECT_EQ(tree->CollectChildren(root, 2, true, &found), 3u);
  EXPECT_EQ(found, (ZorpVector<uint32>{ra, rb, rc}));
  EXPECT_EQ(tree->CollectChildren(root, 0, true, nullptr), 7u);
  EXPECT_EQ(tree->CollectChildren(root, 2, false, nullptr), 0u);
  EXPECT_EQ(tree->CollectChildren(99, 0, true, nullptr), 0u);
}

TEST_F(PreflightAggregatedResultsTest, CopySubtreeSharesNodes) {
  // Copying with the node itself adds one more node than without; the objects are shared.
  const uint32 root = tree->GetRootNode();
  const uint32 cat = Add(root, "CA", "links");
  Add(cat, "RB", "r2", 2);
  const uint32 ra = Add(cat, "RA", "r1", 2);
  Add(ra, "", "o1", 4);

  InterfacePtr<IPreflightAggregatedResults> target(ResultsTestSession::Utils()->CreateAggregatedResults());
  const uint32 troot = target->GetRootNode();
  EXPECT_EQ(target->CopySubtree(troot, tree, cat, false), 3u);
  EXPECT_EQ(Walk(target, troot), (std::vector<std::string>{"RA:r1", "RB:r2"}));
  EXPECT_EQ(target->CopySubtree(troot, tree, cat, true), 4u);
  EXPECT_EQ(Walk(target, troot), (std::vector<std::string>{"CA:links", "RA:r1", "RB:r2"}));
  const uint32 copiedCategory = target->GetFirstChild(troot);
  const uint32 copiedRA = target->GetFirstChild(copiedCategory);
  const uint32 copiedObject = target->GetFirstChild(copiedRA);
  InterfacePtr<IPreflightResultNodeInfo> a(target->QueryNodeObject(copiedObject));
  InterfacePtr<IPreflightResultNodeInfo> b(tree->QueryNodeObject(tree->GetFirstChild(ra)));
  EXPECT_EQ(a.get(), b.get());
  // An invalid target or source node adds nothing.
  EXPECT_EQ(target->CopySubtree(99, tree, cat, true), 0u);
  EXPECT_EQ(target->CopySubtree(troot, tree, 99, true), 0u);
  EXPECT_EQ(target->CopySubtree(troot, nullptr, cat, true), 0u);
}

TEST_F(PreflightAggregatedResultsTest, CopySubtreeIntoItself) {
  // A tree copying a subtree into that same subtree copies what was there before and ends.
  const uint32 root = tree->GetRootNode();
  const uint32 cat = Add(root, "CA", "links");
  const uint32 rule = Add(cat, "RA", "r1", 2);
  EXPECT_EQ(tree->CopySubtree(rule, tree, root, false), 2u);
  EXPECT_EQ(tree->CollectChildren(root, 0, true, nullptr), 4u);
  EXPECT_EQ(Walk(tree, rule), (std::vector<std::string>{"CA:links"}));
}

TEST_F(PreflightAggregatedResultsTest, ClearMakesAFreshTree) {
  // Clear drops every node and starts again from ID 1 with a new root.
  const uint32 root = tree->GetRootNode();
  Add(root, "", "a");
  Add(root, "", "b");
  tree->Clear();
  EXPECT_EQ(tree->GetRootNode(), 1u);
  EXPECT_FALSE(tree->IsValidNode(2));
  EXPECT_EQ(tree->GetChildCount(1), 0u);
  EXPECT_EQ(Add(1, "", "c"), 2u);
}

TEST_F(PreflightAggregatedResultsTest, NilObjectsAreKept) {
  // A nil node is stored as nil: it has an ID, no object, and sorts with an empty display name.
  const uint32 root = tree->GetRootNode();
  Add(root, "", "a");
  const uint32 empty = tree->AddNode(root, nullptr);
  EXPECT_NE(empty, 0u);
  EXPECT_EQ(tree->QueryNodeObject(empty), nullptr);
  EXPECT_EQ(tree->GetFirstChild(root), empty);
  EXPECT_EQ(tree->CollectChildren(root, 1, false, nullptr), 1u);
}

}  // namespace

// Tests of the process database: nodes, links, hashed lookup, cascade removal, growth, compaction and
// allocation failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "EngineTestSession.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "engine/ProcessDatabase.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/Session.h"
#include "host/WideString.h"

namespace {

using DB = ProcessDatabase;

constexpr ClassID kPageItemType{80390};

PreflightObjectID Item(uint32 uid, uint32 document = 1) {
  return PreflightObjectID(kPageItemType, document, 4, &uid);
}

// An allocator that can be told to refuse every request from some point on.
class FailingAllocator final : public DB::Allocator {
 public:
  bool fail = false;
  // Refuses new blocks only (the index gets new blocks; the heap and the tables grow theirs).
  bool failNewBlocks = false;
  int refused = 0;
  void* Allocate(size_t bytes) override {
    if (failNewBlocks) {
      ++refused;
      return nullptr;
    }
    return Refuse() ? nullptr : std::malloc(bytes);
  }
  void* Reallocate(void* p, size_t bytes) override { return Refuse() ? nullptr : std::realloc(p, bytes); }
  void Free(void* p) override { std::free(p); }

 private:
  bool Refuse() {
    if (fail) ++refused;
    return fail;
  }
};

class ProcessDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.Create()); }
  DB db;
};

TEST_F(ProcessDatabaseTest, FreshDatabaseHasOnlyItsRoot) {
  // A new database holds its root (id 1) and no link; list heads get ids 2, 3, ... under the root.
  EXPECT_EQ(db.GetRootNodeID(), 1u);
  EXPECT_EQ(db.GetNodeCount(), 1u);
  EXPECT_EQ(db.GetLinkCount(), 0u);
  EXPECT_EQ(db.GetStoredKind(1), uint32(DB::kRootNode));
  EXPECT_EQ(db.AddListHead(DB::kExpandNowList), 2u);
  EXPECT_EQ(db.AddListHead(DB::kVisitList), 3u);
  EXPECT_EQ(db.AddListHead(DB::kResultList), 4u);
  EXPECT_EQ(db.GetNodeCount(), 4u);
  EXPECT_EQ(db.GetLinkCount(), 3u);
  std::vector<uint32> heads;
  for (uint32 l = db.GetFirstOutLink(1); l; l = db.GetNextOutLink(l)) heads.push_back(db.GetLinkTarget(l));
  EXPECT_EQ(heads, (std::vector<uint32>{2, 3, 4}));
  EXPECT_EQ(db.GetStoredKind(3), uint32(DB::kVisitList));
  EXPECT_EQ(db.AddListHead(0), 0u);
  // Kinds are kept in four bits of the body.
  EXPECT_EQ(db.AddListHead(DB::kMaxNodeKind + 1), 0u);
  EXPECT_EQ(db.GetNodeCount(), 4u);
}

TEST_F(ProcessDatabaseTest, MemoryFigureCountsWhatTheStoreAllocated) {
  // The heap, 4 bytes a handle and a bucket: 65536 + 4 x 4096 + 4 x 16384 before any link; 24 bytes
  // a link record once there is one; 12 bytes a form and 4 a form slot once there is an object node.
  EXPECT_EQ(db.GetMemoryBytes(), 147456u);
  db.AddListHead(DB::kPendingList);
  EXPECT_EQ(db.GetMemoryBytes(), 147456u + 24u * 4096u);
  db.FindOrAddObjectNode(Item(1));
  EXPECT_EQ(db.GetFormCount(), 1u);
  EXPECT_EQ(db.GetMemoryBytes(), 147456u + 24u * 4096u + 12u * 8u + 4u * 16u);
}

TEST_F(ProcessDatabaseTest, ObjectNodesAreFoundByTheirIdentifier) {
  // FindOrAddObjectNode adds an identifier once; FindObjectNode finds it again; the payload reads back.
  EXPECT_EQ(db.FindObjectNode(Item(7)), 0u);
  const uint32 a = db.FindOrAddObjectNode(Item(7));
  const uint32 b = db.FindOrAddObjectNode(Item(8));
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(db.FindOrAddObjectNode(Item(7)), a);
  EXPECT_EQ(db.FindObjectNode(Item(8)), b);
  EXPECT_EQ(db.FindObjectNode(Item(8, 2)), 0u);
  EXPECT_EQ(db.GetStoredKind(a), uint32(DB::kObjectNode));
  PreflightObjectID back;
  EXPECT_EQ(db.ReadObjectNode(a, back), kSuccess);
  EXPECT_EQ(back, Item(7));
  EXPECT_NE(db.ReadObjectNode(db.GetRootNodeID(), back), kSuccess);
  EXPECT_TRUE(back.IsNil());
}

TEST_F(ProcessDatabaseTest, IdentifiersOfEveryShapeAreToldApart) {
  // Class, document, block size and every byte of the block count: no block, blocks that share a
  // prefix, one in the identifier's own storage and larger ones kept apart, differing in the last byte.
  uint8 big[100];
  for (uint32 i = 0; i < sizeof big; ++i) big[i] = uint8(i * 7);
  uint8 bigLast[100];
  std::memcpy(bigLast, big, sizeof big);
  bigLast[99] ^= 1;
  const uint32 words[2] = {42, 43};
  const std::vector<PreflightObjectID> ids = {
      PreflightObjectID(kPageItemType, 1, 0, nullptr), PreflightObjectID(ClassID(80391), 1, 0, nullptr),
      PreflightObjectID(kPageItemType, 1, 4, words),   PreflightObjectID(kPageItemType, 1, 8, words),
      PreflightObjectID(kPageItemType, 2, 4, words),   PreflightObjectID(ClassID(80391), 1, 4, words),
      PreflightObjectID(kPageItemType, 1, 100, big),   PreflightObjectID(kPageItemType, 1, 100, bigLast),
      PreflightObjectID(kPageItemType, 1, 99, big)};
  std::vector<uint32> nodes;
  for (const PreflightObjectID& id : ids) EXPECT_EQ(db.FindObjectNode(id), 0u);
  for (const PreflightObjectID& id : ids) nodes.push_back(db.FindOrAddObjectNode(id));
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_NE(nodes[i], 0u) << i;
    EXPECT_EQ(db.FindObjectNode(ids[i]), nodes[i]) << i;
    EXPECT_EQ(db.FindOrAddObjectNode(ids[i]), nodes[i]) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(nodes[i], nodes[j]) << i << " " << j;
  }
  EXPECT_EQ(db.FindObjectNode(PreflightObjectID(kPageItemType, 3, 4, words)), 0u);
}

TEST_F(ProcessDatabaseTest, CollidingHashWordsAreToldApartByBytes) {
  // Two identifiers with the same hash word share a bucket and a hash; their bytes tell them apart.
  // Artwork identifiers (two words) are searched for a pair whose hash words collide.
  auto artwork = [](uint32 i) {
    const uint32 words[2] = {i, i * 2654435761u};
    return PreflightObjectID(ClassID(80411), 1, 8, words);
  };
  std::unordered_map<uint32, uint32> seen;
  uint32 first = 0;
  uint32 second = 0;
  for (uint32 i = 1; i < 1000000 && !second; ++i) {
    auto [at, fresh] = seen.emplace(artwork(i).GetHashWord(), i);
    if (!fresh) {
      first = at->second;
      second = i;
    }
  }
  ASSERT_NE(second, 0u) << "no colliding pair found";
  const PreflightObjectID x = artwork(first);
  const PreflightObjectID y = artwork(second);
  ASSERT_EQ(x.GetHashWord(), y.GetHashWord());
  ASSERT_NE(x, y);
  const uint32 a = db.FindOrAddObjectNode(x);
  EXPECT_EQ(db.FindObjectNode(y), 0u);
  const uint32 b = db.FindOrAddObjectNode(y);
  EXPECT_NE(a, b);
  EXPECT_EQ(db.FindObjectNode(x), a);
  EXPECT_EQ(db.FindObjectNode(y), b);
  db.DeleteNode(b, DB::Cascade::kNo);
  EXPECT_EQ(db.FindObjectNode(x), a);
  EXPECT_EQ(db.FindObjectNode(y), 0u);
}

TEST_F(ProcessDatabaseTest, LinksKeepCreationOrderAndFilterByKind) {
  // Outgoing and incoming chains keep creation order; a kind filter skips other kinds.
  const uint32 p = db.FindOrAddObjectNode(Item(1));
  const uint32 c1 = db.FindOrAddObjectNode(Item(2));
  const uint32 c2 = db.FindOrAddObjectNode(Item(3));
  const uint32 l1 = db.AddLink(p, c1, DB::kParentLink);
  const uint32 l2 = db.AddLink(p, c2, DB::kListLink);
  const uint32 l3 = db.AddLink(p, c2, DB::kParentLink);
  EXPECT_EQ(db.GetFirstOutLink(p), l1);
  EXPECT_EQ(db.GetNextOutLink(l1), l2);
  EXPECT_EQ(db.GetNextOutLink(l2), l3);
  EXPECT_EQ(db.GetNextOutLink(l3), 0u);
  EXPECT_EQ(db.GetFirstOutLink(p, DB::kParentLink), l1);
  EXPECT_EQ(db.GetNextOutLink(l1, DB::kParentLink), l3);
  EXPECT_EQ(db.GetFirstOutLink(p, DB::kSecondaryParentLink), 0u);
  EXPECT_EQ(db.GetFirstInLink(c2), l2);
  EXPECT_EQ(db.GetNextInLink(l2), l3);
  EXPECT_EQ(db.GetFirstInLink(c2, DB::kParentLink), l3);
  EXPECT_EQ(db.GetLinkSource(l2), p);
  EXPECT_EQ(db.GetLinkTarget(l2), c2);
  EXPECT_EQ(db.GetLinkKind(l2), uint32(DB::kListLink));
  EXPECT_TRUE(db.HasLink(p, c2, DB::kListLink));
  EXPECT_FALSE(db.HasLink(p, c1, DB::kListLink));
  EXPECT_FALSE(db.HasLink(c1, p));
  EXPECT_EQ(db.GetLinkCount(), 3u);

  db.RemoveLink(l2, DB::Cascade::kNo);
  EXPECT_EQ(db.GetNextOutLink(l1), l3);
  EXPECT_EQ(db.GetFirstInLink(c2), l3);
  EXPECT_EQ(db.GetLinkKind(l2), 0u);
  EXPECT_EQ(db.GetLinkCount(), 2u);
  // The freed record is handed out next.
  EXPECT_EQ(db.AddLink(c1, c2, DB::kListLink), l2);
}

// The targets of a node's outgoing links and the sources of its incoming links, in chain order.
std::vector<uint32> OutTargets(const DB& db, uint32 node) {
  std::vector<uint32> out;
  for (uint32 l = db.GetFirstOutLink(node); l; l = db.GetNextOutLink(l)) out.push_back(db.GetLinkTarget(l));
  return out;
}
std::vector<uint32> InSources(const DB& db, uint32 node) {
  std::vector<uint32> out;
  for (uint32 l = db.GetFirstInLink(node); l; l = db.GetNextInLink(l)) out.push_back(db.GetLinkSource(l));
  return out;
}

TEST_F(ProcessDatabaseTest, ChainsStayInOrderWhicheverLinkGoes) {
  // A node keeps only its first link of each chain, whose previous names the last: removing the
  // first, a middle or the last link (or all of them), then adding more, keeps creation order in
  // both directions, also for a link from a node to itself.
  struct Case {
    const char* name;
    std::vector<int> removed;  // positions in the chain of five
  };
  const Case cases[] = {{"first", {0}},
                        {"middle", {2}},
                        {"last", {4}},
                        {"first two", {0, 1}},
                        {"last two", {3, 4}},
                        {"all", {0, 1, 2, 3, 4}},
                        {"every other", {0, 2, 4}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(db.Clear());
    const uint32 hub = db.FindOrAddObjectNode(Item(1000));
    std::vector<uint32> others, outLinks, inLinks;
    for (uint32 i = 0; i < 5; ++i) {
      // The third is the hub itself: one link in both of its chains.
      others.push_back(i == 2 ? hub : db.FindOrAddObjectNode(Item(i)));
      outLinks.push_back(db.AddLink(hub, others[i], DB::kParentLink));
      inLinks.push_back(i == 2 ? outLinks[i] : db.AddLink(others[i], hub, DB::kListLink));
    }
    std::vector<uint32> outs, ins;
    for (int at : c.removed) {
      db.RemoveLink(outLinks[at], DB::Cascade::kNo);
      if (at != 2) db.RemoveLink(inLinks[at], DB::Cascade::kNo);
    }
    for (uint32 i = 0; i < 5; ++i) {
      if (std::find(c.removed.begin(), c.removed.end(), int(i)) != c.removed.end()) continue;
      outs.push_back(others[i]);
      ins.push_back(others[i]);
    }
    const uint32 late = db.FindOrAddObjectNode(Item(2000));
    db.AddLink(hub, late, DB::kListLink);
    db.AddLink(late, hub, DB::kParentLink);
    db.AddLink(hub, hub, DB::kSecondaryParentLink);
    outs.insert(outs.end(), {late, hub});
    ins.insert(ins.end(), {late, hub});
    EXPECT_EQ(OutTargets(db, hub), outs) << c.name;
    EXPECT_EQ(InSources(db, hub), ins) << c.name;
    // Removing everything from the front empties both chains.
    db.RemoveAllOutLinks(hub, DB::Cascade::kNo);
    EXPECT_TRUE(OutTargets(db, hub).empty()) << c.name;
    ins.erase(std::remove(ins.begin(), ins.end(), hub), ins.end());
    EXPECT_EQ(InSources(db, hub), ins) << c.name;
  }
}

TEST_F(ProcessDatabaseTest, CompactionRenumbersLinksAndGivesBackTheirRecords) {
  // After a work list of 30000 links is emptied, compaction moves the 30002 links that are left to
  // the front and keeps a table of nine steps (one step of room): every chain keeps its order,
  // sources, targets and kinds, links can be removed and added after it, and the memory figure falls
  // by the records given back.
  const uint32 visit = db.AddListHead(DB::kVisitList);
  const uint32 top = db.FindOrAddObjectNode(Item(1));
  db.AddLink(db.GetRootNodeID(), top, DB::kParentLink);
  std::vector<uint32> nodes;
  for (uint32 i = 0; i < 30000; ++i) {
    nodes.push_back(db.FindOrAddObjectNode(Item(10 + i)));
    db.AddLink(i < 8 ? top : nodes[(i - 8) / 8], nodes.back(), DB::kParentLink);
    db.AddLink(visit, nodes.back(), DB::kListLink);
  }
  const uint32 before = db.GetMemoryBytes();
  const uint32 capacity = db.GetLinkCapacity();
  ASSERT_GE(capacity, 60002u);
  db.CompactIfWasteful();
  EXPECT_EQ(db.GetLinkCapacity(), capacity) << "nothing is free yet";
  while (const uint32 l = db.GetFirstOutLink(visit)) db.RemoveLink(l, DB::Cascade::kYes);
  ASSERT_EQ(db.GetLinkCount(), 30002u);
  db.CompactIfWasteful();
  EXPECT_EQ(db.GetLinkCapacity(), 9u * DB::kLinkGrowth);
  EXPECT_EQ(db.GetMemoryBytes(), before - 24u * (capacity - 9u * DB::kLinkGrowth));
  EXPECT_EQ(db.GetLinkCount(), 30002u);
  for (uint32 i = 0; i < 30000; ++i) {
    const uint32 parent = i < 8 ? top : nodes[(i - 8) / 8];
    ASSERT_EQ(InSources(db, nodes[i]), std::vector<uint32>{parent}) << i;
    ASSERT_EQ(db.GetLinkKind(db.GetFirstInLink(nodes[i])), uint32(DB::kParentLink));
    ASSERT_LE(db.GetFirstInLink(nodes[i]), 30002u);
  }
  std::vector<uint32> children(nodes.begin() + 8, nodes.begin() + 16);
  EXPECT_EQ(OutTargets(db, nodes[0]), children);
  // The chains still take removals in the middle and additions at the end, which reuse the free
  // records past the live ones.
  db.RemoveLink(db.GetFirstInLink(nodes[11]), DB::Cascade::kYes);
  EXPECT_FALSE(db.IsLiveNode(nodes[11]));
  const uint32 again = db.FindOrAddObjectNode(Item(5));
  EXPECT_NE(db.AddLink(nodes[0], again, DB::kParentLink), 0u);
  children.erase(children.begin() + 3);
  children.push_back(again);
  EXPECT_EQ(OutTargets(db, nodes[0]), children);
  EXPECT_TRUE(db.HasLink(nodes[0], again, DB::kParentLink));
  // The whole tree goes with its top link, through the renumbered chains.
  db.RemoveLink(db.GetFirstInLink(top), DB::Cascade::kYes);
  EXPECT_EQ(db.GetNodeCount(), 2u);
  EXPECT_EQ(db.GetLinkCount(), 1u);
}

TEST_F(ProcessDatabaseTest, AStoreAtRestGivesBackFewerFreeLinks) {
  // 17580 free records of 94583 are fewer than a quarter of the live links: a working process leaves
  // them, one at rest renumbers the links and keeps one step of room.
  const uint32 visit = db.AddListHead(DB::kVisitList);
  const uint32 top = db.FindOrAddObjectNode(Item(1));
  db.AddLink(db.GetRootNodeID(), top, DB::kParentLink);
  std::vector<uint32> children;
  for (uint32 i = 0; i < 77000; ++i) {
    children.push_back(db.FindOrAddObjectNode(Item(10 + i)));
    db.AddLink(top, children.back(), DB::kParentLink);
    if (i < 16000) db.AddLink(visit, children.back(), DB::kListLink);
  }
  while (const uint32 l = db.GetFirstOutLink(visit)) db.RemoveLink(l, DB::Cascade::kYes);
  ASSERT_EQ(db.GetLinkCapacity(), 94583u);
  ASSERT_EQ(db.GetLinkCount(), 77002u);
  db.CompactIfWasteful();
  EXPECT_EQ(db.GetLinkCapacity(), 94583u);
  db.CompactAtRest();
  EXPECT_EQ(db.GetLinkCapacity(), 20u * DB::kLinkGrowth);
  EXPECT_EQ(OutTargets(db, top), children);
  EXPECT_EQ(InSources(db, children.back()), std::vector<uint32>{top});
}

TEST_F(ProcessDatabaseTest, IdentifiersShareFormsOfClassDocumentAndSize) {
  // Each class, document and block size makes one form, whatever the bytes; many forms (past the
  // first tables) are all told apart, found and read back, and an identifier of a form never seen is
  // not found.
  std::vector<PreflightObjectID> ids;
  for (uint32 type = 0; type < 10; ++type)
    for (uint32 document = 1; document <= 4; ++document)
      for (uint32 size : {0u, 4u, 8u})
        for (uint32 value : {1u, 2u}) {
          const uint32 words[2] = {value, value * 3};
          ids.push_back(PreflightObjectID(ClassID(80400 + type), document, size, words));
        }
  std::vector<uint32> nodes;
  for (const PreflightObjectID& id : ids) nodes.push_back(db.FindOrAddObjectNode(id));
  // Blocks of 0 bytes are one identifier whatever the value.
  EXPECT_EQ(db.GetFormCount(), 10u * 4u * 3u);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(db.FindObjectNode(ids[i]), nodes[i]) << i;
    PreflightObjectID back;
    ASSERT_EQ(db.ReadObjectNode(nodes[i], back), kSuccess);
    EXPECT_EQ(back, ids[i]) << i;
    EXPECT_EQ(back.GetHashWord(), ids[i].GetHashWord());
  }
  const uint32 word = 1;
  EXPECT_EQ(db.FindObjectNode(PreflightObjectID(ClassID(80400), 5, 4, &word)), 0u);
  EXPECT_EQ(db.FindObjectNode(PreflightObjectID(ClassID(80400), 1, 12, nullptr)), 0u);
  EXPECT_EQ(db.GetFormCount(), 120u);
}

TEST_F(ProcessDatabaseTest, InvalidIdsHaveNoLinksAndNoPayload) {
  // Id 0, ids past the tables and freed ids answer 0, false or nothing, and cannot be linked.
  const uint32 n = db.FindOrAddObjectNode(Item(1));
  db.DeleteNode(n, DB::Cascade::kNo);
  for (uint32 bad : {0u, n, 999999u}) {
    EXPECT_FALSE(db.IsLiveNode(bad)) << bad;
    EXPECT_EQ(db.GetStoredKind(bad), 0u) << bad;
    EXPECT_EQ(db.GetFirstOutLink(bad), 0u) << bad;
    EXPECT_EQ(db.GetFirstInLink(bad), 0u) << bad;
    EXPECT_EQ(db.AddLink(db.GetRootNodeID(), bad, DB::kParentLink), 0u) << bad;
    EXPECT_EQ(db.AddLink(bad, db.GetRootNodeID(), DB::kParentLink), 0u) << bad;
    db.RemoveLink(bad, DB::Cascade::kYes);
    db.DeleteNode(bad, DB::Cascade::kYes);
    ClassID cls{5};
    double due = 3;
    EXPECT_FALSE(db.ReadTimedNode(bad, cls, due)) << bad;
    EXPECT_EQ(cls, kInvalidClass);
  }
  // Kind 0 marks free link records, so no link of that kind is made; kinds are kept in two bits.
  EXPECT_EQ(db.AddLink(db.GetRootNodeID(), db.GetRootNodeID(), 0), 0u);
  EXPECT_EQ(db.AddLink(db.GetRootNodeID(), db.GetRootNodeID(), DB::kMaxLinkKind + 1), 0u);
  EXPECT_EQ(db.GetNodeCount(), 1u);
  EXPECT_EQ(db.GetLinkCount(), 0u);
}

TEST_F(ProcessDatabaseTest, FreedIdsAreRecycledLastFreedFirst) {
  // A removed node's id is the next one handed out.
  const uint32 a = db.FindOrAddObjectNode(Item(1));
  const uint32 b = db.FindOrAddObjectNode(Item(2));
  db.DeleteNode(a, DB::Cascade::kNo);
  db.DeleteNode(b, DB::Cascade::kNo);
  EXPECT_EQ(db.FindOrAddObjectNode(Item(3)), b);
  EXPECT_EQ(db.FindOrAddObjectNode(Item(4)), a);
}

TEST_F(ProcessDatabaseTest, CascadeRemovesWhatHangsOnlyFromTheNode) {
  // Removing the only parent link with cascade removes the node, its rule results and its children
  // without another parent, together with their work-list links; the list heads stay.
  const uint32 root = db.GetRootNodeID();
  const uint32 visit = db.AddListHead(DB::kVisitList);
  const uint32 results = db.AddListHead(DB::kResultList);
  const uint32 doc = db.FindOrAddObjectNode(Item(1));
  const uint32 spread = db.FindOrAddObjectNode(Item(2));
  const uint32 item = db.FindOrAddObjectNode(Item(3));
  const uint32 shared = db.FindOrAddObjectNode(Item(4));
  const uint32 other = db.FindOrAddObjectNode(Item(5));
  const uint32 result = db.AddRuleResultNode(WideString("TRVO_Overset"), nullptr);
  const uint32 top = db.AddLink(root, doc, DB::kParentLink);
  db.AddLink(doc, spread, DB::kParentLink);
  db.AddLink(spread, item, DB::kParentLink);
  db.AddLink(item, result, DB::kParentLink);
  db.AddLink(results, result, DB::kListLink);
  db.AddLink(visit, item, DB::kListLink);
  db.AddLink(spread, shared, DB::kParentLink);
  db.AddLink(root, other, DB::kParentLink);
  db.AddLink(other, shared, DB::kSecondaryParentLink);
  ASSERT_EQ(db.GetNodeCount(), 9u);
  ASSERT_EQ(db.GetLinkCount(), 11u);

  db.RemoveLink(top, DB::Cascade::kYes);
  for (uint32 gone : {doc, spread, item, result}) EXPECT_FALSE(db.IsLiveNode(gone)) << gone;
  for (uint32 kept : {root, visit, results, shared, other}) EXPECT_TRUE(db.IsLiveNode(kept)) << kept;
  EXPECT_EQ(db.GetNodeCount(), 5u);
  // Left: root to visit, results and other; other to shared.
  EXPECT_EQ(db.GetLinkCount(), 4u);
  EXPECT_EQ(db.GetFirstOutLink(visit), 0u);
  EXPECT_EQ(db.GetFirstOutLink(results), 0u);
  EXPECT_TRUE(db.HasLink(other, shared, DB::kSecondaryParentLink));
}

TEST_F(ProcessDatabaseTest, ListLinkAloneDoesNotKeepAndParentLinkDoes) {
  // A node with a work-list link and a parent link survives losing the list link; losing the parent
  // link afterwards removes it even though another list still names it.
  const uint32 pending = db.AddListHead(DB::kPendingList);
  const uint32 expand = db.AddListHead(DB::kExpandNowList);
  const uint32 parent = db.FindOrAddObjectNode(Item(1));
  const uint32 child = db.FindOrAddObjectNode(Item(2));
  db.AddLink(db.GetRootNodeID(), parent, DB::kParentLink);
  const uint32 listLink = db.AddLink(pending, child, DB::kListLink);
  const uint32 parentLink = db.AddLink(parent, child, DB::kParentLink);
  db.AddLink(expand, child, DB::kListLink);
  db.RemoveLink(listLink, DB::Cascade::kYes);
  EXPECT_TRUE(db.IsLiveNode(child));
  db.RemoveLink(parentLink, DB::Cascade::kYes);
  EXPECT_FALSE(db.IsLiveNode(child));
  EXPECT_EQ(db.GetFirstOutLink(expand), 0u);
  EXPECT_TRUE(db.IsLiveNode(parent));
}

TEST_F(ProcessDatabaseTest, CascadeThroughACycleRemovesEachNodeOnce) {
  // A child that links back to its parent does not make the removal visit the parent twice.
  const uint32 a = db.FindOrAddObjectNode(Item(1));
  const uint32 b = db.FindOrAddObjectNode(Item(2));
  const uint32 c = db.FindOrAddObjectNode(Item(3));
  const uint32 top = db.AddLink(db.GetRootNodeID(), a, DB::kParentLink);
  db.AddLink(a, b, DB::kParentLink);
  db.AddLink(b, c, DB::kParentLink);
  db.AddLink(c, a, DB::kListLink);
  db.AddLink(b, a, DB::kSecondaryParentLink);
  db.RemoveLink(top, DB::Cascade::kYes);
  EXPECT_EQ(db.GetNodeCount(), 4u);  // a is kept by b's secondary link, so all three stay
  db.DeleteNode(a, DB::Cascade::kYes);
  EXPECT_EQ(db.GetNodeCount(), 1u);
  EXPECT_EQ(db.GetLinkCount(), 0u);
  EXPECT_EQ(db.FindOrAddObjectNode(Item(9)), a);
  EXPECT_EQ(db.FindOrAddObjectNode(Item(10)), b);
  EXPECT_EQ(db.FindOrAddObjectNode(Item(11)), c);
}

TEST_F(ProcessDatabaseTest, DeepChainIsRemovedWithoutRecursion) {
  // A chain of 200000 parent links is removed by one cascade without exhausting the call stack.
  uint32 previous = db.GetRootNodeID();
  uint32 firstLink = 0;
  for (uint32 i = 1; i <= 200000; ++i) {
    const uint32 n = db.FindOrAddObjectNode(Item(i));
    ASSERT_NE(n, 0u);
    const uint32 l = db.AddLink(previous, n, DB::kParentLink);
    if (!firstLink) firstLink = l;
    previous = n;
  }
  ASSERT_EQ(db.GetNodeCount(), 200001u);
  db.RemoveLink(firstLink, DB::Cascade::kYes);
  EXPECT_EQ(db.GetNodeCount(), 1u);
  EXPECT_EQ(db.GetLinkCount(), 0u);
  EXPECT_EQ(db.FindObjectNode(Item(100000)), 0u);
}

TEST_F(ProcessDatabaseTest, TimedNodesKeepServiceAndDueTime) {
  // A timed node reads back its service and due time; other kinds read as kInvalidClass, 0, false.
  const uint32 t = db.AddTimedNode(ClassID(80473), 12.75);
  ClassID cls;
  double due = 0;
  ASSERT_TRUE(db.ReadTimedNode(t, cls, due));
  EXPECT_EQ(cls, ClassID(80473));
  EXPECT_EQ(due, 12.75);
  EXPECT_EQ(db.GetStoredKind(t), uint32(DB::kTimedNode));
  EXPECT_FALSE(db.ReadTimedNode(db.GetRootNodeID(), cls, due));
  EXPECT_EQ(cls, kInvalidClass);
  EXPECT_EQ(due, 0.0);
}

TEST_F(ProcessDatabaseTest, HeapGrowsInSizeClassSteps) {
  // The heap grows by 64 KiB below 256 KiB, by 256 KiB below 1 MiB and by 1 MiB above.
  std::vector<uint32> capacities{db.GetHeapCapacity()};
  for (uint32 i = 1; db.GetHeapCapacity() < 0x200000; ++i) {
    ASSERT_NE(db.FindOrAddObjectNode(Item(i)), 0u);
    if (capacities.back() != db.GetHeapCapacity()) capacities.push_back(db.GetHeapCapacity());
  }
  EXPECT_EQ(capacities,
            (std::vector<uint32>{0x10000, 0x20000, 0x30000, 0x40000, 0x80000, 0xC0000, 0x100000, 0x200000}));
}

TEST_F(ProcessDatabaseTest, PastOneMebibyteTheHeapGrowsByAnEighth) {
  // From 1 MiB on, each growth adds an eighth of the capacity (at least 1 MiB): copying stays linear
  // and at most an eighth of a large heap lies unused.
  std::vector<uint32> capacities;
  for (uint32 i = 1; db.GetHeapCapacity() < 0xA00000; ++i) {
    ASSERT_NE(db.FindOrAddObjectNode(Item(i)), 0u);
    if (db.GetHeapCapacity() >= 0x700000 && (capacities.empty() || capacities.back() != db.GetHeapCapacity()))
      capacities.push_back(db.GetHeapCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32>{0x700000, 0x800000, 0x900000, 0xA20000}));
  // The bodies came through every growth, from small blocks into mapped ones that grew in place or
  // moved.
  for (uint32 i = 1; i < db.GetNodeCount(); i += 997) {
    const uint32 node = db.FindObjectNode(Item(i));
    ASSERT_NE(node, 0u) << i;
    PreflightObjectID back;
    ASSERT_EQ(db.ReadObjectNode(node, back), kSuccess);
    EXPECT_EQ(back, Item(i));
  }
}

TEST_F(ProcessDatabaseTest, LargeBodyGrowsTheHeapUntilItFits) {
  // A body larger than one growth step makes the heap step on until it fits: 600 KB of rule ID take
  // the heap from 64 KiB through 128, 192, 256 and 512 KiB to 768 KiB in one growth.
  const WideString longRule(std::u16string(300000, u'x'));
  const uint32 n = db.AddRuleResultNode(longRule, nullptr);
  ASSERT_NE(n, 0u);
  EXPECT_EQ(db.GetHeapCapacity(), 0xC0000u);
  WideString back;
  IPreflightResultRecordTable* table = nullptr;
  ASSERT_TRUE(db.ReadRuleResultNode(n, back, &table));
  EXPECT_EQ(back, longRule);
  EXPECT_EQ(table, nullptr);
}

TEST_F(ProcessDatabaseTest, CompactionKeepsEveryLiveNode) {
  // After removing more than 128 KiB of bodies that make up more than half of the heap, compaction
  // keeps every live node under its id with its payload, and the waste is gone.
  std::vector<uint32> nodes;
  for (uint32 i = 1; i <= 8000; ++i) nodes.push_back(db.FindOrAddObjectNode(Item(i)));
  const uint32 timed = db.AddTimedNode(ClassID(80420), 4.5);
  for (uint32 i = 1; i <= 8000; ++i)
    if (i % 4 != 0) db.DeleteNode(nodes[i - 1], DB::Cascade::kNo);
  const uint32 usedBefore = db.GetHeapUsed();
  ASSERT_GT(db.GetHeapWaste(), DB::kCompactionThreshold);
  ASSERT_GT(db.GetHeapWaste(), usedBefore - db.GetHeapWaste());

  db.CompactIfWasteful();
  EXPECT_EQ(db.GetHeapWaste(), 0u);
  EXPECT_LT(db.GetHeapUsed(), usedBefore);
  for (uint32 i = 4; i <= 8000; i += 4) {
    PreflightObjectID back;
    ASSERT_EQ(db.ReadObjectNode(nodes[i - 1], back), kSuccess) << i;
    EXPECT_EQ(back, Item(i));
    EXPECT_EQ(db.FindObjectNode(Item(i)), nodes[i - 1]);
  }
  ClassID cls;
  double due = 0;
  EXPECT_TRUE(db.ReadTimedNode(timed, cls, due));
  EXPECT_EQ(due, 4.5);
  EXPECT_EQ(db.GetNodeCount(), 1u + 2000u + 1u);
  // A working store keeps its heap; one at rest keeps one growth step beyond its used bytes.
  EXPECT_EQ(db.GetHeapCapacity(), 0x30000u);
  db.CompactAtRest();
  EXPECT_EQ(db.GetHeapCapacity(), (db.GetHeapUsed() + 0x10000 + 0xFFFF) & ~0xFFFFu);
  EXPECT_EQ(db.GetHeapCapacity(), 0x20000u);
  // New nodes go after the compacted bodies and old ones stay findable.
  const uint32 fresh = db.FindOrAddObjectNode(Item(90000));
  EXPECT_EQ(db.FindObjectNode(Item(90000)), fresh);
  EXPECT_EQ(db.FindObjectNode(Item(8000)), nodes[7999]);
}

TEST_F(ProcessDatabaseTest, LittleWasteIsNotCompacted) {
  // Waste below 128 KiB, or not more than the live bytes, leaves the heap as it is.
  std::vector<uint32> nodes;
  for (uint32 i = 1; i <= 1000; ++i) nodes.push_back(db.FindOrAddObjectNode(Item(i)));
  for (uint32 i = 0; i < 900; ++i) db.DeleteNode(nodes[i], DB::Cascade::kNo);
  const uint32 waste = db.GetHeapWaste();
  ASSERT_GT(waste, 0u);
  ASSERT_LT(waste, DB::kCompactionThreshold);
  db.CompactIfWasteful();
  EXPECT_EQ(db.GetHeapWaste(), waste);
}

TEST_F(ProcessDatabaseTest, TheIndexDoublesPastOneObjectNodeInTwoSlots) {
  // 8192 object nodes fill half of the 16384 slots; the next one doubles the index, which the memory
  // figure counts (other nodes take no slot). Every node is still found, after removals, after new
  // nodes take removed slots, and after a compaction; Clear goes back to 16384 slots.
  db.AddTimedNode(ClassID(80420), 1.0);
  std::vector<uint32> nodes;
  for (uint32 i = 1; i <= 8192; ++i) nodes.push_back(db.FindOrAddObjectNode(Item(i)));
  EXPECT_EQ(db.GetNodeCount(), 8194u);
  EXPECT_EQ(db.GetBucketCount(), 16384u);
  nodes.push_back(db.FindOrAddObjectNode(Item(8193)));
  EXPECT_EQ(db.GetBucketCount(), 32768u);
  // Ids 1 .. 8195 take three steps of the handle table; there is no link, and one form.
  EXPECT_EQ(db.GetMemoryBytes(), db.GetHeapCapacity() + 4 * 12288 + 4 * 32768 + 12 * 8 + 4 * 16);
  for (uint32 i = 1; i <= 8193; ++i) ASSERT_EQ(db.FindObjectNode(Item(i)), nodes[i - 1]) << i;
  EXPECT_EQ(db.FindObjectNode(Item(40000)), 0u);
  for (uint32 i = 1; i <= 8193; ++i)
    if (i % 3 != 0) db.DeleteNode(nodes[i - 1], DB::Cascade::kNo);
  for (uint32 i = 1; i <= 8193; ++i)
    ASSERT_EQ(db.FindObjectNode(Item(i)), i % 3 == 0 ? nodes[i - 1] : 0u) << i;
  // New nodes take the slots of removed ones (more than an eighth of the table: the next addition
  // clears them); nodes removed again leave the others findable.
  std::vector<uint32> later;
  for (uint32 i = 50001; i <= 51000; ++i) later.push_back(db.FindOrAddObjectNode(Item(i)));
  for (uint32 i = 50001; i <= 51000; i += 2) db.DeleteNode(later[i - 50001], DB::Cascade::kNo);
  for (uint32 i = 50001; i <= 51000; ++i)
    ASSERT_EQ(db.FindObjectNode(Item(i)), i % 2 == 0 ? later[i - 50001] : 0u) << i;
  for (uint32 i = 1; i <= 8193; ++i)
    ASSERT_EQ(db.FindObjectNode(Item(i)), i % 3 == 0 ? nodes[i - 1] : 0u) << i;
  db.CompactIfWasteful();
  EXPECT_EQ(db.GetHeapWaste(), 0u);
  for (uint32 i = 1; i <= 8193; ++i)
    ASSERT_EQ(db.FindObjectNode(Item(i)), i % 3 == 0 ? nodes[i - 1] : 0u) << i;
  ASSERT_TRUE(db.Clear());
  EXPECT_EQ(db.GetBucketCount(), 16384u);
}

TEST_F(ProcessDatabaseTest, NodesStayFoundAsTheHeapOutgrowsTheSlotsOffsetBits) {
  // A slot keeps the top bits of its node's hash beside the body's offset; a heap past 64 KiB, and
  // each doubling after it, takes one more bit for the offset. Nodes added before and after each such
  // growth, removed ones among them, are found (and the removed ones not) all along.
  std::vector<uint32> nodes;
  std::vector<bool> removed;
  uint32 lastCapacity = db.GetHeapCapacity();
  int growths = 0;
  for (uint32 i = 1; i <= 50000; ++i) {
    nodes.push_back(db.FindOrAddObjectNode(Item(i)));
    removed.push_back(false);
    ASSERT_NE(nodes.back(), 0u) << i;
    if (i % 5 == 0) {
      db.DeleteNode(nodes[i - 3], DB::Cascade::kNo);
      removed[i - 3] = true;
    }
    if (db.GetHeapCapacity() == lastCapacity) continue;
    lastCapacity = db.GetHeapCapacity();
    ++growths;
    for (uint32 j = 1; j <= i; ++j)
      ASSERT_EQ(db.FindObjectNode(Item(j)), removed[j - 1] ? 0u : nodes[j - 1]) << j << " of " << i;
  }
  EXPECT_GE(db.GetHeapCapacity(), 1024u * 1024u);
  EXPECT_GE(growths, 5);
  for (uint32 j = 50001; j <= 50100; ++j) EXPECT_EQ(db.FindObjectNode(Item(j)), 0u);
}

TEST_F(ProcessDatabaseTest, TheRemovalCountMovesWhenANodeGoesAndOnlyThen) {
  // Callers that saw a node hold an object trust it while the count stays: every way a node can go
  // moves it, and nothing else does.
  const uint32 a = db.FindOrAddObjectNode(Item(1));
  const uint32 b = db.FindOrAddObjectNode(Item(2));
  const uint32 c = db.FindOrAddObjectNode(Item(3));
  const uint32 list = db.AddListHead(DB::kVisitList);
  ASSERT_TRUE(a && b && c && list);
  uint64 last = db.GetRemovalCount();
  auto moved = [&]() {
    const uint64 now = db.GetRemovalCount();
    const bool changed = now != last;
    last = now;
    return changed;
  };
  const uint32 keep = db.AddLink(a, b, DB::kParentLink);
  const uint32 listed = db.AddLink(list, c, DB::kListLink);
  db.FindOrAddObjectNode(Item(1));
  db.FindObjectNode(Item(9));
  EXPECT_FALSE(moved()) << "adding and finding";
  db.RemoveLink(listed, DB::Cascade::kNo);
  EXPECT_FALSE(moved()) << "a link removed, its target kept";
  db.CompactIfWasteful();
  db.CompactAtRest();
  EXPECT_FALSE(moved()) << "compaction";
  EXPECT_TRUE(db.HoldsObject(a, Item(1)));
  db.RemoveLink(keep, DB::Cascade::kYes);
  EXPECT_TRUE(moved()) << "the last parent link removed with its target";
  EXPECT_FALSE(db.IsLiveNode(b));
  db.DeleteNode(c, DB::Cascade::kNo);
  EXPECT_TRUE(moved()) << "a node deleted";
  const uint32 d = db.FindOrAddObjectNode(Item(4));
  EXPECT_FALSE(moved()) << "a node made, perhaps under a freed id";
  EXPECT_NE(d, 0u);
  ASSERT_TRUE(db.Clear());
  EXPECT_TRUE(moved()) << "the store cleared";
  EXPECT_FALSE(db.HoldsObject(a, Item(1)));
}

TEST_F(ProcessDatabaseTest, ClearStartsAgainFromOne) {
  // Clear drops every node and link; ids start again after the new root.
  db.AddListHead(DB::kVisitList);
  db.FindOrAddObjectNode(Item(1));
  ASSERT_TRUE(db.Clear());
  EXPECT_EQ(db.GetNodeCount(), 1u);
  EXPECT_EQ(db.GetLinkCount(), 0u);
  EXPECT_EQ(db.GetRootNodeID(), 1u);
  EXPECT_EQ(db.FindObjectNode(Item(1)), 0u);
  EXPECT_EQ(db.AddListHead(DB::kVisitList), 2u);
}

TEST(ProcessDatabaseAllocationTest, FailedNodeLeavesChainsIntact) {
  // A node whose body cannot be allocated does not enter the index: an identifier of the same home
  // slot added before is still found, the count is unchanged, and the same add works later.
  FailingAllocator alloc;
  DB db(&alloc);
  ASSERT_TRUE(db.Create());
  // Two identifiers of the same home slot.
  const uint32 bucketOfFirst = Item(1).GetHashWord() & (DB::kBucketCount - 1);
  uint32 twin = 2;
  while ((Item(twin).GetHashWord() & (DB::kBucketCount - 1)) != bucketOfFirst) ++twin;
  const uint32 first = db.FindOrAddObjectNode(Item(1));
  ASSERT_NE(first, 0u);
  // Fill the heap up to the point where the twin's body needs a new heap.
  const uint32 body = DB::kNodeHeaderSize + 4;  // the header and the 4-byte block
  for (uint32 uid = 100000000; db.GetHeapUsed() + body <= db.GetHeapCapacity(); ++uid)
    ASSERT_NE(db.FindOrAddObjectNode(Item(uid)), 0u);
  const uint32 count = db.GetNodeCount();

  alloc.fail = true;
  EXPECT_EQ(db.FindOrAddObjectNode(Item(twin)), 0u);
  EXPECT_GT(alloc.refused, 0);
  EXPECT_EQ(db.GetNodeCount(), count);
  EXPECT_EQ(db.FindObjectNode(Item(1)), first);
  EXPECT_EQ(db.FindObjectNode(Item(twin)), 0u);

  // Removing the slot's old node must not meet a slot of the node that was never made.
  db.DeleteNode(first, DB::Cascade::kNo);
  EXPECT_EQ(db.FindObjectNode(Item(1)), 0u);
  EXPECT_EQ(db.GetNodeCount(), count - 1);

  alloc.fail = false;
  const uint32 added = db.FindOrAddObjectNode(Item(twin));
  ASSERT_NE(added, 0u);
  const uint32 again = db.FindOrAddObjectNode(Item(1));
  ASSERT_NE(again, 0u);
  EXPECT_EQ(db.FindObjectNode(Item(twin)), added);
  EXPECT_EQ(db.FindObjectNode(Item(1)), again);
}

TEST(ProcessDatabaseAllocationTest, FailedHandleGrowthLeavesHeapConsistent) {
  // When the handle table cannot grow, no node is made and the heap's used bytes stay as they were.
  FailingAllocator alloc;
  DB db(&alloc);
  ASSERT_TRUE(db.Create());
  // 4095 handles fit in the first table; the root took one.
  for (uint32 uid = 1; uid < DB::kHandleGrowth - 1; ++uid) ASSERT_NE(db.FindOrAddObjectNode(Item(uid)), 0u);
  ASSERT_EQ(db.GetNodeCount(), DB::kHandleGrowth - 1);
  // Make sure the heap has room, so only the handle table needs memory.
  ASSERT_LE(db.GetHeapUsed() + 52, db.GetHeapCapacity());
  const uint32 used = db.GetHeapUsed();
  alloc.fail = true;
  EXPECT_EQ(db.FindOrAddObjectNode(Item(50000)), 0u);
  EXPECT_EQ(db.GetHeapUsed(), used);
  EXPECT_EQ(db.GetNodeCount(), DB::kHandleGrowth - 1);
  alloc.fail = false;
  EXPECT_EQ(db.FindOrAddObjectNode(Item(50000)), DB::kHandleGrowth);
}

TEST(ProcessDatabaseAllocationTest, FailedIndexGrowthKeepsTheTableAndTheNode) {
  // When the doubled index cannot be had, the node is still added and every node is found through
  // the old index; the next node tries again.
  FailingAllocator alloc;
  DB db(&alloc);
  ASSERT_TRUE(db.Create());
  for (uint32 uid = 1; uid <= 8192; ++uid) ASSERT_NE(db.FindOrAddObjectNode(Item(uid)), 0u);
  // The node that doubles the index must find room in the heap and the handle table.
  ASSERT_LE(db.GetHeapUsed() + 52, db.GetHeapCapacity());
  alloc.fail = true;
  const uint32 added = db.FindOrAddObjectNode(Item(8193));
  EXPECT_NE(added, 0u);
  EXPECT_GT(alloc.refused, 0);
  EXPECT_EQ(db.GetBucketCount(), 16384u);
  EXPECT_EQ(db.FindObjectNode(Item(8193)), added);
  for (uint32 uid = 1; uid <= 8192; ++uid) ASSERT_NE(db.FindObjectNode(Item(uid)), 0u) << uid;
  alloc.fail = false;
  ASSERT_NE(db.FindOrAddObjectNode(Item(8194)), 0u);
  EXPECT_EQ(db.GetBucketCount(), 32768u);
  EXPECT_EQ(db.FindObjectNode(Item(8193)), added);
}

TEST(ProcessDatabaseAllocationTest, AnIndexThatCannotGrowRefusesObjectNodesWhenNearlyFull) {
  // Without a larger index, object nodes are taken until fifteen sixteenths of the slots are used;
  // then they are refused as out of memory, while other nodes still come. Searches, for nodes there
  // and not there, still end.
  FailingAllocator alloc;
  DB db(&alloc);
  ASSERT_TRUE(db.Create());
  alloc.failNewBlocks = true;
  constexpr uint32 kTaken = DB::kBucketCount - DB::kBucketCount / 16;
  for (uint32 uid = 1; uid <= kTaken; ++uid) ASSERT_NE(db.FindOrAddObjectNode(Item(uid)), 0u) << uid;
  EXPECT_EQ(db.GetBucketCount(), DB::kBucketCount);
  const uint32 count = db.GetNodeCount();
  EXPECT_EQ(db.FindOrAddObjectNode(Item(kTaken + 1)), 0u);
  EXPECT_EQ(db.GetNodeCount(), count);
  EXPECT_NE(db.AddTimedNode(ClassID(80420), 2.0), 0u);
  for (uint32 uid = 1; uid <= kTaken; ++uid) ASSERT_NE(db.FindObjectNode(Item(uid)), 0u) << uid;
  for (uint32 uid = kTaken + 1; uid <= kTaken + 100; ++uid)
    ASSERT_EQ(db.FindObjectNode(Item(uid)), 0u) << uid;
  alloc.failNewBlocks = false;
  EXPECT_NE(db.FindOrAddObjectNode(Item(kTaken + 1)), 0u);
  EXPECT_EQ(db.GetBucketCount(), 2 * DB::kBucketCount);
}

TEST(ProcessDatabaseAllocationTest, FailedLinkGrowthAndCreate) {
  // A link store that cannot grow answers 0 and counts nothing; a Create without memory leaves an
  // empty store without a root.
  FailingAllocator alloc;
  DB db(&alloc);
  ASSERT_TRUE(db.Create());
  alloc.fail = true;
  EXPECT_EQ(db.AddListHead(DB::kVisitList), 0u);
  EXPECT_EQ(db.GetLinkCount(), 0u);
  EXPECT_EQ(db.GetNodeCount(), 1u);
  EXPECT_FALSE(db.Create());
  EXPECT_EQ(db.GetRootNodeID(), 0u);
  EXPECT_EQ(db.GetNodeCount(), 0u);
  EXPECT_EQ(db.FindOrAddObjectNode(Item(1)), 0u);
}

class ProcessDatabaseResultTest : public ::testing::Test {
 protected:
  enginetest::EngineTestSession session{enginetest::ResultRecordClasses()};
};

TEST_F(ProcessDatabaseResultTest, RuleResultNodesReadBack) {
  // A rule-result node keeps the rule ID and the record table; one without a table reads back nil.
  ASSERT_EQ(session.problem(), "");
  DB db;
  ASSERT_TRUE(db.Create());
  InterfacePtr<IPreflightResultRecordTable> table(static_cast<IPreflightResultRecordTable*>(
      CreateObject(kPreflightResultRecordTableBoss, kPreflightResultRecordTableIID)));
  InterfacePtr<IPreflightResultRecord> record(static_cast<IPreflightResultRecord*>(
      CreateObject(kPreflightResultRecordBoss, kPreflightResultRecordIID)));
  ASSERT_TRUE(table && record);
  record->SetObjectID(Item(42));
  record->AddIntValue(300);
  record->SetObjectNode(7);
  table->AddRecord(record);

  const uint32 with = db.AddRuleResultNode(WideString("TRVO_ImageResolution"), table);
  const uint32 without = db.AddRuleResultNode(WideString("TRVO_Overset"), nullptr);
  ASSERT_NE(with, 0u);
  EXPECT_EQ(db.GetStoredKind(with), uint32(DB::kRuleResultNode));

  WideString rule;
  IPreflightResultRecordTable* raw = nullptr;
  ASSERT_TRUE(db.ReadRuleResultNode(with, rule, &raw));
  InterfacePtr<IPreflightResultRecordTable> back(raw);
  EXPECT_EQ(rule, WideString("TRVO_ImageResolution"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetCount(), 1);
  InterfacePtr<IPreflightResultRecord> r(back->QueryRecord(0));
  EXPECT_EQ(r->GetObjectID(), Item(42));
  EXPECT_TRUE(r->HasIntValue(300));
  EXPECT_EQ(r->GetObjectNode(), 7u);

  ASSERT_TRUE(db.ReadRuleResultNode(without, rule, &raw));
  EXPECT_EQ(rule, WideString("TRVO_Overset"));
  EXPECT_EQ(raw, nullptr);
  EXPECT_FALSE(db.ReadRuleResultNode(db.GetRootNodeID(), rule, &raw));
  EXPECT_EQ(raw, nullptr);
}

}  // namespace

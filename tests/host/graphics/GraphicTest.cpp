// Graphics and their walk: the iteration protocol (the group first, then its graphics in order;
// descend, skip and stop), nesting 100,000 deep walked and released without recursion, and markers.
#include "graphics/Graphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsTestSupport.h"

namespace {

using namespace qgm;

// Builds small trees of groups, leaves and markers, walks them with IterateGraphics and compares
// the calls the walk made. Record is the callback and Walk its client data: Record logs each call
// there and takes its answer from there, so a test steers the walk by filling in a Walk
// beforehand. The raw pointers handed to the walk stay valid because the test's root Ref owns the
// whole tree.
class GraphicTest : public gfxtest::GraphicsTest {};

Ref<Graphic> Leaf() {
  Graphic::LeafParts p;
  p.path = Path::MakeRect(QRRect(0, 0, 10, 10), 0, {});
  return Graphic::MakeLeaf(std::move(p));
}

struct Walk {
  std::vector<std::string> calls;
  // The answer for each call after the first (the first is answered kQGMIterDescend).
  int32 answer = kQGMIterDescend;
  // The number of the call answered with stop; SIZE_MAX is never reached. The first call is
  // answered before this is looked at, so 1 would stop the walk at the second call.
  size_t stopAfter = SIZE_MAX;
};

// Logs "kind@depth", for example "0@2" for a leaf inside the inner group. The tests pass a null
// iterator to IterateGraphics, yet the one received here can be asked for its depth.
int32 Record(int32 kind, ZIBRef graphic, ZIBRef iterator, void* client) {
  auto* w = static_cast<Walk*>(client);
  const auto* it = As<Iterator>(iterator);
  w->calls.push_back(std::to_string(kind) + "@" + std::to_string(it->Depth()));
  (void)graphic;
  if (w->calls.size() == 1) return kQGMIterDescend;
  if (w->calls.size() >= w->stopAfter) return kQGMIterStop;
  return w->answer;
}

Ref<Graphic> Sample() {
  // group { leaf, group { leaf, marker }, leaf }
  Ref<Graphic> root = Graphic::MakeGroup();
  root->Append(Leaf());
  Ref<Graphic> inner = Graphic::MakeGroup();
  inner->Append(Leaf());
  inner->Append(Graphic::MakeMetadata(kQGMMetadataMarker, "PreflightShape", Dictionary::Make()));
  root->Append(inner);
  root->Append(Leaf());
  return root;
}

TEST_F(GraphicTest, TheWalkNamesTheGroupFirstThenItsGraphicsAndEntersGroupsAnsweredDescend) {
  Ref<Graphic> root = Sample();
  Walk w;
  ASSERT_EQ(IterateGraphics(root.get(), nullptr, &Record, &w), kZIBNoError);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"1@0", "0@1", "1@1", "0@2", "2@2", "0@1"}));
}

TEST_F(GraphicTest, AnswerSkipLeavesGroupsClosedAndStopEndsTheWalk) {
  Ref<Graphic> root = Sample();
  Walk skip;
  skip.answer = kQGMIterSkip;
  IterateGraphics(root.get(), nullptr, &Record, &skip);
  // The inner group is still named as 1@1, but its two graphics at depth 2 are missing, and the
  // walk goes on to the leaf after it.
  EXPECT_EQ(skip.calls, (std::vector<std::string>{"1@0", "0@1", "1@1", "0@1"}));
  Walk stop;
  stop.stopAfter = 3;
  IterateGraphics(root.get(), nullptr, &Record, &stop);
  EXPECT_EQ(stop.calls.size(), 3u);
  EXPECT_EQ(IterateGraphics(Leaf().get(), nullptr, &Record, &stop), kZIBErrWrongType);
  EXPECT_EQ(IterateGraphics(nullptr, nullptr, &Record, &stop), kZIBErrNilArgument);
}

TEST_F(GraphicTest, GroupsNested100000DeepAreWalkedAndReleasedWithoutRecursion) {
  constexpr int kDepth = 100000;
  Ref<Graphic> root = Graphic::MakeGroup();
  Graphic* at = root.get();
  for (int i = 0; i < kDepth; ++i) {
    Ref<Graphic> g = Graphic::MakeGroup();
    // Taken before g is moved into Append, after which g cannot be relied on to hold the group;
    // the parent then keeps it alive.
    Graphic* next = g.get();
    at->Append(std::move(g));
    at = next;
  }
  at->Append(Leaf());
  Walk w;
  ASSERT_EQ(IterateGraphics(root.get(), nullptr, &Record, &w), kZIBNoError);
  // The root, 100,000 nested groups and the leaf make 100,002 calls, and the leaf lies at depth
  // 100,001.
  ASSERT_EQ(w.calls.size(), size_t(kDepth) + 2);
  EXPECT_EQ(w.calls.back(), "0@" + std::to_string(kDepth + 1));
  root = nullptr;  // the fixture checks that all 100,002 graphics and the leaf's path are gone
}

TEST_F(GraphicTest, MarkersNeedANameAndKeepTheirDictionary) {
  EXPECT_FALSE(Graphic::MakeMetadata(kQGMMetadataMarker, "", nullptr));
  Ref<Dictionary> d = Dictionary::Make();
  Ref<Graphic> begin = Graphic::MakeMetadata(kQGMMetadataMarker, "OPI_13", d);
  EXPECT_EQ(begin->MetadataDict(), d.get());
  EXPECT_EQ(begin->MetadataName(), "OPI_13");
  // A null dictionary is accepted and stays null.
  EXPECT_EQ(Graphic::MakeMetadata(kQGMMetadataMarker, "OPI_13", nullptr)->MetadataDict(), nullptr);
}

}  // namespace

// The artwork tree: recordings written as compact marker strings give the expected tree shape
// (nesting, siblings after end markers, patterns, OPI, surplus end markers, contexts left open in a
// group, unknown markers); the record layout; buffer growth at the 16,384-byte boundary and
// geometric after it; references read at 4-byte-aligned offsets; readers that check the whole
// record; depth caps of nested groups and patterns; every graphics reference released with the tree.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/CapturePort.h"
#include "graphics/ColorSpace.h"
#include "graphics/Dictionary.h"
#include "graphics/Paint.h"
#include "graphics/Path.h"
#include "host/Binder.h"
#include "objectmodel/artwork/ArtworkGroupInfos.h"
#include "objectmodel/artwork/ArtworkTree.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using artwork::ArtworkTree;
using artwork::ArtworkTreeRef;
using artwork::RecordKind;
namespace header = artwork::header;
namespace mark = artwork::mark;

// The record layout is the contract between the writer and every reader.
static_assert(artwork::header::kSize == 20);
static_assert(artwork::group::kPath == 24 && artwork::group::kPathMatrix == 32 &&
              artwork::group::kColorSpace == 56 && artwork::group::kMatrix == 64 &&
              artwork::group::kSize == 88);
static_assert(mark::kPath == 24 && mark::kPathMatrix == 32 && mark::kColorPaint == 56 &&
              mark::kColorMatrix == 64 && mark::kAlphaPaint == 88 && mark::kAlphaMatrix == 96 &&
              mark::kAlpha == 120 && mark::kOverprint == 124 && mark::kOverprintMode == 125 &&
              mark::kBlendingMode == 128 && mark::kRenderIntent == 132 && mark::kSize == 136);
static_assert(artwork::shape::kItem == 20 && artwork::shape::kSubpart == 24 && artwork::shape::kSize == 28);
static_assert(artwork::textrun::kWords == 20 && artwork::textrun::kIndex == 56 &&
              artwork::textrun::kClass == 60 && artwork::textrun::kSize == 64);
static_assert(artwork::table::kWords == 20 && artwork::table::kSize == 44);
static_assert(artwork::kRootSize == 20 && artwork::kOPISize == 20);
static_assert(sizeof(QGMMatrix) == 24 && sizeof(ZIBRef) == 8);

class ArtworkTreeTest : public ::testing::Test {
 protected:
  ArtworkTreeTest() : fLive(qgm::LiveObjectCount()) {
    ZIBTesting::Reset();
    ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup());
  }
  ~ArtworkTreeTest() override {
    ZIBTesting::Reset();
    EXPECT_EQ(qgm::LiveObjectCount(), fLive) << "graphics objects left alive";
  }

  static qgm::Ref<qgm::Graphic> Leaf(qgm::Ref<qgm::Paint> paint = {}) {
    qgm::Graphic::LeafParts parts;
    parts.path = qgm::Path::MakeRect(QRRect(0, 0, 10, 10), 0, {});
    parts.colorPaint =
        paint ? paint : qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false), {0.5f});
    return qgm::Graphic::MakeLeaf(std::move(parts));
  }

  // A begin marker's dictionary with the info the plug-in's own markers carry.
  static qgm::Ref<qgm::Dictionary> InfoDict(const char* key, GraphicsRefCountedObject* info) {
    qgmclient::GraphicsRef dict = artwork::MakeInfoDictionary(key, info);
    GraphicsRefCountedObjectRelease(&info);
    return qgm::Ref<qgm::Dictionary>::Share(qgm::As<qgm::Dictionary>(dict.get()));
  }

  // Records a compact string: M a mark, P a mark painted with a pattern of two marks, G( and ) a
  // group, <S <T <B <O <X begin a shape, text-run, table, OPI or unknown marker, >S >T >B >O >X end
  // one.
  qgm::Ref<qgm::Graphic> Record(const std::string& text) {
    qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
    qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
      if (token == "M") {
        port->AppendLeaf(Leaf());
      } else if (token == "P") {
        qgm::Ref<qgm::Graphic> pattern = qgm::Graphic::MakeGroup();
        qgm::Ref<qgm::CapturePort> inner = qgm::CapturePort::Make(pattern);
        inner->AppendLeaf(Leaf());
        inner->AppendLeaf(Leaf());
        port->AppendLeaf(Leaf(qgm::Paint::MakePattern(pattern, QGMMatrix{})));
      } else if (token == "G(") {
        port->BeginGroup({});
      } else if (token == ")") {
        port->EndGroup();
      } else if (token[0] == '<') {
        port->AddMetadata(kQGMMetadataMarker, MarkerName(token[1]), BeginDict(token[1]));
      } else if (token[0] == '>') {
        port->AddMetadata(kQGMMetadataMarker, MarkerName(token[1]), nullptr);
      }
    }
    return root;
  }

  static std::string MarkerName(char c) {
    switch (c) {
      case 'S':
        return artwork::kShapeMarker;
      case 'T':
        return artwork::kTextRunMarker;
      case 'B':
        return artwork::kTableMarker;
      case 'O':
        return artwork::kOPI13Marker;
      default:
        return "SomebodyElsesMarker";
    }
  }

  qgm::Ref<qgm::Dictionary> BeginDict(char c) {
    if (c == 'S') {
      auto* info = new artwork::PreflightShapeGroupInfo;
      info->item = UID(++fItem);
      info->subpart = kSubpartNone.Get();
      return InfoDict(artwork::kShapeInfoKey, info);
    }
    if (c == 'T') {
      auto* info = new artwork::PreflightTextRunGroupInfo;
      for (uint32 w = 0; w < 11; ++w) info->payload[w] = 100 + w;
      return InfoDict(artwork::kTextRunInfoKey, info);
    }
    if (c == 'B') {
      auto* info = new artwork::PreflightTableGroupInfo;
      for (uint32 w = 0; w < 6; ++w) info->payload[w] = 200 + w;
      return InfoDict(artwork::kTableInfoKey, info);
    }
    return qgm::Dictionary::Make();
  }

  // The tree written back as R[...] with G group, M mark, S shape, T text run, O OPI, B table.
  static std::string Shape(const ArtworkTree& tree, uint32 index) {
    static const char kLetters[] = "?RGMSTOB";
    std::string s(1, kLetters[uint32(tree.GetKind(index))]);
    const uint32 first = tree.GetFirstChild(index);
    if (first == 0 && tree.GetKind(index) != RecordKind::kRoot) return s;
    s += "[";
    for (uint32 c = first; c != 0; c = tree.GetNextSibling(c)) {
      if (c != first) s += " ";
      EXPECT_EQ(tree.GetParent(c), index);
      s += Shape(tree, c);
    }
    return s + "]";
  }

  std::string Build(const std::string& recording) {
    qgm::Ref<qgm::Graphic> group = Record(recording);
    ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
    artwork::BuildArtworkTree(*tree, qgm::ToHandle(group.get()));
    return Shape(*tree, tree->GetRootIndex());
  }

  int64 fLive;
  uint32 fItem = 0;
};

TEST_F(ArtworkTreeTest, RecordingsGiveTheirTreeShapes) {
  const struct {
    const char* recording;
    const char* shape;
  } cases[] = {
      {"", "R[]"},
      {"<S M M >S <S M >S", "R[S[M M] S[M]]"},
      // A fill and a stroke inside the item's own context.
      {"<S <S M >S <S M >S >S", "R[S[S[M] S[M]]]"},
      // An end marker closes exactly one context: the next mark is its sibling.
      {"<S M >S M", "R[S[M] M]"},
      {"P", "R[M G[M M]]"},
      {"<S P >S", "R[S[M G[M M]]]"},
      {"<O M >O", "R[O[M]]"},
      {"G( M G( M ) ) M", "R[G[M G[M]] M]"},
      // A table of two cells: the table's context with one per cell inside it.
      {"<B <B M >B <B M >B >B", "R[B[B[M] B[M]]]"},
      {"<S <T M <T M >T >T >S", "R[S[T[M T[M]]]]"},
      // A surplus end marker never closes the root, nor the group it lies in.
      {">S M", "R[M]"},
      {">S >O >T M <S M >S >S M", "R[M S[M] M]"},
      {"G( >S M ) M", "R[G[M] M]"},
      // A context left open in a group closes with the group.
      {"G( <S M ) M", "R[G[S[M]] M]"},
      // Markers of other names are ignored.
      {"<X M >X M", "R[M M]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Build(c.recording), c.shape) << c.recording;
}

TEST_F(ArtworkTreeTest, ContextRecordsCarryTheirInfos) {
  qgm::Ref<qgm::Graphic> group = Record("<S <T <B M >B >T >S");
  ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
  artwork::BuildArtworkTree(*tree, qgm::ToHandle(group.get()));
  const uint32 shape = tree->GetFirstChild(tree->GetRootIndex());
  const uint32 run = tree->GetFirstChild(shape);
  const uint32 table = tree->GetFirstChild(run);
  EXPECT_EQ(tree->GetShapeItem(shape).GetUID(), UID(1));
  EXPECT_EQ(tree->GetShapeSubpart(shape), kSubpartNone);
  uint32 words[9], index = 0;
  ClassID cls;
  ASSERT_TRUE(tree->GetTextRun(run, words, &index, &cls));
  EXPECT_EQ(words[0], 100u);
  EXPECT_EQ(words[8], 108u);
  EXPECT_EQ(index, 109u);
  EXPECT_EQ(cls, ClassID(110));
  uint32 cells[6];
  ASSERT_TRUE(tree->GetTable(table, cells));
  EXPECT_EQ(cells[0], 200u);
  EXPECT_EQ(cells[5], 205u);
  // Readers of another kind answer neutral values.
  EXPECT_FALSE(tree->GetTextRun(shape, words, &index, &cls));
  EXPECT_EQ(tree->GetShapeItem(run), UIDRef(nullptr, kInvalidUID));
  EXPECT_EQ(tree->GetAlpha(shape), 1.0);
  EXPECT_EQ(tree->GetMatrix(shape), QRMatrix());
}

TEST_F(ArtworkTreeTest, MarkFieldsAreReadWhereRecordsLieOnlyFourByteAligned) {
  // A mark after a shape context (28 bytes) starts 4 bytes past an 8-byte boundary, so its counted
  // references do too; they are read and written with memcpy (the sanitizer build checks alignment).
  qgm::Graphic::LeafParts parts;
  parts.path = qgm::Path::MakeRect(QRRect(0, 0, 10, 10), 0, {});
  parts.pathMatrix = QGMMatrix{2, 0, 0, 2, 5, 6};
  parts.colorPaint =
      qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyCMYK, false), {0, 0, 0, 1});
  parts.alphaPaint = qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false), {0.25f});
  parts.hasAlpha = true;
  parts.alpha = 0.5f;
  parts.overprint = true;
  parts.hasBlendMode = true;
  parts.blendMode = kQGMBlendMultiply;
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
  port->AddMetadata(kQGMMetadataMarker, artwork::kShapeMarker, BeginDict('S'));
  port->AppendLeaf(qgm::Graphic::MakeLeaf(parts));
  port->AddMetadata(kQGMMetadataMarker, artwork::kShapeMarker, nullptr);
  port->AppendLeaf(Leaf());
  ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
  artwork::BuildArtworkTree(*tree, qgm::ToHandle(root.get()));
  const uint32 shape = tree->GetFirstChild(tree->GetRootIndex());
  const uint32 m = tree->GetFirstChild(shape);
  ASSERT_EQ(tree->GetKind(m), RecordKind::kMark);
  EXPECT_EQ(m % 8, 4u);
  QRMatrix colorMatrix;
  qgmclient::GraphicsRef color = tree->GetColorPaint(m, &colorMatrix);
  qgmclient::GraphicsRef alpha = tree->GetAlphaPaint(m, nullptr);
  EXPECT_EQ(color.get(), qgm::ToHandle(parts.colorPaint.get()));
  EXPECT_EQ(alpha.get(), qgm::ToHandle(parts.alphaPaint.get()));
  EXPECT_EQ(tree->GetMatrix(m), QRMatrix(2, 0, 0, 2, 5, 6));
  EXPECT_DOUBLE_EQ(tree->GetAlpha(m), 0.5);
  EXPECT_TRUE(tree->IsOverprint(m));
  EXPECT_EQ(tree->GetBlendingMode(m), kQGMBlendMultiply);
  // Left unset: the defaults of the record.
  EXPECT_EQ(tree->GetRenderIntent(m), kQGMIntentLeft);
  const uint32 plain = tree->GetNextSibling(shape);
  EXPECT_EQ(tree->GetBlendingMode(plain), kQGMBlendLeft);
  EXPECT_FALSE(tree->IsOverprint(plain));
}

TEST_F(ArtworkTreeTest, ReadersCheckTheWholeRecordNotOnlyItsStart) {
  ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
  // A 20-byte reservation at the end whose kind claims a 136-byte mark.
  const uint32 index = tree->AllocTreeRecord(header::kSize);
  tree->WriteWord(index, header::kKind, uint32(RecordKind::kMark));
  EXPECT_EQ(tree->GetKind(index), RecordKind::kNone);
  EXPECT_EQ(tree->GetAlpha(index), 1.0);
  EXPECT_FALSE(tree->GetColorPaint(index, nullptr));
  EXPECT_FALSE(tree->GetPath(index, nullptr));
  EXPECT_EQ(tree->GetBlendingMode(index), kQGMBlendLeft);
  // Index 0, unaligned and past-the-end indexes name nothing.
  for (uint32 bad : {0u, 2u, 6u, tree->GetUsed(), tree->GetUsed() + 400})
    EXPECT_EQ(tree->GetKind(bad), RecordKind::kNone) << bad;
  EXPECT_EQ(tree->GetKind(tree->GetRootIndex()), RecordKind::kRoot);
}

TEST_F(ArtworkTreeTest, TheBufferGrowsBy16384OnceAtTheFirstBoundaryThenDoubles) {
  ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
  EXPECT_EQ(tree->GetCapacity(), 16384u);
  std::vector<uint8> bytes(mark::kSize, 0);
  const uint32 kind = uint32(RecordKind::kMark);
  std::memcpy(bytes.data(), &kind, 4);
  std::vector<uint32> capacities{tree->GetCapacity()};
  uint32 crossing = 0;
  while (tree->GetCapacity() < 65536 * 2) {
    const uint32 before = tree->GetCapacity();
    const bool crosses = tree->GetUsed() + mark::kSize > before;
    const uint32 index = tree->AppendTreeRecord(tree->GetRootIndex(), mark::kSize, bytes.data());
    ASSERT_NE(index, 0u);
    if (tree->GetCapacity() != before) {
      capacities.push_back(tree->GetCapacity());
      EXPECT_TRUE(crosses);
      if (crossing == 0) crossing = index;
    }
  }
  // 16,384 then 32,768 (the first step), then each step doubles.
  EXPECT_EQ(capacities, (std::vector<uint32>{16384, 32768, 65536, 131072}));
  // The record that crossed the first boundary lies whole after it grew, and links as the last child.
  EXPECT_EQ(tree->GetKind(crossing), RecordKind::kMark);
  uint32 children = 0;
  for (uint32 c = tree->GetFirstChild(tree->GetRootIndex()); c; c = tree->GetNextSibling(c)) ++children;
  EXPECT_EQ(children * mark::kSize + 24, tree->GetUsed());
}

TEST_F(ArtworkTreeTest, DeepNestingIsWalkedWithoutRecursionAndCappedAtTheMaximumDepth) {
  // 10,000 nested groups with a mark at the bottom: the walk does not recurse per group; groups past
  // the cap are left out with what they hold.
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  {
    qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
    for (int i = 0; i < 10000; ++i) port->BeginGroup({});
    port->AppendLeaf(Leaf());
  }
  ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
  artwork::BuildArtworkTree(*tree, qgm::ToHandle(root.get()));
  int32 depth = 0;
  uint32 at = tree->GetRootIndex();
  while (uint32 child = tree->GetFirstChild(at)) {
    EXPECT_EQ(tree->GetKind(child), RecordKind::kGroup);
    at = child;
    ++depth;
  }
  EXPECT_EQ(depth, artwork::kMaxDepth);
}

TEST_F(ArtworkTreeTest, PatternsInsidePatternsStopAtTheMaximumDepth) {
  // A chain of 300 patterns, each one's artwork a mark painted with the next.
  qgm::Ref<qgm::Paint> paint;
  for (int i = 0; i < 300; ++i) {
    qgm::Ref<qgm::Graphic> pattern = qgm::Graphic::MakeGroup();
    qgm::Ref<qgm::CapturePort> inner = qgm::CapturePort::Make(pattern);
    inner->AppendLeaf(Leaf(paint));
    paint = qgm::Paint::MakePattern(pattern, QGMMatrix{});
  }
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::CapturePort::Make(root)->AppendLeaf(Leaf(paint));
  ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
  artwork::BuildArtworkTree(*tree, qgm::ToHandle(root.get()));
  int32 groups = 0;
  uint32 at = tree->GetRootIndex();
  // Each level: the mark, then the pattern's group after it holding the next mark.
  while (uint32 m = tree->GetFirstChild(at)) {
    const uint32 g = tree->GetNextSibling(m);
    if (g == 0) break;
    EXPECT_EQ(tree->GetKind(g), RecordKind::kGroup);
    ++groups;
    at = g;
  }
  EXPECT_EQ(groups, artwork::kMaxDepth);
}

TEST_F(ArtworkTreeTest, TheLastReleaseDropsEveryGraphicsReference) {
  const int64 before = qgm::LiveObjectCount();
  {
    ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
    {
      qgm::Ref<qgm::Graphic> group = Record("<S M P >S G( M ) <O M >O");
      artwork::BuildArtworkTree(*tree, qgm::ToHandle(group.get()));
    }
    // The tree keeps the paths and paints it read.
    EXPECT_GT(qgm::LiveObjectCount(), before);
    ArtworkTreeRef second = tree;
    EXPECT_EQ(tree->GetRefCount(), 2u);
  }
  EXPECT_EQ(qgm::LiveObjectCount(), before);
}

TEST_F(ArtworkTreeTest, AFailingGraphicsCallRaisesAndKeepsWhatWasAppended) {
  qgm::Ref<qgm::Graphic> group = Record("M M M");
  ArtworkTreeRef tree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
  ASSERT_TRUE(ZIBTesting::FailProcedure("QGMGraphic.GetColorServer", 2));
  EXPECT_THROW(artwork::BuildArtworkTree(*tree, qgm::ToHandle(group.get())), ZIBError);
  EXPECT_EQ(Shape(*tree, tree->GetRootIndex()), "R[M]");
}

}  // namespace

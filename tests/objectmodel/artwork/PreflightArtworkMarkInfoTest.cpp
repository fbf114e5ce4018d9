// Drawn marks: paint operation and line width, points into an out vector, matrices of enclosing
// groups, and renderings: pixel bounds rounded down from half a pixel out (negative coordinates
// too), clipped to the drawn area, refused beyond the pixel cap or when not finite; sample addresses
// inside the raster only.
#include <gtest/gtest.h>

#include <limits>

#include "ArtworkTestSession.h"
#include "graphics/CapturePort.h"
#include "graphics/ColorSpace.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "graphics/Path.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/artwork/IPreflightArtworkImage.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"

namespace artworktest {
namespace {

using artwork::ArtworkTreeRef;

// Makes a leaf with a rectangle path and a constant CMYK paint of full black. Flags of 0 give a
// fill and kQGMPathStroke a stroke, whose width comes from the path style. Because only the fourth
// component is set, tests can expect a single ink and look for it in component 3 of a rendering.
qgm::Ref<qgm::Graphic> Rect(const QRRect& r, uint32 flags = 0, float width = 0) {
  qgm::Graphic::LeafParts parts;
  qgm::Path::Style style;
  style.lineWidth = width;
  parts.path = qgm::Path::MakeRect(r, flags, style);
  parts.colorPaint =
      qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyCMYK, false), {0, 0, 0, 1});
  return qgm::Graphic::MakeLeaf(std::move(parts));
}

class PreflightArtworkMarkInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fSession.problem(), ""); }

  // A tree of the recording; answers the marks in buffer order.
  std::vector<uint32> Build(const qgm::Ref<qgm::Graphic>& root) {
    // Each call replaces fTree, so mark indexes and a drawn area from an earlier call do not carry
    // over.
    fTree = artwork::MakeArtworkTree(UIDRef(nullptr, UID(10)));
    artwork::BuildArtworkTree(*fTree, qgm::ToHandle(root.get()));
    std::vector<uint32> marks;
    // Walks the tree depth first with a stack of its own. Children are pushed in reverse, so the
    // first child is popped first: children 1, 2, 3 go on as 3, 2, 1. That keeps the marks in
    // drawing order, which the tests rely on when they use marks[0] and marks[1].
    std::vector<uint32> todo{fTree->GetRootIndex()};
    while (!todo.empty()) {
      const uint32 i = todo.back();
      todo.pop_back();
      if (fTree->GetKind(i) == artwork::RecordKind::kMark) marks.push_back(i);
      std::vector<uint32> kids;
      // Index 0 ends a list of siblings, so it can never stand for a child.
      for (uint32 c = fTree->GetFirstChild(i); c; c = fTree->GetNextSibling(c)) kids.push_back(c);
      todo.insert(todo.end(), kids.rbegin(), kids.rend());
    }
    return marks;
  }
  // Needs a tree from Build, and an index taken from that same tree.
  InterfacePtr<IPreflightArtworkMarkInfo> Mark(uint32 index) {
    InterfacePtr<IPreflightObject> object(artwork::CreateArtworkObject({fTree, index}));
    return InterfacePtr<IPreflightArtworkMarkInfo>(object.get(), kPreflightArtworkMarkInfoIID);
  }
  // Records one rectangle alone, renders it through the matrix and answers left, top, right,
  // bottom. A refused rendering gives an empty vector, which cannot be mistaken for any bounds
  // because those always have four numbers.
  std::vector<int32> RenderBounds(const QRRect& r, const QRMatrix& m = QRMatrix()) {
    qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
    qgm::CapturePort::Make(root)->AppendLeaf(Rect(r));
    const std::vector<uint32> marks = Build(root);
    InterfacePtr<IPreflightArtworkImage> image(Mark(marks.at(0))->RenderToImage(m, false));
    if (!image) return {};
    int32 b[4];
    image->GetBounds(b);
    return {b[0], b[1], b[2], b[3]};
  }

  ArtworkTestSession fSession;
  // Declared after the session, so it is destroyed first, while the session is still alive.
  ArtworkTreeRef fTree;
};

TEST_F(PreflightArtworkMarkInfoTest, StrokesAndFillsTheirWidthsAndPoints) {
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
  // The stroke is appended first and is therefore marks[0]; the fill is marks[1].
  port->AppendLeaf(Rect(QRRect(0, 0, 10, 20), kQGMPathStroke, 0.5f));
  port->AppendLeaf(Rect(QRRect(0, 0, 10, 20)));
  const std::vector<uint32> marks = Build(root);
  ASSERT_EQ(marks.size(), 2u);
  InterfacePtr<IPreflightArtworkMarkInfo> stroke = Mark(marks[0]), fill = Mark(marks[1]);
  ASSERT_TRUE(stroke && fill);
  EXPECT_EQ(stroke->GetMarkKind(), uint32(artwork::MarkKind::kPath));
  EXPECT_EQ(stroke->GetPaintOperation(), uint32(artwork::PaintOperation::kStroke));
  EXPECT_DOUBLE_EQ(stroke->GetLineWidth(), 0.5);
  EXPECT_EQ(fill->GetPaintOperation(), uint32(artwork::PaintOperation::kFill));
  EXPECT_EQ(fill->GetLineWidth(), 0.0);
  // The vector starts with a point of its own, which must be gone afterwards: the size has to
  // equal the returned count, and the first point has to be the corner (0, 0).
  std::vector<std::pair<double, double>> points{{99, 99}};
  const uint32 n = fill->GetPoints(&points);
  ASSERT_EQ(points.size(), n);
  // A lower bound, since a path may repeat its starting point when it closes.
  ASSERT_GE(n, 4u);
  EXPECT_EQ(points[0], (std::pair<double, double>{0, 0}));
  // With a null vector the call only counts, and the count must agree with the one above.
  EXPECT_EQ(fill->GetPoints(nullptr), n);
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkTextInfo>(fill->QueryTextDetail()));
  QRRect bounds;
  // The matrix applies to the bounds: (0, 0, 10, 20) moved by 5 and 5 becomes (5, 5, 15, 25).
  fill->GetBounds(&bounds, QRMatrix::MakeTranslate(5, 5));
  EXPECT_EQ(bounds, QRRect(5, 5, 15, 25));
  InterfacePtr<IPreflightArtworkPaintInfo> paint(fill->QueryColorPaint());
  ASSERT_TRUE(paint);
  EXPECT_TRUE(paint->IsSingleInk(0));
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkPaintInfo>(fill->QueryAlphaPaint()));
}

TEST_F(PreflightArtworkMarkInfoTest, TheEnclosingMatrixAppliesTheInnermostGroupFirst) {
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
  // This leaf lies directly in the root, outside both groups, so its enclosing matrix must be the
  // identity.
  port->AppendLeaf(Rect(QRRect(0, 0, 1, 1)));
  qgm::Graphic::GroupParts outer, inner;
  outer.matrix = QGMMatrix{2, 0, 0, 2, 0, 0};
  inner.matrix = QGMMatrix{1, 0, 0, 1, 10, 0};
  // The outer group is opened first, so the inner one becomes its child and the next leaf lies
  // inside both.
  port->BeginGroup(outer);
  port->BeginGroup(inner);
  port->AppendLeaf(Rect(QRRect(0, 0, 1, 1)));
  const std::vector<uint32> marks = Build(root);
  ASSERT_EQ(marks.size(), 2u);
  QRMatrix m;
  Mark(marks[0])->GetEnclosingMatrix(&m);
  EXPECT_EQ(m, QRMatrix());
  Mark(marks[1])->GetEnclosingMatrix(&m);
  // (0, 0) moves 10 across inside, then doubles: 20.
  EXPECT_EQ(m.Transform(QRPoint{0, 0}).x, 20);
  // The order shows in the offset: moving by 10 and then doubling gives 20, while doubling first
  // would leave 10.
  EXPECT_EQ(m, QRMatrix(2, 0, 0, 2, 20, 0));
}

// The left and top edges move out by half a pixel and round down, and the right and bottom edges
// do the same on their side. For the mark across the origin, -2.2 - 0.5 = -2.7 gives -3, and 2.2 +
// 0.5 = 2.7 gives 2. Left of the origin, -10.3 - 0.5 = -10.8 must give -11, where cutting off the
// fraction would give -10.
TEST_F(PreflightArtworkMarkInfoTest, RenderedPixelBounds) {
  // Far above the largest int32, about 2.1e9. Converting such a double to an int32 is undefined in
  // C++, so it has to be refused before the conversion. The 5000 by 5000 row has edges that fit
  // easily and is refused for its roughly 25 million pixels.
  const double huge = 1e12;
  const struct {
    const char* name;
    QRRect device;
    std::vector<int32> pixels;
  } cases[] = {
      // One pixel wide after the minimum-size rule.
      {"a thin mark", QRRect(10.2, 3.7, 10.3, 3.8), {9, 3, 10, 4}},
      // Left and top round down, not toward zero.
      {"left of the origin", QRRect(-10.3, -5.2, -10.2, -5.1), {-11, -6, -10, -5}},
      {"across the origin", QRRect(-2.2, -2.2, 2.2, 2.2), {-3, -3, 2, 2}},
      {"beyond the pixel range", QRRect(0, 0, huge, 10), {}},
      {"beyond the pixel cap", QRRect(0, 0, 5000, 5000), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderBounds(c.device), c.pixels) << c.name;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Every ordered comparison with NaN is false, so a check that only asks whether a value is too
  // large would let it pass. Here it comes in through the matrix while the rectangle itself is
  // finite.
  EXPECT_EQ(RenderBounds(QRRect(0, 0, 10, 10), QRMatrix(nan, 0, 0, 1, 0, 0)), std::vector<int32>{});
}

TEST_F(PreflightArtworkMarkInfoTest, ARenderingIsClippedToTheDrawnAreaAndInked) {
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::CapturePort::Make(root)->AppendLeaf(Rect(QRRect(50, 50, 200, 200)));
  const std::vector<uint32> marks = Build(root);
  // Must follow Build, which makes a new tree and would drop an area set earlier.
  fTree->SetDrawnArea(QRRect(0, 0, 100, 100));
  InterfacePtr<IPreflightArtworkImage> image(Mark(marks[0])->RenderToImage(QRMatrix(), false));
  ASSERT_TRUE(image);
  int32 b[4];
  image->GetBounds(b);
  // Left and top are 50 - 0.5 = 49.5, rounded down to 49. Right and bottom would lie near 200 and
  // are cut to the drawn area's 100.
  EXPECT_EQ(std::vector<int32>(b, b + 4), (std::vector<int32>{49, 49, 100, 100}));
  EXPECT_EQ(image->GetBytesPerPixel(), 4u);
  EXPECT_EQ(image->GetComponentCount(), 4u);
  // Black inside, no ink in the half-pixel border outside the mark.
  const uint8* inside = image->GetSampleAddress(3, 70, 70);
  // Pixel 49 is in the raster only because the bounds were widened by half a pixel. The mark
  // itself starts at 50, so the sample must stay 0.
  const uint8* border = image->GetSampleAddress(3, 49, 49);
  ASSERT_TRUE(inside && border);
  EXPECT_EQ(*inside, 255);
  EXPECT_EQ(*border, 0);
  // The right edge is exclusive: columns run from 49 to 99, so 100 is already outside.
  EXPECT_EQ(image->GetSampleAddress(0, 100, 70), nullptr);
  // Components run from 0 to 3, and a fourth-plus-one index must not slide into the next pixel's
  // first byte.
  EXPECT_EQ(image->GetSampleAddress(4, 70, 70), nullptr);
  // Outside the drawn area altogether: nothing to render.
  fTree->SetDrawnArea(QRRect(300, 300, 400, 400));
  // A mark info is made afresh after the drawn area has changed. The mark spans 50 to 200 and the
  // area starts at 300, so they share no pixel.
  InterfacePtr<IPreflightArtworkMarkInfo> again = Mark(marks[0]);
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkImage>(again->RenderToImage(QRMatrix(), false)));
}

TEST_F(PreflightArtworkMarkInfoTest, SampleAddressesOfAnImage) {
  InterfacePtr<IPreflightArtworkImage> image(artwork::CreateImageInfo());
  ASSERT_TRUE(image);
  // Exactly two rows of 400 bytes, so an address one row too far would already lie past the
  // buffer.
  qgm::Ref<qgm::SharedBuffer> buffer = qgm::SharedBuffer::Make(800);
  uint8* base = buffer->Data();
  image->SetBuffer(qgmclient::GraphicsRef::Share(qgm::ToHandle(buffer.get())), base, 800);
  // Left, top, right, bottom, with the last two exclusive: 100 columns from 10 and the two rows 20
  // and 21.
  image->SetBounds(10, 20, 110, 22);
  image->SetBytesPerPixel(4);
  image->SetRowBytes(400);
  // One row down is 400 bytes, column 10 is the first and adds 0, and component 1 adds 1, which
  // makes 401.
  EXPECT_EQ(image->GetSampleAddress(1, 10, 21), base + 401);
  EXPECT_EQ(image->GetRowAddress(21), base + 400);
  // The last pixel: 400 for the row plus 99 * 4 = 396 is 796, and its four bytes end exactly at
  // 800.
  EXPECT_EQ(image->GetSampleAddress(0, 109, 21), base + 796);
  EXPECT_EQ(image->GetSampleAddress(0, 9, 20), nullptr);
  // Row 22 would start at byte 800, just past the end, so null is the only valid answer.
  EXPECT_EQ(image->GetSampleAddress(0, 10, 22), nullptr);
}

TEST_F(PreflightArtworkMarkInfoTest, MarksWithoutPathOrPaintAnswerNeutralValues) {
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  // Nothing is set in these parts: no path and no paint.
  qgm::Graphic::LeafParts parts;
  qgm::CapturePort::Make(root)->AppendLeaf(qgm::Graphic::MakeLeaf(parts));
  const std::vector<uint32> marks = Build(root);
  InterfacePtr<IPreflightArtworkMarkInfo> mark = Mark(marks.at(0));
  EXPECT_EQ(mark->GetMarkKind(), 0u);
  EXPECT_EQ(mark->GetPaintOperation(), 0u);
  EXPECT_EQ(mark->GetPoints(nullptr), 0u);
  // Starts out non-empty, so the check below proves that GetBounds overwrites it even when there
  // is nothing to measure.
  QRRect r(1, 1, 2, 2);
  mark->GetBounds(&r, QRMatrix());
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkPaintInfo>(mark->QueryColorPaint()));
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkImage>(mark->RenderToImage(QRMatrix(), true)));
  EXPECT_FALSE(mark->ReservedQuery());
}

// Marks one after the other with the same paint, matrix and overprint share one paint info; any
// difference gets an info of its own, and every info answers for its own mark after the others.
TEST_F(PreflightArtworkMarkInfoTest, APaintInfoIsSharedOnlyByMarksPaintedAlike) {
  qgm::Ref<qgm::ColorSpace> rgb = qgm::ColorSpace::MakeDevice(kQGMFamilyRGB, false);
  // The image is 300 pixels wide and the matrix makes each pixel 72 / 300 = 0.24 points. The width
  // is then 72 points, one inch, which gives 300 ppi.
  qgm::Ref<qgm::Paint> image = qgm::Paint::MakeImage(qgm::Image::MakeDeclared({0, 0, 300, 150}, rgb, 8),
                                                     QGMMatrix{72.0f / 300, 0, 0, 72.0f / 300, 0, 0});
  qgm::Ref<qgm::Paint> cmyk =
      qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyCMYK, false), {0, 0, 0, 1});
  // The second matrix halves x only. The same pixels fall on half the width, so the horizontal
  // resolution doubles to 600.
  const QGMMatrix same{1, 0, 0, 1, 0, 0}, half{0.5f, 0, 0, 1, 0, 0};
  const struct {
    const char* name;
    // A reference to one of the paints above, so rows naming the same paint use the same object,
    // not an equal copy.
    const qgm::Ref<qgm::Paint>& paint;
    QGMMatrix matrix;
    bool overprint;
    int sharesWith;  // the earlier mark whose info this one has, -1 for none, -2 either way
    double ppi;
    uint32 family;
  } cases[] = {
      {"an image", image, same, false, -1, 300, uint32(artwork::CSFamily::kRGB)},
      {"the same image alike", image, same, false, 0, 300, uint32(artwork::CSFamily::kRGB)},
      {"the image scaled", image, half, false, -1, 600, uint32(artwork::CSFamily::kRGB)},
      {"the image scaled, overprinted", image, half, true, -1, 600, uint32(artwork::CSFamily::kRGB)},
      {"a constant", cmyk, same, false, -1, 0, uint32(artwork::CSFamily::kCMYK)},
      {"the first image again", image, same, false, -2, 300, uint32(artwork::CSFamily::kRGB)},
  };
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
  // Leaves are appended in row order, which is why marks[i] and infos[i] belong to cases[i]
  // further down.
  for (const auto& c : cases) {
    qgm::Graphic::LeafParts parts;
    parts.path = qgm::Path::MakeRect(QRRect(0, 0, 10, 10), 0, qgm::Path::Style());
    parts.colorPaint = c.paint;
    parts.colorMatrix = c.matrix;
    parts.overprint = c.overprint;
    port->AppendLeaf(qgm::Graphic::MakeLeaf(std::move(parts)));
  }
  const std::vector<uint32> marks = Build(root);
  ASSERT_EQ(marks.size(), std::size(cases));
  // Holds every info until the end. If one were released early, a later one could get its address
  // and two different infos would look shared.
  std::vector<InterfacePtr<IPreflightArtworkPaintInfo>> infos;
  // All infos are fetched before any is questioned, so one that answered with the state of the
  // latest mark would be caught.
  for (uint32 index : marks) infos.emplace_back(Mark(index)->QueryColorPaint());
  for (size_t i = 0; i < infos.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(infos[i]);
    // The info must equal that of mark sharesWith and differ from all other earlier ones. With -1
    // no j matches, so all must differ; with -2 the loop is skipped.
    for (size_t j = 0; j < i && c.sharesWith != -2; ++j)
      EXPECT_EQ(infos[i].get() == infos[j].get(), int(j) == c.sharesWith) << "against mark " << j;
    // Preset to -1, so the 0 expected for a constant paint has to be written by the call.
    double x = -1, y = -1;
    infos[i]->GetImageResolution(&x, &y);
    // The tolerance allows for the float matrix, in which 72 / 300 is not exact. Only x is
    // compared, since the half matrix leaves y alone.
    EXPECT_NEAR(x, c.ppi, 1e-3);
    EXPECT_EQ(infos[i]->GetOverprintFlag(), c.overprint);
    InterfacePtr<IPreflightArtworkCSInfo> space(infos[i]->QueryColorSpaceInfo());
    ASSERT_TRUE(space);
    EXPECT_EQ(space->GetFamily(), c.family);
  }
}

}  // namespace
}  // namespace artworktest

// Paths: construction checks, bounds under a matrix with the stroke's reach, empty paths, and a
// path of ten million points.
#include "graphics/Path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GraphicsTestSupport.h"

namespace {

using namespace qgm;

// Paths are built through the static makers and read back through the pointer's truth, PointCount
// or Bounds, with no raster buffer involved. Bounds answers a bool and writes its rectangle
// through an out parameter, so the answer is asserted before the rectangle is compared.
class PathTest : public gfxtest::GraphicsTest {};

TEST_F(PathTest, OpsMustFindExactlyTheirPoints) {
  // Table: ops, point floats -> made or not.
  const struct {
    std::vector<uint8> ops;
    std::vector<float> points;
    bool made;
  } cases[] = {
      {{kQGMMoveTo, kQGMLineTo, kQGMClosePath}, {0, 0, 1, 1}, true},
      {{kQGMMoveTo, kQGMCurveTo}, {0, 0, 1, 1, 2, 2, 3, 3}, true},
      {{kQGMMoveTo, kQGMCurveTo}, {0, 0, 1, 1, 2, 2}, false},
      {{kQGMMoveTo}, {0, 0, 1, 1}, false},
      {{kQGMMoveTo}, {0}, false},
      {{9}, {}, false},
      {{kQGMMoveTo}, {0, INFINITY}, false},
      {{}, {}, true},
  };
  // A move or a line uses two floats, a curve six and a close none. A move and a curve therefore
  // need exactly eight: six are too few, and four are too many for a lone move.
  for (const auto& c : cases) EXPECT_EQ(bool(Path::MakePlain(c.ops, c.points, 0, {})), c.made) << c.ops.size();
}

TEST_F(PathTest, BoundsFollowTheMatrixAndAStrokeReachesHalfItsWidthFurther) {
  Path::Style style;
  style.lineWidth = 4;
  Ref<Path> fill = Path::MakeRect(QRRect(10, 20, 30, 60), 0, style);
  Ref<Path> stroke = Path::MakeRect(QRRect(10, 20, 30, 60), kQGMPathStroke, style);
  QRRect b;
  ASSERT_TRUE(fill->Bounds(QRMatrix::MakeScale(2, 1), &b));
  // The fill carries the same width of 4 but no stroke flag, so only the matrix acts: x goes from
  // 10 and 30 to 20 and 60.
  EXPECT_EQ(b, QRRect(20, 20, 60, 60));
  ASSERT_TRUE(stroke->Bounds(QRMatrix(), &b));
  EXPECT_EQ(b, QRRect(8, 18, 32, 62));
  // Under a matrix that doubles, half the line is 4.
  ASSERT_TRUE(stroke->Bounds(QRMatrix::MakeScale(2, 2), &b));
  EXPECT_EQ(b, QRRect(16, 36, 64, 124));
  // A zero scale squashes the path to a line; nothing is refused.
  ASSERT_TRUE(fill->Bounds(QRMatrix(0, 0, 0, 0, 5, 5), &b));
  EXPECT_EQ(b, QRRect(5, 5, 5, 5));
  // Without a point there is no rectangle to give, so the answer is false.
  EXPECT_FALSE(Path::MakePlain({}, {}, 0, {})->Bounds(QRMatrix(), &b));
}

TEST_F(PathTest, APathOfTenMillionPointsIsKeptAndMeasured) {
  constexpr size_t kPoints = 10'000'000;
  std::vector<uint8> ops(kPoints, kQGMLineTo);
  ops[0] = kQGMMoveTo;
  std::vector<float> pts(kPoints * 2);
  for (size_t i = 0; i < kPoints; ++i) {
    pts[2 * i] = float(i % 1000);
    // Whole-number division: the last index, 9,999,999, gives y = 999, and x also peaks at 999,
    // hence the far corner expected below.
    pts[2 * i + 1] = float(i / 10000);
  }
  Ref<Path> p = Path::MakePlain(std::move(ops), std::move(pts), 0, {});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->PointCount(), kPoints);
  QRRect b;
  ASSERT_TRUE(p->Bounds(QRMatrix(), &b));
  EXPECT_EQ(b, QRRect(0, 0, 999, 999));
}

TEST_F(PathTest, ShapesHaveTheirOutlines) {
  QRRect b;
  Ref<Path> oval = Path::MakeOval(QRRect(0, 0, 100, 50), 0, {});
  ASSERT_TRUE(oval && oval->Bounds(QRMatrix(), &b));
  EXPECT_NEAR(b.Left(), 0, 1e-4);
  EXPECT_NEAR(b.Bottom(), 50, 1e-4);
  Ref<Path> hexagon = Path::MakePolygon(QRRect(0, 0, 100, 100), 6, 0, {});
  ASSERT_TRUE(hexagon);
  EXPECT_EQ(hexagon->PointCount(), 6u);
  ASSERT_TRUE(hexagon->Bounds(QRMatrix(), &b));
  EXPECT_NEAR(b.Top(), 0, 1e-4);
  EXPECT_NEAR(b.Bottom(), 100, 1e-4);
}

}  // namespace

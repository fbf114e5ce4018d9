// QRRect and QRMatrix: rectangle set operations, composition order, inverse and decomposition.
#include "host/Geometry.h"

#include <gtest/gtest.h>

namespace {

void ExpectMatrix(const QRMatrix& m, QRReal a, QRReal b, QRReal c, QRReal d, QRReal tx, QRReal ty) {
  constexpr QRReal kEps = 1e-12;
  EXPECT_NEAR(m.A(), a, kEps);
  EXPECT_NEAR(m.B(), b, kEps);
  EXPECT_NEAR(m.C(), c, kEps);
  EXPECT_NEAR(m.D(), d, kEps);
  EXPECT_NEAR(m.Tx(), tx, kEps);
  EXPECT_NEAR(m.Ty(), ty, kEps);
}

TEST(GeometryTest, RectangleMeasuresAndEmptiness) {
  // Width and height from the edges; a rectangle without area is empty.
  const QRRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_TRUE(QRRect().IsEmpty());
  EXPECT_TRUE(QRRect(5, 5, 5, 9).IsEmpty());
  EXPECT_TRUE(QRRect(9, 0, 5, 9).IsEmpty());
  EXPECT_EQ(r.GetCenter(), (QRPoint{60, 45}));
}

TEST(GeometryTest, RectangleSetOperations) {
  // Intersection, union and containment, with empty rectangles taking no part.
  const QRRect a(0, 0, 100, 100);
  const QRRect b(50, 60, 150, 160);
  EXPECT_EQ(a.Intersection(b), QRRect(50, 60, 100, 100));
  EXPECT_EQ(a.Union(b), QRRect(0, 0, 150, 160));
  EXPECT_TRUE(a.Intersects(b));
  EXPECT_FALSE(a.Intersects(QRRect(100, 0, 200, 100)));  // touching edges only
  EXPECT_EQ(a.Intersection(QRRect(200, 200, 300, 300)), QRRect());
  EXPECT_EQ(a.Union(QRRect()), a);
  EXPECT_EQ(QRRect().Union(b), b);
  EXPECT_TRUE(a.Contains(QRRect(10, 10, 100, 100)));
  EXPECT_FALSE(a.Contains(QRRect(10, 10, 101, 100)));
  EXPECT_FALSE(a.Contains(QRRect()));
  EXPECT_TRUE(a.Contains(QRPoint{100, 0}));
  EXPECT_FALSE(a.Contains(QRPoint{100.5, 0}));
  QRRect c = a;
  c.Inset(10, 20);
  EXPECT_EQ(c, QRRect(10, 20, 90, 80));
  c.MoveRel(-10, 5);
  EXPECT_EQ(c, QRRect(0, 25, 80, 85));
}

TEST(GeometryTest, ProductAppliesTheLeftMatrixFirst) {
  // scale(2, 3) * translate(10, 20): (1, 1) -> (2, 3) -> (12, 23); the other order gives (22, 63).
  const QRMatrix s = QRMatrix::MakeScale(2, 3);
  const QRMatrix t = QRMatrix::MakeTranslate(10, 20);
  ExpectMatrix(s * t, 2, 0, 0, 3, 10, 20);
  ExpectMatrix(t * s, 2, 0, 0, 3, 20, 60);
  EXPECT_EQ((s * t).Transform(QRPoint{1, 1}), (QRPoint{12, 23}));
  EXPECT_EQ((t * s).Transform(QRPoint{1, 1}), (QRPoint{22, 63}));
  EXPECT_EQ(s.Then(t), s * t);

  QRMatrix post = s;
  post.PostConcat(t);
  EXPECT_EQ(post, s * t);
  QRMatrix pre = s;
  pre.PreConcat(t);
  EXPECT_EQ(pre, t * s);
  QRMatrix stepwise;
  stepwise.Scale(2, 3).Translate(10, 20);
  EXPECT_EQ(stepwise, s * t);
}

TEST(GeometryTest, RotationTurnsTheXAxisTowardsY) {
  // A quarter turn maps (1, 0) to (0, 1) exactly; 30 degrees has the written-out cosine and sine.
  ExpectMatrix(QRMatrix::MakeRotate(90), 0, 1, -1, 0, 0, 0);
  EXPECT_EQ(QRMatrix::MakeRotate(90).Transform(QRPoint{1, 0}), (QRPoint{0, 1}));
  EXPECT_EQ(QRMatrix::MakeRotate(-270), QRMatrix::MakeRotate(90));
  ExpectMatrix(QRMatrix::MakeRotate(30), 0.8660254037844387, 0.5, -0.5, 0.8660254037844387, 0, 0);
  // Rotating a rectangle by a quarter turn gives the bounds of the turned corners.
  EXPECT_EQ(QRMatrix::MakeRotate(90).Transform(QRRect(0, 0, 20, 10)), QRRect(-10, 0, 0, 20));
}

TEST(GeometryTest, InverseUndoesTheMatrix) {
  // The inverse of [2 1 1 1 3 4] is [1 -1 -1 2 1 -5]; their product is the identity.
  const QRMatrix m(2, 1, 1, 1, 3, 4);
  auto inv = m.Inverse();
  ASSERT_TRUE(inv);
  ExpectMatrix(*inv, 1, -1, -1, 2, 1, -5);
  ExpectMatrix(m * *inv, 1, 0, 0, 1, 0, 0);
  ExpectMatrix(*inv * m, 1, 0, 0, 1, 0, 0);
  const QRPoint p = m.Transform(QRPoint{5, 7});
  EXPECT_EQ(p, (QRPoint{20, 16}));
  EXPECT_EQ(inv->Transform(p), (QRPoint{5, 7}));

  // Scale 4 then translate (8, -2): the inverse is scale 0.25 and translate (-2, 0.5).
  const QRMatrix st = QRMatrix::MakeScale(4, 4) * QRMatrix::MakeTranslate(8, -2);
  ExpectMatrix(*st.Inverse(), 0.25, 0, 0, 0.25, -2, 0.5);
}

TEST(GeometryTest, SingularMatricesHaveNoInverse) {
  // A matrix that flattens the plane cannot be inverted and Invert leaves it as it was.
  QRMatrix flat(1, 2, 2, 4, 5, 6);
  EXPECT_FALSE(flat.Inverse());
  EXPECT_FALSE(flat.Invert());
  EXPECT_EQ(flat, QRMatrix(1, 2, 2, 4, 5, 6));
  EXPECT_FALSE(QRMatrix(0, 0, 0, 0, 0, 0).Inverse());
  QRMatrix ok = QRMatrix::MakeScale(2, 2);
  EXPECT_TRUE(ok.Invert());
  EXPECT_EQ(ok, QRMatrix::MakeScale(0.5, 0.5));
}

TEST(GeometryTest, TransformOfARectangleGivesItsBounds) {
  // Scaling by (2, -1) and moving by (5, 100) flips the rectangle; the bounds stay ordered.
  const QRMatrix m = QRMatrix::MakeScale(2, -1) * QRMatrix::MakeTranslate(5, 100);
  EXPECT_EQ(m.Transform(QRRect(0, 10, 30, 40)), QRRect(5, 60, 65, 90));
  EXPECT_EQ(m.TransformDistance(QRPoint{1, 1}), (QRPoint{2, -1}));
}

TEST(GeometryTest, DecompositionIntoScaleRotationAndSkew) {
  // The x scale is the length of the transformed x axis; the y scale carries a mirror's sign.
  struct Case {
    QRMatrix m;
    QRReal xScale;
    QRReal yScale;
    QRReal rotation;
    QRReal skew;
  };
  const Case cases[] = {
      {QRMatrix(), 1, 1, 0, 0},
      {QRMatrix::MakeScale(0.24, 0.5), 0.24, 0.5, 0, 0},
      {QRMatrix::MakeScale(3, 2) * QRMatrix::MakeRotate(90), 3, 2, 90, 0},
      {QRMatrix::MakeScale(1, -1), 1, -1, 0, 0},
      {QRMatrix(-2, 0, 0, -2, 0, 0), 2, 2, 180, 0},
      {QRMatrix(1, 0, 1, 1, 0, 0), 1, 1, 0, 45},
      {QRMatrix(0, 0, 0, 3, 0, 0), 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    QRReal sx = -99, sy = -99, rot = -99, skew = -99;
    c.m.GetTransformValues(&sx, &sy, &rot, &skew);
    EXPECT_NEAR(sx, c.xScale, 1e-12);
    EXPECT_NEAR(sy, c.yScale, 1e-12);
    EXPECT_NEAR(rot, c.rotation, 1e-12);
    EXPECT_NEAR(skew, c.skew, 1e-12);
    EXPECT_NEAR(c.m.GetXScale(), c.xScale, 1e-12);
    EXPECT_NEAR(c.m.GetYScale(), c.yScale, 1e-12);
  }
}

TEST(GeometryTest, ImageResolutionThroughPreConcat) {
  // A 300 ppi image matrix (72/300 per pixel) pre-concatenated into a 50 percent paint gives 600 ppi.
  QRMatrix paint = QRMatrix::MakeScale(0.5, 0.5) * QRMatrix::MakeTranslate(100, 200);
  const QRMatrix image = QRMatrix::MakeScale(0.24, 0.24);
  paint.PreConcat(image);
  EXPECT_NEAR(72 / paint.GetXScale(), 600, 1e-9);
  EXPECT_EQ(paint.Transform(QRPoint{0, 0}), (QRPoint{100, 200}));
}

}  // namespace

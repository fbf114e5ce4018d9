// The host's geometry values: points, rectangles and 2x3 affine matrices, in points (1/72 inch),
// y growing downwards as on a page.
#pragma once

#include <optional>

#include "host/Types.h"

struct QUILL_HOST_API QRPoint {
  QRReal x = 0;
  QRReal y = 0;

  friend bool operator==(const QRPoint&, const QRPoint&) = default;
};

// left <= right and top <= bottom for a proper rectangle; one with no area is empty.
class QUILL_HOST_API QRRect {
 public:
  constexpr QRRect() = default;
  constexpr QRRect(QRReal left, QRReal top, QRReal right, QRReal bottom)
      : fLeft(left), fTop(top), fRight(right), fBottom(bottom) {}

  constexpr QRReal Left() const { return fLeft; }
  constexpr QRReal Top() const { return fTop; }
  constexpr QRReal Right() const { return fRight; }
  constexpr QRReal Bottom() const { return fBottom; }
  void Left(QRReal v) { fLeft = v; }
  void Top(QRReal v) { fTop = v; }
  void Right(QRReal v) { fRight = v; }
  void Bottom(QRReal v) { fBottom = v; }

  constexpr QRReal Width() const { return fRight - fLeft; }
  constexpr QRReal Height() const { return fBottom - fTop; }
  QRPoint LeftTop() const { return {fLeft, fTop}; }
  QRPoint RightBottom() const { return {fRight, fBottom}; }
  QRPoint GetCenter() const { return {(fLeft + fRight) / 2, (fTop + fBottom) / 2}; }
  // No area: zero or negative width or height.
  constexpr bool IsEmpty() const { return !(fRight > fLeft) || !(fBottom > fTop); }

  // Edges count as inside.
  bool Contains(const QRPoint& p) const { return p.x >= fLeft && p.x <= fRight && p.y >= fTop && p.y <= fBottom; }
  // Whether `r` lies wholly inside; an empty `r` lies inside nothing.
  bool Contains(const QRRect& r) const;
  // Whether the two share some area (touching edges do not count).
  bool Intersects(const QRRect& r) const;
  // The common part; an empty QRRect() when there is none.
  QRRect Intersection(const QRRect& r) const;
  // The smallest rectangle around both; an empty one takes no part.
  QRRect Union(const QRRect& r) const;
  // Moves every edge inwards by dx and dy (outwards for negative values).
  void Inset(QRReal dx, QRReal dy);
  void MoveRel(QRReal dx, QRReal dy);

  friend bool operator==(const QRRect&, const QRRect&) = default;

 private:
  QRReal fLeft = 0;
  QRReal fTop = 0;
  QRReal fRight = 0;
  QRReal fBottom = 0;
};

// An affine transform [a b c d tx ty] mapping (x, y) to (a x + c y + tx, b x + d y + ty).
// Products read in the order of application: A * B applies A first, then B.
class QUILL_HOST_API QRMatrix {
 public:
  // The identity.
  constexpr QRMatrix() = default;
  constexpr QRMatrix(QRReal a, QRReal b, QRReal c, QRReal d, QRReal tx, QRReal ty)
      : fA(a), fB(b), fC(c), fD(d), fTx(tx), fTy(ty) {}

  static QRMatrix MakeTranslate(QRReal dx, QRReal dy) { return {1, 0, 0, 1, dx, dy}; }
  static QRMatrix MakeScale(QRReal sx, QRReal sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Turns by `degrees` from the x axis towards the y axis.
  static QRMatrix MakeRotate(QRReal degrees);

  QRReal A() const { return fA; }
  QRReal B() const { return fB; }
  QRReal C() const { return fC; }
  QRReal D() const { return fD; }
  QRReal Tx() const { return fTx; }
  QRReal Ty() const { return fTy; }
  bool IsIdentity() const { return *this == QRMatrix(); }
  QRReal Determinant() const { return fA * fD - fB * fC; }

  // this = this * m: m is applied after this matrix.
  QRMatrix& PostConcat(const QRMatrix& m);
  // this = m * this: m is applied before this matrix.
  QRMatrix& PreConcat(const QRMatrix& m);
  // This matrix followed by `next` (this * next), leaving this one as it is.
  QRMatrix Then(const QRMatrix& next) const { return *this * next; }
  // Each applies its step after the current transform (PostConcat of the Make... matrix).
  QRMatrix& Translate(QRReal dx, QRReal dy) { return PostConcat(MakeTranslate(dx, dy)); }
  QRMatrix& Scale(QRReal sx, QRReal sy) { return PostConcat(MakeScale(sx, sy)); }
  QRMatrix& Rotate(QRReal degrees) { return PostConcat(MakeRotate(degrees)); }

  // The inverse; nullopt for a singular matrix (determinant 0, or not finite).
  std::optional<QRMatrix> Inverse() const;
  // Inverts in place; false (and unchanged) when singular.
  bool Invert();

  QRPoint Transform(const QRPoint& p) const;
  // The bounds of the rectangle's four transformed corners.
  QRRect Transform(const QRRect& r) const;
  // Direction only: (a x + c y, b x + d y).
  QRPoint TransformDistance(const QRPoint& v) const;

  // The factors of the decomposition M = scale(sx, sy) * skew * rotate * translate: the x scale
  // is the length of the transformed x axis (never negative); the y scale carries the sign of the
  // determinant, so a mirrored matrix has a negative y scale.
  QRReal GetXScale() const;
  QRReal GetYScale() const;
  // Rotation of the transformed x axis in degrees (-180, 180].
  QRReal GetRotationAngle() const;
  // Skew angle in degrees: how far the transformed y axis leans from the perpendicular.
  QRReal GetSkewAngle() const;
  // All four values of the decomposition at once; any pointer may be nil.
  void GetTransformValues(QRReal* xScale, QRReal* yScale, QRReal* rotationDegrees, QRReal* skewDegrees) const;

  friend QRMatrix operator*(const QRMatrix& first, const QRMatrix& then);
  friend bool operator==(const QRMatrix&, const QRMatrix&) = default;

 private:
  QRReal fA = 1;
  QRReal fB = 0;
  QRReal fC = 0;
  QRReal fD = 1;
  QRReal fTx = 0;
  QRReal fTy = 0;
};

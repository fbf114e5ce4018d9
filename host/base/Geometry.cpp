// Rectangle and matrix arithmetic.
#include "host/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Combines rectangles by their edges, and composes, inverts, applies and takes apart affine
// matrices. Points are row vectors, so the left factor of a product acts first; PreConcat,
// PostConcat and Inverse all rest on that order. A rectangle goes through a matrix corner by
// corner and comes back as an axis-aligned box. The getters for scale, rotation and skew each run
// the full decomposition in GetTransformValues and keep one part of it.
constexpr QRReal kDegrees = 180.0 / std::numbers::pi;

// Rounds the sine and cosine of multiples of 90 degrees to exact values, so that quarter turns
// keep axis-aligned rectangles exact.
void SinCos(QRReal degrees, QRReal* s, QRReal* c) {
  const QRReal quarter = degrees / 90.0;
  // The bound keeps the cast to long long in range; infinity equals its own floor and would
  // otherwise pass.
  if (quarter == std::floor(quarter) && std::fabs(quarter) < 1e9) {
    static constexpr QRReal kSin[] = {0, 1, 0, -1};
    static constexpr QRReal kCos[] = {1, 0, -1, 0};
    // Adding 4 after the first remainder brings negative turns into 0 to 3: -90 degrees is quarter
    // -1, index 3, so sine -1 and cosine 0.
    const auto index = static_cast<int>(((static_cast<long long>(quarter) % 4) + 4) % 4);
    *s = kSin[index];
    *c = kCos[index];
    return;
  }
  const QRReal radians = degrees / kDegrees;
  *s = std::sin(radians);
  *c = std::cos(radians);
}

}  // namespace

bool QRRect::Contains(const QRRect& r) const {
  if (r.IsEmpty() || IsEmpty()) return false;
  return r.fLeft >= fLeft && r.fRight <= fRight && r.fTop >= fTop && r.fBottom <= fBottom;
}

bool QRRect::Intersects(const QRRect& r) const { return !Intersection(r).IsEmpty(); }

QRRect QRRect::Intersection(const QRRect& r) const {
  QRRect out(std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
             std::min(fBottom, r.fBottom));
  // Spans 0 to 5 and 10 to 20 give left 10 and right 5; such crossed edges are replaced by a
  // default rectangle.
  return out.IsEmpty() ? QRRect() : out;
}

QRRect QRRect::Union(const QRRect& r) const {
  // An empty side is skipped so that its position does not stretch the result.
  if (r.IsEmpty()) return *this;
  if (IsEmpty()) return r;
  return QRRect(std::min(fLeft, r.fLeft), std::min(fTop, r.fTop), std::max(fRight, r.fRight),
                std::max(fBottom, r.fBottom));
}

// Negative amounts grow the rectangle. Edges are not clamped: width 10 with dx 6 leaves left 2
// past right.
void QRRect::Inset(QRReal dx, QRReal dy) {
  fLeft += dx;
  fRight -= dx;
  fTop += dy;
  fBottom -= dy;
}

void QRRect::MoveRel(QRReal dx, QRReal dy) {
  fLeft += dx;
  fRight += dx;
  fTop += dy;
  fBottom += dy;
}

QRMatrix QRMatrix::MakeRotate(QRReal degrees) {
  QRReal s = 0;
  QRReal c = 1;
  SinCos(degrees, &s, &c);
  return {c, s, -s, c, 0, 0};
}

QRMatrix operator*(const QRMatrix& m, const QRMatrix& n) {
  // Row vectors: p * M * N.
  return QRMatrix(m.fA * n.fA + m.fB * n.fC, m.fA * n.fB + m.fB * n.fD, m.fC * n.fA + m.fD * n.fC,
                  m.fC * n.fB + m.fD * n.fD, m.fTx * n.fA + m.fTy * n.fC + n.fTx,
                  m.fTx * n.fB + m.fTy * n.fD + n.fTy);
}

// The present transform acts first, then m; PreConcat puts m first.
QRMatrix& QRMatrix::PostConcat(const QRMatrix& m) {
  *this = *this * m;
  return *this;
}

QRMatrix& QRMatrix::PreConcat(const QRMatrix& m) {
  *this = m * *this;
  return *this;
}

std::optional<QRMatrix> QRMatrix::Inverse() const {
  const QRReal det = Determinant();
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const QRReal a = fD / det;
  const QRReal b = -fB / det;
  const QRReal c = -fC / det;
  const QRReal d = fA / det;
  // The new translation is the old one sent through the inverted linear part and negated: scale 2
  // with fTx 6 gives scale 0.5 and translation -3.
  return QRMatrix(a, b, c, d, -(fTx * a + fTy * c), -(fTx * b + fTy * d));
}

bool QRMatrix::Invert() {
  auto inverse = Inverse();
  if (!inverse) return false;
  *this = *inverse;
  return true;
}

QRPoint QRMatrix::Transform(const QRPoint& p) const {
  return {fA * p.x + fC * p.y + fTx, fB * p.x + fD * p.y + fTy};
}

// Leaves the translation out, since a difference between two points does not change when both are
// shifted.
QRPoint QRMatrix::TransformDistance(const QRPoint& v) const { return {fA * v.x + fC * v.y, fB * v.x + fD * v.y}; }

QRRect QRMatrix::Transform(const QRRect& r) const {
  const QRPoint corners[4] = {Transform(QRPoint{r.Left(), r.Top()}), Transform(QRPoint{r.Right(), r.Top()}),
                              Transform(QRPoint{r.Right(), r.Bottom()}), Transform(QRPoint{r.Left(), r.Bottom()})};
  // Starting from a real corner rather than zeros keeps the origin out of the box.
  QRRect out(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (const QRPoint& p : corners) {
    out.Left(std::min(out.Left(), p.x));
    out.Top(std::min(out.Top(), p.y));
    out.Right(std::max(out.Right(), p.x));
    out.Bottom(std::max(out.Bottom(), p.y));
  }
  return out;
}

void QRMatrix::GetTransformValues(QRReal* xScale, QRReal* yScale, QRReal* rotationDegrees,
                                  QRReal* skewDegrees) const {
  const QRReal sx = std::hypot(fA, fB);
  QRReal sy = 0;
  QRReal rotation = 0;
  QRReal skew = 0;
  // With no x axis left there is no direction to measure, so rotation and skew stay 0.
  if (sx == 0) {
    sy = std::hypot(fC, fD);
  } else {
    // Dividing the determinant keeps its sign, so a mirror shows as a negative y scale: fA 2 and
    // fD -3 with zeros elsewhere give 2, -3 and no rotation.
    sy = Determinant() / sx;
    rotation = std::atan2(fB, fA) * kDegrees;
    if (Determinant() != 0) skew = std::atan((fA * fC + fB * fD) / Determinant()) * kDegrees;
  }
  // atan2 answers -180 degrees for a negative fA with a negative-zero fB; folding it makes a half
  // turn read as 180.
  if (rotation <= -180) rotation += 360;
  if (xScale) *xScale = sx;
  if (yScale) *yScale = sy;
  if (rotationDegrees) *rotationDegrees = rotation;
  if (skewDegrees) *skewDegrees = skew;
}

QRReal QRMatrix::GetXScale() const {
  QRReal v = 0;
  GetTransformValues(&v, nullptr, nullptr, nullptr);
  return v;
}

QRReal QRMatrix::GetYScale() const {
  QRReal v = 0;
  GetTransformValues(nullptr, &v, nullptr, nullptr);
  return v;
}

QRReal QRMatrix::GetRotationAngle() const {
  QRReal v = 0;
  GetTransformValues(nullptr, nullptr, &v, nullptr);
  return v;
}

QRReal QRMatrix::GetSkewAngle() const {
  QRReal v = 0;
  GetTransformValues(nullptr, nullptr, nullptr, &v);
  return v;
}

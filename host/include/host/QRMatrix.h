// An affine matrix: x' = a x + c y + tx, y' = b x + d y + ty.
#pragma once

#include <cmath>

#include "host/QRRect.h"
#include "host/Types.h"

class QRMatrix {
 public:
  constexpr QRMatrix() = default;
  constexpr QRMatrix(QRReal a, QRReal b, QRReal c, QRReal d, QRReal tx, QRReal ty)
      : fA(a), fB(b), fC(c), fD(d), fTx(tx), fTy(ty) {}

  constexpr QRReal A() const { return fA; }
  constexpr QRReal B() const { return fB; }
  constexpr QRReal C() const { return fC; }
  constexpr QRReal D() const { return fD; }
  constexpr QRReal Tx() const { return fTx; }
  constexpr QRReal Ty() const { return fTy; }
  bool IsIdentity() const { return *this == QRMatrix(); }

  void Transform(QRReal* x, QRReal* y) const {
    const QRReal nx = fA * *x + fC * *y + fTx, ny = fB * *x + fD * *y + fTy;
    *x = nx, *y = ny;
  }
  // The bounding box of the transformed corners.
  QRRect Transform(const QRRect& r) const {
    QRReal xs[4] = {r.Left(), r.Right(), r.Left(), r.Right()}, ys[4] = {r.Top(), r.Top(), r.Bottom(), r.Bottom()};
    for (int i = 0; i < 4; ++i) Transform(&xs[i], &ys[i]);
    QRRect out(xs[0], ys[0], xs[0], ys[0]);
    for (int i = 1; i < 4; ++i) out = out.Union(QRRect(xs[i], ys[i], xs[i], ys[i]));
    return out;
  }
  // this, then `next`: (next * this).
  QRMatrix Then(const QRMatrix& n) const {
    return QRMatrix(n.fA * fA + n.fC * fB, n.fB * fA + n.fD * fB, n.fA * fC + n.fC * fD, n.fB * fC + n.fD * fD,
                    n.fA * fTx + n.fC * fTy + n.fTx, n.fB * fTx + n.fD * fTy + n.fTy);
  }
  // The scale factors along x and y and the rotation in degrees, for a matrix without skew.
  void GetTransformValues(QRReal* xScale, QRReal* yScale, QRReal* rotation = nullptr) const {
    if (xScale) *xScale = std::sqrt(fA * fA + fB * fB);
    if (yScale) *yScale = (fA * fD - fB * fC) / std::sqrt(fA * fA + fB * fB);
    if (rotation) *rotation = std::atan2(fB, fA) * 180.0 / 3.14159265358979323846;
  }
  QRReal XScale() const { QRReal x; GetTransformValues(&x, nullptr); return x; }
  QRReal YScale() const { QRReal y; GetTransformValues(nullptr, &y); return y; }

  friend constexpr bool operator==(const QRMatrix&, const QRMatrix&) = default;

 private:
  QRReal fA = 1, fB = 0, fC = 0, fD = 1, fTx = 0, fTy = 0;
};

// A rectangle in points: left, top, right, bottom (y grows downwards, as on the page).
#pragma once

#include <algorithm>

#include "host/Types.h"

class QRRect {
 public:
  constexpr QRRect() = default;
  constexpr QRRect(QRReal left, QRReal top, QRReal right, QRReal bottom)
      : fLeft(left), fTop(top), fRight(right), fBottom(bottom) {}

  constexpr QRReal Left() const { return fLeft; }
  constexpr QRReal Top() const { return fTop; }
  constexpr QRReal Right() const { return fRight; }
  constexpr QRReal Bottom() const { return fBottom; }
  constexpr QRReal Width() const { return fRight - fLeft; }
  constexpr QRReal Height() const { return fBottom - fTop; }
  // No area: an empty rectangle draws and intersects nothing.
  constexpr bool IsEmpty() const { return !(fRight > fLeft) || !(fBottom > fTop); }

  void Left(QRReal v) { fLeft = v; }
  void Top(QRReal v) { fTop = v; }
  void Right(QRReal v) { fRight = v; }
  void Bottom(QRReal v) { fBottom = v; }
  void Inset(QRReal dx, QRReal dy) { fLeft += dx, fTop += dy, fRight -= dx, fBottom -= dy; }

  // True when the two share area, or touch along an edge for a zero-width line item.
  bool Intersects(const QRRect& o) const {
    return fLeft <= o.fRight && o.fLeft <= fRight && fTop <= o.fBottom && o.fTop <= fBottom;
  }
  QRRect Union(const QRRect& o) const {
    return QRRect(std::min(fLeft, o.fLeft), std::min(fTop, o.fTop), std::max(fRight, o.fRight),
                  std::max(fBottom, o.fBottom));
  }

  friend constexpr bool operator==(const QRRect&, const QRRect&) = default;

 private:
  QRReal fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
};

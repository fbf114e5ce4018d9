// Paths of the graphics manager: plain paths of move, line, curve and close segments over float
// points, filled or stroked, and text paths over a font-engine text. Host-internal.
#pragma once

#include <vector>

#include "graphics/Object.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

namespace qgm {

class Path final : public Object {
 public:
  static constexpr Kind kKind = Kind::kPath;

  struct Style {
    float lineWidth = 1;
    int32 cap = kQGMButtCap;
    int32 join = kQGMMiterJoin;
    float miterLimit = 10;
  };

  // Nil when an op misses its points, points are left over, an op is unknown, a value is not finite,
  // or there are more than kQGMMaxPathPoints points.
  static Ref<Path> MakePlain(std::vector<uint8> ops, std::vector<float> points, uint32 flags, Style style);
  // A text path over `text` (a font-engine text object), drawn through `textMatrix`.
  static Ref<Path> MakeText(Ref<Object> text, const QGMMatrix& textMatrix, float lineWidth, uint32 flags);

  // Outlines of the common shapes, in the given rectangle.
  static Ref<Path> MakeRect(const QRRect& r, uint32 flags, Style style);
  static Ref<Path> MakeOval(const QRRect& r, uint32 flags, Style style);
  static Ref<Path> MakeLine(QRPoint from, QRPoint to, uint32 flags, Style style);
  // A polygon of `sides` corners inscribed in the rectangle's ellipse, first corner at the top.
  static Ref<Path> MakePolygon(const QRRect& r, int32 sides, uint32 flags, Style style);

  int32 Type() const { return fText ? kQGMPathText : kQGMPathPlain; }
  uint32 Flags() const { return fFlags; }
  bool IsStroke() const { return (fFlags & kQGMPathStroke) != 0; }
  const Style& GetStyle() const { return fStyle; }
  const std::vector<uint8>& Ops() const { return fOps; }
  // Float pairs.
  const std::vector<float>& Points() const { return fPoints; }
  uint32 PointCount() const { return uint32(fPoints.size() / 2); }
  Object* Text() const { return fText.get(); }
  const QGMMatrix& TextMatrix() const { return fTextMatrix; }
  // The bounds under m, the stroke's reach included; false for a path without points (plain) or
  // glyphs (text).
  bool Bounds(const QRMatrix& m, QRRect* out) const;

 private:
  Path() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override;

  std::vector<uint8> fOps;
  std::vector<float> fPoints;
  uint32 fFlags = 0;
  Style fStyle;
  Ref<Object> fText;
  QGMMatrix fTextMatrix;
};

// Conversions between the host's matrices and the float matrices of records.
QRMatrix ToQRMatrix(const QGMMatrix& m);
QGMMatrix ToQGMMatrix(const QRMatrix& m);

}  // namespace qgm

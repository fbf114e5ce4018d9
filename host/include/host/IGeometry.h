// The geometry of a page item: its bounds in its inner coordinates and where they lie on the pasteboard.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

class QUILL_HOST_API IGeometry : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5832};
  // The path bounds in inner coordinates, optionally mapped by `m`.
  virtual QRRect GetPathBoundingBox(const QRMatrix& m = QRMatrix()) const = 0;
  // The path bounds grown by half the stroke weight (equal to the path bounds without stroke).
  virtual QRRect GetStrokeBoundingBox(const QRMatrix& m = QRMatrix()) const = 0;
  // Inner coordinates to pasteboard coordinates: the item's transform and every parent's.
  virtual QRMatrix GetInnerToPasteboardMatrix() const = 0;
};
constexpr IID kGeometryIID = IGeometry::kDefaultIID;

namespace Geometry {
// Which of the two bounds of IGeometry a bounds kind means: 1 (path) for kind 1, 2 (stroke) for
// kinds 2 and 3; 0 for any other kind.
QUILL_HOST_API int32 ResolvePreferredBounds(int32 kind);
}  // namespace Geometry

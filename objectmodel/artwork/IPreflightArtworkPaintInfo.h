// A paint of a drawn mark: its kind (constant colour, image, shading, pattern, EPS), its colour
// space, and the questions colour, image and OPI rules ask of it.
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QGMClient.h"
#include "host/QRMatrix.h"
#include "host/Types.h"

class IPreflightArtworkCSInfo;

namespace artwork {
enum class PaintKind : uint32 {
  kNone = 0,
  kOther = 1,
  kConstant = 2,
  kImage = 3,
  kShading = 4,
  kType10 = 5,
  kEPS = 6,
  kPattern = 7,
};
}  // namespace artwork

class IPreflightArtworkPaintInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80447};

  virtual void InitPaint(const qgmclient::GraphicsRef& paint, const QRMatrix& matrix, bool overprint) = 0;
  virtual bool GetOverprintFlag() const = 0;
  virtual void GetMatrix(QRMatrix* out) const = 0;
  // With a reference; nil for patterns.
  virtual IPreflightArtworkCSInfo* QueryColorSpaceInfo() const = 0;
  virtual uint32 GetPaintKind() const = 0;
  // One ink above the tolerance, every other below 0.0001; never for RGB or Lab.
  virtual bool IsSingleInk(const double& tolerance) const = 0;
  virtual bool IsOverprintedSingleInk(const double& tolerance) const = 0;
  virtual bool IsWhite(const double& tolerance) const = 0;
  // A constant's colour components (alpha is not part of a constant: the mark's alpha carries it);
  // answers their count, 0 without constant values. The list is cleared and filled when given.
  virtual uint32 GetColorValues(std::vector<double>* out) const = 0;
  // An image paint's pixel bounds (left, top, right, bottom); zeros otherwise.
  virtual void GetImageBounds(int32 out[4]) const = 0;
  // Pixels per inch as placed; (0, 0) without an image, for a zero scale or a result not finite.
  virtual void GetImageResolution(double* x, double* y) const = 0;
  virtual uint32 GetImageBitsPerPixel() const = 0;
  virtual bool HasOPIData() const = 0;
};
constexpr IID kPreflightArtworkPaintInfoIID = IPreflightArtworkPaintInfo::kDefaultIID;

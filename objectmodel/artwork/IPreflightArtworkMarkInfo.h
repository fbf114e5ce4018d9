// A drawn mark: its paints, whether it is text, its geometry and matrices, and a rendering of it.
#pragma once

#include <utility>
#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"
#include "host/Types.h"

class IPreflightArtworkImage;
class IPreflightArtworkPaintInfo;
class IPreflightArtworkTextInfo;

namespace artwork {
enum class MarkKind : uint32 { kNone = 0, kText = 1, kPath = 2 };
enum class PaintOperation : uint32 { kNone = 0, kStroke = 1, kFill = 2 };
// Renders beyond this many pixels answer nil (the graphics manager's own cap per render).
constexpr int64 kMaxRenderPixels = int64(1) << 24;
}  // namespace artwork

class IPreflightArtworkMarkInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80438};

  // Made once, with a reference; nil when the mark has none.
  virtual IPreflightArtworkPaintInfo* QueryColorPaint() = 0;
  virtual IPreflightArtworkPaintInfo* QueryAlphaPaint() = 0;
  // The mark's text info when it is text; nil otherwise.
  virtual IPreflightArtworkTextInfo* QueryTextDetail() = 0;
  // The mark's bounds under m; an empty rectangle for a mark without a path.
  virtual void GetBounds(QRRect* out, const QRMatrix& m) = 0;
  virtual bool IsOverprint() = 0;
  virtual uint32 GetMarkKind() = 0;
  virtual uint32 GetPaintOperation() = 0;
  // The line width of a stroke; 0 otherwise.
  virtual double GetLineWidth() = 0;
  // The path's points, converted to doubles into `out` (cleared first) when given; answers their
  // count, 0 for text and marks without a path.
  virtual uint32 GetPoints(std::vector<std::pair<double, double>>* out) = 0;
  // The matrices of every enclosing group, from the parent up to the root, pre-concatenated.
  virtual void GetEnclosingMatrix(QRMatrix* out) = 0;
  virtual void GetMarkMatrix(QRMatrix* out) = 0;
  virtual bool ReservedQuery() = 0;
  // The mark rendered at m, with a reference; nil without a colour paint or colour space, for a
  // device area that is not finite, lies outside the drawn area, or exceeds kMaxRenderPixels.
  virtual IPreflightArtworkImage* RenderToImage(const QRMatrix& m, bool withAlpha) = 0;
};
constexpr IID kPreflightArtworkMarkInfoIID = IPreflightArtworkMarkInfo::kDefaultIID;

// The paint of a drawn mark: its kind, its colour space, constant values and image, and the
// white, single-ink, resolution and OPI questions of the colour and image rules.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/InterfacePtr.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using artwork::CSFamily;
using artwork::PaintKind;
using qgmclient::Call;
using qgmclient::GraphicsRef;

// Reduces a drawing paint to the facts that colour and image rules ask for. InitPaint must come
// first: it clears the earlier state, classifies the paint and stores its constant values or its
// image, and the const questions then work from those fields. CS makes the colour-space info on
// first request, and the white, single-ink and colour-space questions share it. An ink amount
// below kInkFloor counts as no ink.
constexpr double kInkFloor = 0.0001;
// Absorbs float rounding at the limit: 0.05 stored as a float widens to about 0.0500000007, which
// would miss a limit of 0.05 but passes 0.05000001.
constexpr double kComparisonSlack = 1e-8;

PaintKind KindOfType(int32 type) {
  switch (type) {
    case kQGMPaintConstant:
      return PaintKind::kConstant;
    case kQGMPaintImage:
    // A mask is of the image kind too, but InitPaint takes an image only from kQGMPaintImage. The
    // bounds, resolution and bit questions therefore answer zero for a mask.
    case kQGMPaintImageMask:
      return PaintKind::kImage;
    case kQGMPaintPattern:
      return PaintKind::kPattern;
    case kQGMPaintAxialShading:
    case kQGMPaintRadialShading:
    case kQGMPaintFunctionShading:
    case kQGMPaintMeshShading:
      return PaintKind::kShading;
    case kQGMPaintOther:
      return PaintKind::kType10;
    case kQGMPaintEPS:
      return PaintKind::kEPS;
    default:
      return PaintKind::kOther;
  }
}

// OPI data alone is not enough; it must also say that it is a proxy. No data, or a call that
// leaves the value unwritten, counts as no proxy.
bool OPIIsProxy(ZIBRef opi) {
  if (!opi) return false;
  int32 proxy = 0;
  Call(&QGMOPIProcs::GetProxy, opi, &proxy);
  return proxy != 0;
}

QRMatrix ToQR(const QGMMatrix& m) { return QRMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty); }

class PreflightArtworkPaintInfo : public CQRUnknown<IPreflightArtworkPaintInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  void InitPaint(const GraphicsRef& paint, const QRMatrix& matrix, bool overprint) override {
    fPaint = paint;
    fMatrix = matrix;
    fOverprint = overprint;
    // Everything that depends on the paint is cleared before the null test, so a second call with
    // an empty paint leaves nothing of the first behind.
    fKind = PaintKind::kNone;
    fValues.clear();
    fHasValues = false;
    fImage = GraphicsRef();
    fCS.reset();
    fSpace = GraphicsRef();
    fCSMade = false;
    if (!paint) return;
    ZIBRef space = nullptr;
    Call(&QGMPaintProcs::GetColorSpace, paint.get(), &space);
    int32 type = -1;
    Call(&QGMPaintProcs::GetType, paint.get(), &type);
    fKind = KindOfType(type);
    // The colour-space info is made when first asked: most visits (OPI data, paint kinds) never do.
    if (type != kQGMPaintPattern) fSpace = GraphicsRef::Share(space);
    if (type == kQGMPaintConstant) {
      const float* values = nullptr;
      int32 count = 0;
      Call(&QGMPaintProcs::GetConstantValues, paint.get(), &values, &count);
      // The values are the colour components only; a space with alpha adds no value here.
      int32 components = 0;
      if (space) Call(&QGMColorSpaceProcs::NumColorComponents, space, &components);
      // Takes the smaller of what the paint offers and what the space needs: 5 values in a space
      // of 4 colour components keep 4. Without a space, or without values, n is 0 and nothing is
      // read.
      const int32 n = values ? std::clamp(std::min(count, components), 0, kQGMMaxComponents) : 0;
      fValues.assign(values, values + n);
      fHasValues = values != nullptr;
    } else if (type == kQGMPaintImage) {
      ZIBRef image = nullptr;
      int32 decode = 0;
      Call(&QGMPaintProcs::GetImageParameters, paint.get(), &image, &fImageMatrix, &decode);
      fImage = GraphicsRef::Share(image);
    }
  }

  bool GetOverprintFlag() const override { return fOverprint; }
  void GetMatrix(QRMatrix* out) const override {
    if (out) *out = fMatrix;
  }
  IPreflightArtworkCSInfo* QueryColorSpaceInfo() const override {
    IPreflightArtworkCSInfo* cs = CS();
    return cs ? InterfacePtr<IPreflightArtworkCSInfo>::Share(cs).forget() : nullptr;
  }
  uint32 GetPaintKind() const override { return uint32(fKind); }

  bool IsSingleInk(const double& tolerance) const override {
    IPreflightArtworkCSInfo* cs = CS();
    if (!cs) return false;
    InterfacePtr<IPreflightArtworkCSInfo> process(cs->QueryProcessColorSpace());
    if (process) {
      // The process space is tested before the paint's own family, so a spot colour built on RGB
      // or Lab is refused as well.
      const CSFamily pf = CSFamily(process->GetFamily());
      if (pf == CSFamily::kRGB || pf == CSFamily::kLab) return false;
    }
    const CSFamily family = CSFamily(cs->GetFamily());
    // The range test relies on the order of the CSFamily enumerators, so a family added between
    // kGray and kColorants would be let through here.
    if (fKind != PaintKind::kConstant || !fHasValues || family < CSFamily::kGray ||
        family > CSFamily::kColorants)
      return false;
    // Compared as floats, like the stored values, so an amount equal to the tolerance does not
    // count as above it.
    const float t = float(tolerance);
    uint32 below = 0, above = 0, counted = 0;
    for (int32 c : cs->GetComponentIndexes()) {
      // An index without a stored value is skipped and not counted, so it cannot spoil the
      // comparison with counted below.
      if (c < 0 || size_t(c) >= fValues.size()) continue;
      ++counted;
      if (fValues[size_t(c)] < kInkFloor) ++below;
      if (fValues[size_t(c)] > t) ++above;
    }
    // One ink must exceed the tolerance and all others must be practically zero. At tolerance
    // 0.02, amounts 0, 0, 0, 1 pass with one above and three below. With 0.01, 0, 0, 1 only two
    // are below, so the answer is false; all zeros fail because none is above.
    return counted > 0 && above == 1 && below == counted - 1;
  }

  bool IsOverprintedSingleInk(const double& tolerance) const override {
    return GetOverprintFlag() && IsSingleInk(tolerance);
  }

  bool IsWhite(const double& tolerance) const override {
    IPreflightArtworkCSInfo* cs = CS();
    // The empty list needs its own test, because the loop in all would accept it as white.
    if (fKind != PaintKind::kConstant || !fHasValues || !cs || fValues.empty()) return false;
    const double light = 1.0 - tolerance - kComparisonSlack, dark = tolerance + kComparisonSlack;
    auto all = [&](auto test) {
      for (float v : fValues)
        if (!test(double(v))) return false;
      return true;
    };
    // Light adds up in gray and RGB, so white means high values; inks darken, so white means low
    // ones. At tolerance 0.02 a gray of 0.99 is white, and so is CMYK 0, 0, 0.01, 0, but not 0, 0,
    // 0.03, 0.
    switch (CSFamily(cs->GetFamily())) {
      case CSFamily::kGray:
      case CSFamily::kRGB:
        return all([&](double v) { return v >= light; });
      case CSFamily::kCMYK:
      case CSFamily::kNChannel:
      case CSFamily::kColorants:
        return all([&](double v) { return v <= dark; });
      case CSFamily::kLab:
        return fValues.size() >= 3 && fValues[0] >= light && fValues[1] <= dark && fValues[2] <= dark;
      default:
        return false;
    }
  }

  uint32 GetColorValues(std::vector<double>* out) const override {
    // For a paint that is not constant the caller's list is left as it was, so go by the returned
    // count.
    if (fKind != PaintKind::kConstant || !fHasValues) return 0;
    if (out) out->assign(fValues.begin(), fValues.end());
    return uint32(fValues.size());
  }

  void GetImageBounds(int32 out[4]) const override {
    if (!out) return;
    out[0] = out[1] = out[2] = out[3] = 0;
    if (fImage) Call(&QGMImageProcs::GetBounds, fImage.get(), out);
  }

  void GetImageResolution(double* x, double* y) const override {
    if (x) *x = 0;
    if (y) *y = 0;
    if (!fImage) return;
    // Image pixels pass through the image's own matrix and then the paint's, so the scales are the
    // final size of one pixel.
    const QRMatrix placed = ToQR(fImageMatrix).Then(fMatrix);
    const double sx = placed.GetXScale(), sy = placed.GetYScale();
    // A zero or non-finite scale has no resolution; so has one whose quotient is not finite.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) return;
    // With 72 units to the inch, a pixel 0.24 units wide gives 72 / 0.24 = 300 pixels per inch.
    // The absolute value covers mirrored images. Both results are checked before either is
    // written, so a caller gets two values or two zeros.
    const double rx = std::abs(72.0 / sx), ry = std::abs(72.0 / sy);
    if (!std::isfinite(rx) || !std::isfinite(ry)) return;
    if (x) *x = rx;
    if (y) *y = ry;
  }

  uint32 GetImageBitsPerPixel() const override {
    if (!fImage) return 0;
    int32 bits = 0;
    Call(&QGMImageProcs::GetBitsPerPixel, fImage.get(), &bits);
    // A negative count would turn into a huge unsigned number, so it is raised to 0.
    return uint32(std::max(bits, 0));
  }

  bool HasOPIData() const override {
    // An EPS paint has its OPI data on the container, an ordinary image on the image itself, so
    // the two are asked in different places.
    if (fKind == PaintKind::kEPS && fPaint) {
      ZIBRef container = nullptr, image = nullptr;
      Call(&QGMPaintProcs::GetEPSParameters, fPaint.get(), &container, &image);
      if (!container) return false;
      ZIBRef opi = nullptr;
      Call(&QGMEPSContainerProcs::GetOPI, container, &opi);
      return OPIIsProxy(opi);
    }
    if (fKind == PaintKind::kImage && fImage) {
      ZIBRef opi = nullptr;
      Call(&QGMImageProcs::GetOPI, fImage.get(), &opi);
      return OPIIsProxy(opi);
    }
    return false;
  }

 private:
  IPreflightArtworkCSInfo* CS() const {
    if (!fCSMade) {
      // Set even when no info results, so a paint without a usable space, such as a pattern, is
      // settled after one try.
      fCSMade = true;
      if (fSpace) fCS.reset(artwork::CreateCSInfo(fSpace));
    }
    return fCS.get();
  }

  GraphicsRef fPaint;
  QRMatrix fMatrix;
  bool fOverprint = false;
  PaintKind fKind = PaintKind::kNone;
  GraphicsRef fSpace;
  mutable bool fCSMade = false;
  mutable InterfacePtr<IPreflightArtworkCSInfo> fCS;
  std::vector<float> fValues;
  bool fHasValues = false;
  GraphicsRef fImage;
  // Means something only while fImage is set; InitPaint does not clear it.
  QGMMatrix fImageMatrix;
};

const preflight::FactoryRecord<PreflightArtworkPaintInfo> gPaintInfoRecord{kPreflightArtworkPaintInfoImpl};

}  // namespace

// How a page item paints: fill and stroke with their swatches, tints, stroke weight and overprint,
// opacity and blending.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IGraphicStyle : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5893};
  enum BlendMode : int32 {
    kNormal = 0,
    kMultiply,
    kScreen,
    kOverlay,
    kSoftLight,
    kHardLight,
    kColorDodge,
    kColorBurn,
    kDarken,
    kLighten,
    kDifference,
    kExclusion,
    kHue,
    kSaturation,
    kColor,
    kLuminosity
  };
  // The swatch (kSwatchBoss) of the fill and the stroke; kInvalidUID for none.
  virtual UID GetFillSwatch() const = 0;
  virtual UID GetStrokeSwatch() const = 0;
  // Tints in percent (0 to 100).
  virtual QRReal GetFillTint() const = 0;
  virtual QRReal GetStrokeTint() const = 0;
  // In points; a stroke of weight 0 marks nothing.
  virtual QRReal GetStrokeWeight() const = 0;
  virtual bool16 GetOverprintFill() const = 0;
  virtual bool16 GetOverprintStroke() const = 0;
  // In percent (0 to 100).
  virtual QRReal GetOpacity() const = 0;
  virtual BlendMode GetBlendMode() const = 0;
};
constexpr IID kGraphicStyleIID = IGraphicStyle::kDefaultIID;

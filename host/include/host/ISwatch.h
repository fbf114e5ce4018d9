// A swatch: a named colour in a colour model; a spot swatch prints on an ink of its own.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ISwatch : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7937};
  enum ColorModel : int32 { kCMYK = 0, kRGB = 1, kLab = 2, kGray = 3 };
  virtual void GetName(QRString* name) const = 0;
  virtual ColorModel GetColorModel() const = 0;
  // CMYK and gray in percent, RGB 0 to 255, Lab L 0 to 100 and a, b -128 to 127.
  virtual std::vector<QRReal> GetColorValues() const = 0;
  virtual bool16 IsSpot() const = 0;
  // The spot ink (kInkBoss) of a spot swatch; kInvalidUID for a process swatch.
  virtual UID GetSpotInk() const = 0;
};
constexpr IID kSwatchIID = ISwatch::kDefaultIID;

// The document's measurement units, on its workspace: horizontal and vertical lengths, text sizes and
// stroke weights, in this order.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IUnitPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{4610};
  // Unit codes (IMeasurementUnits).
  enum Unit : int32 { kPoints = 0, kPicas = 1, kInches = 2, kMillimeters = 3, kCentimeters = 4 };
  virtual Unit GetHorizontalUnit() const = 0;
  virtual Unit GetVerticalUnit() const = 0;
  virtual Unit GetTextSizeUnit() const = 0;
  virtual Unit GetStrokeUnit() const = 0;
};
constexpr IID kUnitPrefsIID = IUnitPrefs::kDefaultIID;

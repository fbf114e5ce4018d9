// What a text attribute boss says about itself.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API ITextAttributeReport : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{562};
  // True for an attribute that changes nothing drawn or composed (such as the applied conditions).
  virtual bool16 IsWithoutVisibleEffect() const = 0;
  // True when the attribute holds the default value of its class.
  virtual bool16 HoldsDefaultValue() const = 0;
  // True for attributes a style can hold.
  virtual bool16 IsStyleAttribute() const = 0;
  virtual ClassID GetAttributeClass() const = 0;
  // "Name: value", e.g. "Point Size: 14 pt"; not translatable.
  virtual void GetDescription(QRString* out) const = 0;
};
constexpr IID kTextAttributeReportIID = ITextAttributeReport::kDefaultIID;

// A page item's flags: non-printing (shown but not printed or exported) and hidden (not drawn at all).
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IItemAttributes : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{28162};
  virtual bool16 IsNonPrinting() const = 0;
  virtual bool16 IsHidden() const = 0;
};
constexpr IID kItemAttributesIID = IItemAttributes::kDefaultIID;

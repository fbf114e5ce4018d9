// Colour questions asked of the utilities boss (UtilsBoss::QueryUtils).
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IInkUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31764};

  // True when the session works without colour management (colours print and show as their
  // numbers, profiles are not used). Colour management is on unless the host turns it off.
  virtual bool16 IsColorManagementOff() const = 0;
};
constexpr IID kInkUtilsIID = IInkUtils::kDefaultIID;

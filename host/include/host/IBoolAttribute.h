// The value of a boolean text attribute (overprints, underline, rules above and below).
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IBoolAttribute : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{6914};
  virtual bool16 GetBoolValue() const = 0;
};
constexpr IID kBoolAttributeIID = IBoolAttribute::kDefaultIID;

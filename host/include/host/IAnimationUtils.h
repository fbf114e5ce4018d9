// Whether a page item is animated (moves, fades or turns in an interactive export), on the
// utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IAnimationUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{132403};
  virtual bool16 IsAnimated(const UIDRef& item) const = 0;
};
constexpr IID kAnimationUtilsIID = IAnimationUtils::kDefaultIID;

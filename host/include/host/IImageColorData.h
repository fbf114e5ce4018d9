// How a placed image is coloured, on the image item (class 5890).
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IImageColorData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5918};

  // True when the image has no profile of its own (IImageProfile state 0) and one of the host's
  // working profiles colours it.
  virtual bool16 UsesWorkingProfile() const = 0;
};

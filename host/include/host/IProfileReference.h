// The colour profile a placed image uses, as an object of its own (IColorProfile, 31747), on the
// image item (class 5890).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IProfileReference : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31749};

  // The profile assigned by the document (the image's link), else the embedded one (the image
  // item itself); a ref with kInvalidUID when the image has no profile of its own.
  virtual UIDRef GetProfileRef() const = 0;
};

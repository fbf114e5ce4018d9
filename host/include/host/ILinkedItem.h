// A page item that shows a linked file (a placed image, PDF or EPS: classes 5890, 9473, 26113).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ILinkedItem : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35906};

  // The item's link (ILink, 35900); a ref with kInvalidUID when it has none.
  virtual UIDRef GetLinkRef() const = 0;
};

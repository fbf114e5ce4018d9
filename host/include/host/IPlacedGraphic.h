// A placed graphic (an image, PDF or EPS item: classes 5890, 9473, 26113).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRRect.h"

class QUILL_HOST_API IPlacedGraphic : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9629};

  // The extent the placed content fills, in the item's inner coordinates (its bounds).
  virtual QRRect GetContentBounds() const = 0;
};

// Facts of placed images, on the utilities boss (UtilsBoss::QueryUtils).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IImageUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{6001};

  // The image's resolution as placed: its pixels over the width and height of its bounds (the
  // item's inner coordinates, in inches), in 16.16 fixed point; false (0, 0) for an item that is no
  // image or whose file cannot be read.
  virtual bool16 GetResolution(const UIDRef& image, int32* xFixed, int32* yFixed) const = 0;
  // Spot channels of the image file (a TIFF's extra channels that are not alpha); 0 otherwise.
  virtual int32 GetSpotCount(const UIDRef& image) const = 0;
};

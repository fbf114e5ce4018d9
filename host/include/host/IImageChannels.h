// The channel description of a placed image, on the image item (class 5890).
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IImageChannels : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{6009};

  // The inks of a gray image printed as a monotone, duotone, tritone or quadtone (1 to 4); 0 for
  // an image without such a description. None of the formats the host reads (PNG, JPEG, TIFF)
  // carries one, so every image the host places answers 0.
  virtual int32 GetToneCount() const = 0;
};

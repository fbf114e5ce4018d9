// Attributes of a placed image by tag, read from its file, on the image item (class 5890).
#pragma once

#include "host/IQRUnknown.h"
#include "host/PlacedNumbers.h"

class QUILL_HOST_API IImageAttributes : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5895};

  // How many values the tag holds (placednum::kTagBitsPerSample: one per sample;
  // kTagColorCode: one); 0 for an unknown tag or when the image file cannot be read.
  virtual int32 CountTagValues(uint32 tag) const = 0;
  // Value `index` of the tag; false (and `value` untouched) when there is none.
  virtual bool16 GetTagValue(uint32 tag, int32 index, int32* value) const = 0;
};

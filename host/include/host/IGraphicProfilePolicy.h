// Whether a placed PDF or EPS has its own colour profiles used or ignored, on the graphic item
// (classes 9473 and 26113). The document states the CMYK policy of each placement ("placement",
// "cmykProfiles" in FORMAT.md); RGB profiles of placed graphics are always honoured.
#pragma once

#include "host/IQRUnknown.h"
#include "host/PlacedNumbers.h"

class QUILL_HOST_API IGraphicProfilePolicy : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31775};

  // For placednum::kPolicySpaceCMYK: kPolicyIgnore (1) or kPolicyHonor (0); for kPolicySpaceRGB:
  // kPolicyHonor; -1 for any other space.
  virtual int32 GetProfilePolicy(int32 space) const = 0;
};

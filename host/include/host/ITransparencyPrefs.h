// The document's transparency preferences, on its workspace: the colour space in which transparent
// objects are blended for output. Its IID is also the workspace protocol on which a change of them
// is announced.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ITransparencyPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{67596};
  // Blending-space codes.
  enum BlendingSpace : int32 { kBlendRGB = 2, kBlendCMYK = 3 };
  virtual int32 GetBlendingSpace() const = 0;
};
constexpr IID kTransparencyPrefsIID = ITransparencyPrefs::kDefaultIID;

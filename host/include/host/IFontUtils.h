// Font utilities on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IFontUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{16925};
  // True for the technologies whose fonts carry embedding permissions that must be honoured before a
  // font is copied: TrueType and the OpenType kinds (IQRFont::Technology 1, 6, 7 and 8). Type 1, CID,
  // composite, OCF and unknown technologies carry none.
  virtual bool16 NeedsPermissionTest(int8 technology) const = 0;
};
constexpr IID kFontUtilsIID = IFontUtils::kDefaultIID;

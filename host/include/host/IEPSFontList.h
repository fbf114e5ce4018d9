// The fonts of a placed EPS, from its structuring comments, on the EPS item (class 26113).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IEPSFontList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{26117};

  // Entry `index` (from 0) of the fonts the EPS needs (%%DocumentNeededResources, %%DocumentFonts,
  // less those it supplies) and of those it supplies (%%DocumentSuppliedResources); false when there
  // is no such entry (or the file cannot be read).
  virtual bool16 GetNeededFont(int32 index, QRString* name) const = 0;
  virtual bool16 GetSuppliedFont(int32 index, QRString* name) const = 0;
};

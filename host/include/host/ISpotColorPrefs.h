// How the document shows and converts its spot colours, on its workspace: by the standard Lab
// values of the spot inks or by each spot swatch's own alternate colour.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ISpotColorPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31781};
  enum SpotColorMode : int32 { kSpotsUseLabValues = 0, kSpotsUseAlternateValues = 1 };
  virtual int32 GetSpotColorMode() const = 0;
};
constexpr IID kSpotColorPrefsIID = ISpotColorPrefs::kDefaultIID;

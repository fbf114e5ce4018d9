// The colour profile a placed image uses, on the image item (class 5890): read from the image file
// (its embedded ICC profile, through lcms2) and from what the document assigns to the placement.
#pragma once

#include "host/IQRUnknown.h"
#include "host/PlacedNumbers.h"
#include "host/QRString.h"

class QUILL_HOST_API IImageProfile : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31756};

  // placednum::kProfileStateWorking (0, the working profile colours the image),
  // kProfileStateEmbedded (1, its embedded profile) or kProfileStateOverridden (2, the document
  // assigns another). An image whose file cannot be read answers 0 unless the document assigns one.
  virtual int32 GetProfileState() const = 0;
  // The description of the profile the image file embeds; empty when it embeds none (or the file
  // cannot be read).
  virtual void GetEmbeddedProfileName(QRString* name) const = 0;
};

// A colour profile a document uses: one of its working profiles (class kColorProfileBoss), the
// profile it assigns to a placed image (on the image's link) or the one an image embeds (on the
// image item). Names are read from the profile with lcms2.
#pragma once

#include "host/IQRUnknown.h"
#include "host/PlacedNumbers.h"
#include "host/QRString.h"

// The class of a document's working profiles (a host number).
constexpr ClassID kColorProfileBoss{36100};

class QUILL_HOST_API IColorProfile : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31747};

  // placednum::kProfileType...: 1 kept in a file, 2 embedded in a placed file, 3 the built-in sRGB,
  // 4 the default CMYK; 0 none.
  virtual int32 GetProfileType() const = 0;
  // A profile kept in a file: the file's absolute path (it need not exist); else empty.
  virtual QRString GetPath() const = 0;
  // The profile's description as lcms2 reads it; for a file that cannot be read, its file name.
  virtual void GetName(QRString* name) const = 0;
};

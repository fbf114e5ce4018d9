// A colour profile object: one ICC profile the colour settings (or a placed image) name, where it
// comes from, its file and its name. Profile objects live in the database of the workspace or
// document whose colour settings name them.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

constexpr ClassID kColorProfileBoss{31747};

class QUILL_HOST_API IColorProfile : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31747};

  // Where a profile comes from (GetProfileKind). 2 to 8 are the host's own profiles.
  enum Kind : int32 {
    kNoProfile = 0,
    kFileProfile = 1,       // an ICC file on disk (GetProfilePath)
    kBuiltInRGB = 2,        // the host's working sRGB profile
    kBuiltInCMYK = 3,       // the host's default CMYK profile
    kEmbeddedProfile = 4,   // kept inside a placed file or the document
  };
  virtual int32 GetProfileKind() const = 0;
  // The absolute path of a file profile (whether or not the file is there now); empty otherwise.
  virtual QRString GetProfilePath() const = 0;
  // The profile's description as the profile gives it (read with lcms2); for a file that cannot be
  // read, its file name. Not translatable.
  virtual QRString GetProfileName() const = 0;
};
constexpr IID kColorProfileIID = IColorProfile::kDefaultIID;

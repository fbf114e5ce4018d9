// The colour settings of a workspace (the session's, or a document's): its two source profiles, RGB
// and CMYK, by position. On the workspace boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IColorSettings : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31748};
  // The source profiles by index: 0 RGB, 1 CMYK.
  static constexpr uint32 kRGBSourceProfile = 0;
  static constexpr uint32 kCMYKSourceProfile = 1;

  // The position of the profile at `index`; -1 when the settings name none there.
  virtual int32 GetProfilePosition(uint32 index) const = 0;
  // The profile object (IColorProfile) at a position; a ref with kInvalidUID for an unknown one.
  virtual UIDRef GetProfileRef(int32 position) const = 0;
};
constexpr IID kColorSettingsIID = IColorSettings::kDefaultIID;

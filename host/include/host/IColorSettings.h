// The colour settings of a workspace (the session's, or a document's): whether colour management is
// on and the two source profiles, RGB and CMYK. On the workspace boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IDataBase;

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
  virtual bool16 IsColorManagementOn() const = 0;
};
constexpr IID kColorSettingsIID = IColorSettings::kDefaultIID;

// The host's ink and colour utilities, on the utilities boss.
class QUILL_HOST_API IInkUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31764};
  // True when the colour settings of the document (`db`; the session's for nil or a database that
  // is no document) switch colour management off.
  virtual bool16 IsColorManagementOff(IDataBase* db) const = 0;
};
constexpr IID kInkUtilsIID = IInkUtils::kDefaultIID;

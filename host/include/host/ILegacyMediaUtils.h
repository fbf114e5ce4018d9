// Whether a media item's file is in a format that current interactive exports no longer play, on
// the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ILegacyMediaUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{81927};
  // False for an item that is no media item.
  virtual bool16 IsLegacyMedia(const UIDRef& item) const = 0;
};
constexpr IID kLegacyMediaUtilsIID = ILegacyMediaUtils::kDefaultIID;

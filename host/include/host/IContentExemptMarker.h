// Carried by page items whose content is laid out by the item itself rather than placed by hand
// (text frames: their text content, columns and the items set in their text). Checks of where
// items lie on the page judge the item and leave its content alone.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IContentExemptMarker : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{83215};
};
constexpr IID kContentExemptMarkerIID = IContentExemptMarker::kDefaultIID;

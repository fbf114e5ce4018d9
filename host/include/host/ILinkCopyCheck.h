// Whether a link takes part in packaging, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ILinkCopyCheck : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35927};
  // True for a link whose resource is a file that exists now; false for URLs, embedded content,
  // missing files and anything that is not a link.
  virtual uint8 IsLinkToCopy(const UIDRef& link) const = 0;
};
constexpr IID kLinkCopyCheckIID = ILinkCopyCheck::kDefaultIID;

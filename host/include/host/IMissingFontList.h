// The fonts a document names that are not available, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IMissingFontList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15874};
  // The number of missing fonts (family and style pairs). `kind` 0 counts all; the host knows no other.
  virtual int32 GetMissingFontCount(int32 kind) const = 0;
  // The family and style of the missing font at `index`, in the order the document names its fonts;
  // false (outputs untouched) past the end.
  virtual bool16 GetMissingFont(int32 index, QRString* family, QRString* style) const = 0;
};
constexpr IID kMissingFontListIID = IMissingFontList::kDefaultIID;

// The names of page items as the host shows them, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IPageItemNameUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{132412};
  // The name the document gives the item (not translatable); empty when it has none or is no item.
  virtual void GetItemName(const UIDRef& item, QRString* name) const = 0;
};
constexpr IID kPageItemNameUtilsIID = IPageItemNameUtils::kDefaultIID;

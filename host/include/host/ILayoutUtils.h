// Where page items lie: the page that owns an item; on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ILayoutUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{2098};
  // The page an item lies on: the page of its spread whose bounds hold the centre of the item's
  // bounds, else the page its bounds overlap most. With `flags` 1, an item that lies on no page
  // answers its spread; with 0, kInvalidUID. A page answers itself; a spread, itself with flag 1.
  virtual UID GetOwnerPageUID(const UIDRef& item, int32 flags) const = 0;
};
constexpr IID kLayoutUtilsIID = ILayoutUtils::kDefaultIID;

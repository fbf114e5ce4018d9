// Bringing a page item into view in the host's view (on the utilities boss).
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class IDataBase;

class QUILL_HOST_API IShowItemUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35866};
  // Scrolls the view to the item: kSuccess, or kFailure when it is no page item of an open document.
  virtual ErrorCode ShowItem(IDataBase* db, UID item) = 0;
};

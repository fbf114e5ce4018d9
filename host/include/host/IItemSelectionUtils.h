// Selecting page items in the host's view (on the utilities boss). The host's view is a log of the
// selections and scroll-into-view requests made (host-internal: draw/HostView.h).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IItemSelectionUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{83250};
  // Replaces the selection with the item; false (nothing selected) when it is no page item of an open
  // document.
  virtual bool16 SelectItem(const UIDRef& item) = 0;
  virtual bool16 DeselectAll() = 0;
};

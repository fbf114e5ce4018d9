// Whether a page item shows and prints, taking its layer and its parents into account; on the
// utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IItemVisibilityUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11359};
  // Neither the item nor a parent is hidden, and its document layer is visible.
  virtual bool16 IsItemVisible(const UIDRef& item) const = 0;
  // Visible, neither the item nor a parent is non-printing, and its layer is printable.
  virtual bool16 IsItemPrinting(const UIDRef& item) const = 0;
  virtual bool16 IsItemOnVisibleLayer(const UIDRef& item) const = 0;
  // The item or a parent is marked non-printing (its layer is not asked).
  virtual bool16 IsNonPrinting(const UIDRef& item) const = 0;
};
constexpr IID kItemVisibilityUtilsIID = IItemVisibilityUtils::kDefaultIID;

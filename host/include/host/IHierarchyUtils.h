// Walking the item hierarchy, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"

class IRelatedObjects;

class QUILL_HOST_API IHierarchyUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11333};
  // The parent of the object whose hierarchy is given, as its IRelatedObjects with a reference: the
  // parent in the item hierarchy, or for an inline (which has none) the text frame that sets it; nil
  // for a spread, and for an inline that is not set.
  virtual IRelatedObjects* QueryParent(const IRelatedObjects* object) const = 0;
};
constexpr IID kHierarchyUtilsIID = IHierarchyUtils::kDefaultIID;

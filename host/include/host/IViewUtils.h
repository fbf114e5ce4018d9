// Views of layouts, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IViewUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{118846};
  // The view of a layout (ILayoutControlUtils::QueryLayoutControl), with a reference; nil for nil.
  virtual IQRUnknown* QueryView(const IQRUnknown* layout) const = 0;
};
constexpr IID kViewUtilsIID = IViewUtils::kDefaultIID;

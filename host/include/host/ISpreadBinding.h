// Where a spread is bound, on spreads and master spreads.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ISpreadBinding : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1328};
  // The binding is not known to the spread itself (ask IPageSizeUtils::GetSpreadBindingIndex).
  static constexpr uint32 kUnknownBinding = 0xFFFFFFFF;
  // The binding lies after the spread's last page.
  static constexpr uint32 kBindingAfterLastPage = 0xFFFFFFFE;
  // The index of the first page right of the binding: 0 for a spread that is not bound (single
  // pages), kBindingAfterLastPage when every page lies left of it, kUnknownBinding when the spread
  // cannot tell.
  virtual uint32 GetBindingIndex() const = 0;
};
constexpr IID kSpreadBindingIID = ISpreadBinding::kDefaultIID;

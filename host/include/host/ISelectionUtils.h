// Selections of views, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"

class ISelectionManager;
class ITableSelectionSuite;
class ITextSelectionSuite;

class QUILL_HOST_API ISelectionUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{90371};
  // With a reference; nil for nil.
  virtual ISelectionManager* QuerySelectionManager(const IQRUnknown* view) const = 0;
  virtual ITextSelectionSuite* QueryTextSelectionSuite(const ISelectionManager* manager) const = 0;
  virtual ITableSelectionSuite* QueryTableSelectionSuite(const ISelectionManager* manager) const = 0;
};
constexpr IID kSelectionUtilsIID = ISelectionUtils::kDefaultIID;

// Describing page sizes, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRPageSize.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IPageSizeUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1352};
  // The name of a standard size ("Letter", "Legal", "Tabloid", "A3", "A4", "A5", "B5"; within 0.5 pt,
  // either way up) of the output size, else its width and height in points ("500 x 500 pt", up to
  // three decimals). Not translatable.
  virtual void GetPageSizeDescription(const QRPageSize& size, QRString* description) const = 0;
  // The binding index of a spread or master spread (ISpreadBinding's answers, never its unknown one)
  // worked out from the document's page set-up; ISpreadBinding::kUnknownBinding for an object that
  // is no spread.
  virtual uint32 GetSpreadBindingIndex(const UIDRef& spread) const = 0;
};
constexpr IID kPageSizeUtilsIID = IPageSizeUtils::kDefaultIID;

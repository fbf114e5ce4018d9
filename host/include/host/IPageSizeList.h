// The page sizes a page-size service offers (the providers of service 1281 answer it).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRPageSize.h"
#include "host/QRString.h"

constexpr ServiceID kPageSizeService{1281};

class QUILL_HOST_API IPageSizeList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1283};
  virtual int32 GetPageSizeCount() const = 0;
  // The name (not translatable) and the size of the entry at `index`; false past the end.
  virtual bool16 GetNthPageSize(int32 index, QRString* name, QRPageSize* size) const = 0;
};
constexpr IID kPageSizeListIID = IPageSizeList::kDefaultIID;

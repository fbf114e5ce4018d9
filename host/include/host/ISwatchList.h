// The document's swatches in order, on the document's workspace.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ISwatchList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7945};
  virtual int32 GetSwatchCount() const = 0;
  virtual UID GetNthSwatchUID(int32 index) const = 0;
  virtual UID FindSwatch(const QRString& name) const = 0;
};
constexpr IID kSwatchListIID = ISwatchList::kDefaultIID;

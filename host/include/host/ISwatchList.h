// The document's swatches in order, on the document's workspace. The same number is the one the
// package inventory asks of an ink list's owner to find an ink by name: one interface serves both.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ISwatchList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7938};
  virtual int32 GetSwatchCount() const = 0;
  virtual UID GetNthSwatchUID(int32 index) const = 0;
  virtual UID FindSwatch(const QRString& name) const = 0;
  // The swatch at `index` with the workspace's database; a null reference past the end.
  virtual UIDRef GetNthSwatchRef(int32 index) const = 0;
  // The document's ink of that name (kInkBoss); kInvalidUID when there is none.
  virtual UID FindInk(const QRString& name) const = 0;
};
constexpr IID kSwatchListIID = ISwatchList::kDefaultIID;

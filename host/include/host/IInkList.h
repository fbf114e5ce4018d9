// The document's inks: the four process inks, then the spot inks in the order they were made, on
// the document's workspace. Drawings that collect inks hold it as their document's drawing
// preferences (the same IID).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IInkList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7941};
  virtual int32 GetInkCount() const = 0;
  virtual UID GetNthInkUID(int32 index) const = 0;
  virtual UID FindInk(const QRString& name) const = 0;
};
constexpr IID kInkListIID = IInkList::kDefaultIID;
constexpr IID kDocumentDrawPrefsIID = IInkList::kDefaultIID;

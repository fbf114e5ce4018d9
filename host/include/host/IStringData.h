// Standard command data: one string.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IStringData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{4151};
  virtual void Set(const QRString& value) = 0;
  // The null string until set.
  virtual QRString GetString() const = 0;
};
constexpr IID kCommandStringDataIID = IStringData::kDefaultIID;
constexpr ImplementationID kStringDataImpl{70116};

// The name of a named document object (swatches), under the IID the host notifies renames on.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IObjectName : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{332};
  virtual void GetName(QRString* name) const = 0;
};
constexpr IID kObjectNameIID = IObjectName::kDefaultIID;

// What makes a spread a master spread: its name, prefix and the master it is based on.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IMasterSpread : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5122};
  // "A-Master".
  virtual void GetName(QRString* name) const = 0;
  // "A": the name its pages carry.
  virtual void GetPrefix(QRString* prefix) const = 0;
  // The master this one is based on, kInvalidUID when none.
  virtual UID GetBasedOn() const = 0;
};
constexpr IID kMasterSpreadIID = IMasterSpread::kDefaultIID;

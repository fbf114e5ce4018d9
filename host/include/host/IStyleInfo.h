// A style of any kind: its name, the style it is based on, and the attributes it sets itself.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class AttributeBossList;

class QUILL_HOST_API IStyleInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{536};
  // The style's name, not translatable.
  virtual void GetName(QRString* out) const = 0;
  // The style it is based on; kInvalidUID for a root style and for a style based on none.
  virtual UID GetBasedOn() const = 0;
  // The attributes the style sets itself (not those it inherits).
  virtual void GetOwnAttributes(AttributeBossList* out) const = 0;
  virtual bool16 IsRootStyle() const = 0;
};
constexpr IID kStyleInfoIID = IStyleInfo::kDefaultIID;

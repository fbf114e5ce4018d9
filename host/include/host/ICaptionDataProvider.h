// A provider of the facts caption variables show (a kCaptionDataProviderService provider).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ICaptionDataProvider : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35920};
  // The provider's name, translatable.
  virtual void GetName(QRString* out) const = 0;
  // The fact `field` of the link (ILink in `link`'s database) as text; false when the link's file
  // does not give it.
  virtual bool16 GetData(const UIDRef& link, const QRString& field, QRString* out) const = 0;
};
constexpr IID kCaptionDataProviderIID = ICaptionDataProvider::kDefaultIID;

// The document's layers, bottom first, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ILayerList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{769};
  virtual int32 GetCount() const = 0;
  // The layer (kDocumentLayerBoss) at `index`, as its IDocumentLayer with a reference added; nil
  // past the end.
  virtual IQRUnknown* QueryLayer(int32 index) const = 0;
  virtual UID GetNthLayerUID(int32 index) const = 0;
  virtual int32 GetLayerIndex(UID layer) const = 0;
  virtual UID FindByName(const QRString& name) const = 0;
};
constexpr IID kLayerListIID = ILayerList::kDefaultIID;

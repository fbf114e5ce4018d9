// The layers (optional-content groups) of a placed PDF, on the PDF item (class 9473): each layer's
// name and visibility as the file sets it (qpdf), and the visibility the document gives it.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IPlacedLayerList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{6003};

  // In the file's order; 0 when the file has none or cannot be read.
  virtual int32 GetLayerCount() const = 0;
  // Empty for an index out of range.
  virtual void GetLayerName(int32 index, QRString* name) const = 0;
  // The visibility the file's default configuration gives the layer.
  virtual bool16 GetFileVisibility(int32 index) const = 0;
  // The visibility the document sets: its override for the layer's name, else the file's.
  virtual bool16 GetDocumentVisibility(int32 index) const = 0;
};

// A document layer: name, visibility, printability and lock.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

// Callers can read the name and three flags here, but visibility is the only one they can change.
class QUILL_HOST_API IDocumentLayer : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{770};
  virtual void GetName(QRString* name) const = 0;
  virtual bool16 IsVisible() const = 0;
  virtual void SetVisible(bool16 visible) = 0;
  // Separate from visibility: kDrawScopeDrawOption 2 asks for visible layers, 3 for those visible
  // and printing.
  virtual bool16 IsPrintable() const = 0;
  virtual bool16 IsLocked() const = 0;
};
constexpr IID kDocumentLayerIID = IDocumentLayer::kDefaultIID;

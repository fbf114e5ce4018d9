// A spread layer: the items of one document layer on one spread.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ISpreadLayer : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{771};
  // The document layer (kDocumentLayerBoss) this spread layer belongs to.
  virtual UID GetDocLayerUID() const = 0;
  // The layer tests: A, the layer holds guides rather than content (never, in this host); B, its
  // document layer is shown; C, its document layer prints.
  virtual bool16 LayerTestA() const = 0;
  virtual bool16 LayerTestB() const = 0;
  virtual bool16 LayerTestC() const = 0;
};
constexpr IID kSpreadLayerIID = ISpreadLayer::kDefaultIID;

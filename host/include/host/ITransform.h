// A page item's own transform: inner coordinates to its parent's.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRMatrix.h"

class QUILL_HOST_API ITransform : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11271};
  // Inner to parent. For a page: page coordinates to spread (pasteboard) coordinates.
  virtual QRMatrix GetInnerToParentMatrix() const = 0;
  // The same matrix under the name the page rules read it by.
  QRMatrix GetTransformMatrix() const { return GetInnerToParentMatrix(); }
};
constexpr IID kTransformIID = ITransform::kDefaultIID;

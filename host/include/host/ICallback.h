// What a drawing for inspection calls for every item it draws.
#pragma once

#include "host/QRMatrix.h"

class IQRUnknown;

class QUILL_HOST_API ICallback {
 public:
  // `item` is the drawn item's IPageItem (no reference is added: hold it only during the call);
  // `innerToDrawing` maps the item's inner coordinates into the drawing's (the matrix the drawing
  // was asked for, times the item's own transforms).
  virtual void Callback(IQRUnknown* item, const QRMatrix& innerToDrawing) = 0;
  // The draw helper (an IOffscreenPort boss) whose options, page area and draw events the drawing
  // uses, with a reference; nil (the default) draws with no draw options and no page area.
  virtual IQRUnknown* QueryDrawPort() const { return nullptr; }
  virtual ~ICallback() = default;
};

// The drawing walk behind IPageItem::Draw (flags in host/IPageItem.h). Host-internal.
#pragma once

#include "host/IDataBase.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

class ICallback;

namespace hostdoc {

// Draws one item and what it holds; `parentToDrawing` maps the item's parent space into the drawing.
// With `clip`, only items whose bounds touch it are reported (their children are still walked).
void DrawItem(IDataBase* db, UID item, const QRMatrix& parentToDrawing, ICallback* cb, int32 flags,
              const QRRect* clip);
void DrawSpreadLayer(IDataBase* db, UID spreadLayer, const QRMatrix& toDrawing, ICallback* cb, int32 flags,
                     const QRRect* clip);
// A spread, or only what touches `onlyPage` of it (with that page's master items) when it is valid.
void DrawSpread(IDataBase* db, UID spread, const QRMatrix& toDrawing, ICallback* cb, int32 flags,
                UID onlyPage);

}  // namespace hostdoc

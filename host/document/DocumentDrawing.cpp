// Drawing the items of spreads, spread layers, pages and page items for inspection: the host's
// drawing walk (host/draw) with a callback for every item drawn.
#include "document/DocumentDrawing.h"

#include "draw/DrawWalk.h"

namespace hostdoc {

void DrawItem(IDataBase* db, UID item, const QRMatrix& parentToDrawing, ICallback* cb, int32 flags,
              const QRRect* clip) {
  hostdraw::InspectionRequest r;
  r.db = db, r.root = item, r.kind = hostdraw::DrawRoot::kItem, r.toDrawing = parentToDrawing;
  r.callback = cb, r.flags = flags;
  if (clip) r.clip = *clip;
  hostdraw::DrawForInspection(r);
}

void DrawSpreadLayer(IDataBase* db, UID spreadLayer, const QRMatrix& toDrawing, ICallback* cb, int32 flags,
                     const QRRect* clip) {
  hostdraw::InspectionRequest r;
  r.db = db, r.root = spreadLayer, r.kind = hostdraw::DrawRoot::kSpreadLayer, r.toDrawing = toDrawing;
  r.callback = cb, r.flags = flags;
  if (clip) r.clip = *clip;
  hostdraw::DrawForInspection(r);
}

void DrawSpread(IDataBase* db, UID spread, const QRMatrix& toDrawing, ICallback* cb, int32 flags, UID onlyPage) {
  hostdraw::InspectionRequest r;
  r.db = db, r.toDrawing = toDrawing, r.callback = cb, r.flags = flags;
  r.root = onlyPage.IsValid() ? onlyPage : spread;
  r.kind = onlyPage.IsValid() ? hostdraw::DrawRoot::kPage : hostdraw::DrawRoot::kSpread;
  hostdraw::DrawForInspection(r);
}

}  // namespace hostdoc

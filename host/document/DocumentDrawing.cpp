// Drawing the items of spreads, spread layers, pages and page items for inspection: the walk in paint
// order with the drawing flags, calling the caller's callback for every item drawn.
#include "document/DocumentDrawing.h"

#include <algorithm>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/ICallback.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"

namespace hostdoc {

// ---- drawing --------------------------------------------------------------------------------------

namespace {

bool LayerPasses(IDataBase* db, UID docLayer, int32 flags) {
  auto* l = PeekData<LayerData>(db, docLayer, kLayerDataIID);
  if (!l) return true;
  if ((flags & DrawFlags::kSkipHiddenLayers) && !l->Read().visible) return false;
  if ((flags & DrawFlags::kSkipNonPrintingLayers) && !l->Read().printable) return false;
  return true;
}

}  // namespace

// Draws one item and what it holds; `parentToDrawing` maps the item's parent space into the drawing.
void DrawItem(IDataBase* db, UID item, const QRMatrix& parentToDrawing, ICallback* cb, int32 flags,
              const QRRect* clip) {
  auto* d = PeekData<ItemData>(db, item, kItemDataIID);
  if (!d) return;
  const ItemFields& f = d->Read();
  if (f.hidden) return;
  if (f.nonPrinting && (flags & DrawFlags::kSkipNonPrintingItems)) return;
  const QRMatrix m = f.transform.Then(parentToDrawing);
  InterfacePtr<IQRUnknown> pi(db->Instantiate(item, kPageItemIID));
  if (pi && (!clip || m.Transform(f.bounds).Intersects(*clip))) cb->Callback(pi.get(), m);
  for (UID c : f.children) DrawItem(db, c, m, cb, flags, clip);
  // A text frame's inlines are drawn with it, where its text sets them.
  if (f.kind == int32(qdoc::ItemKind::kTextFrame)) {
    for (UID in : InlinesOfFrame(db, item)) {
      const std::optional<InlinePlacement> at = PlaceInline(db, in);
      InterfacePtr<IRelatedObjects> kids(static_cast<IRelatedObjects*>(db->Instantiate(in, kRelatedObjectsIID)));
      if (!at || at->frame != item || !kids) continue;
      for (int32 k = 0; k < kids->GetChildCount(); ++k)
        DrawItem(db, kids->GetChildUID(k), at->toFrame.Then(m), cb, flags, clip);
    }
  }
}

void DrawSpreadLayer(IDataBase* db, UID spreadLayer, const QRMatrix& toDrawing, ICallback* cb, int32 flags,
                     const QRRect* clip) {
  auto* d = PeekData<SpreadLayerData>(db, spreadLayer, kSpreadLayerDataIID);
  if (!d || !LayerPasses(db, d->Read().docLayer, flags)) return;
  for (UID item : d->Read().items) DrawItem(db, item, toDrawing, cb, flags, clip);
}

// Master items of `masterSpread` that fall to the page at `pageIndex` of a spread, placed where
// that page is: master page coordinates to the page's. Masters based on masters draw those first.
namespace {

void DrawMasterForPage(IDataBase* db, UID masterSpread, size_t pageIndex, const QRMatrix& pageToDrawing,
                       ICallback* cb, int32 flags, const QRRect* clip, int depth) {
  auto* m = PeekData<SpreadData>(db, masterSpread, kSpreadDataIID);
  if (!m || m->Read().pages.empty() || depth > 16) return;
  if (m->Read().basedOn.IsValid())
    DrawMasterForPage(db, m->Read().basedOn, pageIndex, pageToDrawing, cb, flags, clip, depth + 1);
  const size_t mi = std::min(pageIndex, m->Read().pages.size() - 1);
  auto* mp = PeekData<PageData>(db, m->Read().pages[mi], kPageDataIID);
  if (!mp) return;
  const QRMatrix& t = mp->Read().toSpread;
  // The master page's spread-to-page matrix is the inverse of its translation-only placement.
  const QRMatrix masterToPage(1, 0, 0, 1, -t.Tx(), -t.Ty());
  const QRMatrix toDrawing = masterToPage.Then(pageToDrawing);
  for (UID sl : m->Read().layers) DrawSpreadLayer(db, sl, toDrawing, cb, flags, clip);
}

}  // namespace

void DrawSpread(IDataBase* db, UID spread, const QRMatrix& toDrawing, ICallback* cb, int32 flags,
                UID onlyPage) {
  auto* s = PeekData<SpreadData>(db, spread, kSpreadDataIID);
  if (!s) return;
  const bool masters = (flags & DrawFlags::kDrawMasterItems) && !(flags & DrawFlags::kSkipMasterItems);
  QRRect clipRect;
  const QRRect* clip = nullptr;
  for (size_t i = 0; i < s->Read().pages.size(); ++i) {
    UID page = s->Read().pages[i];
    if (onlyPage.IsValid() && page != onlyPage) continue;
    auto* p = PeekData<PageData>(db, page, kPageDataIID);
    if (!p) continue;
    const QRMatrix pageToDrawing = p->Read().toSpread.Then(toDrawing);
    if (onlyPage.IsValid()) {
      clipRect = pageToDrawing.Transform(p->Read().bounds);
      clip = &clipRect;
    }
    if (masters && p->Read().master.IsValid()) {
      DrawMasterForPage(db, p->Read().master, i, pageToDrawing, cb, flags, clip, 0);
    }
  }
  for (UID sl : s->Read().layers) DrawSpreadLayer(db, sl, toDrawing, cb, flags, clip);
}

}  // namespace hostdoc

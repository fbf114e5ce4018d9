// A page item: anything that lies on a spread (pages, spread layers, frames, groups, placed graphics)
// and can be drawn for inspection.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

class ICallback;

// Flags of IPageItem::Draw (and of IDrawMgr::Draw). A drawing walks the object's items in paint order
// (document layers from the bottom, items in their order) and calls the callback for every item it
// draws, nested ones included, parents before their children. Items marked hidden are never drawn
// (an inspection, kInspection, reports them all the same).
// Every drawing asks its draw-event handlers about each item (host/DrawEvents.h): an item a handler
// answers for is left out, which is how non-printing items leave a drawing while a plug-in's
// non-printing watch is on.
namespace DrawFlags {
constexpr int32 kNone = 0;
// Leave out the items of hidden document layers.
constexpr int32 kSkipHiddenLayers = 0x4;
// A drawing for output (it begins with draw event 10501 instead of 10500).
constexpr int32 kDrawForOutput = 0x200;
// Drawing a page: also draw the items of the page's master spread (its master page), below the
// spread's own items.
constexpr int32 kDrawMasterItems = 0x10;
// With kDrawMasterItems: leave the master items out after all.
constexpr int32 kSkipMasterItems = 0x20;
// Leave out the items of non-printing document layers.
constexpr int32 kSkipNonPrintingLayers = 0x100;
// So an ink collection over all content is 0x210 and over visible, printing content 0x314.
// Report every item the drawing reaches, hidden ones included (the callback decides what to keep).
constexpr int32 kInspection = 0x400;
}  // namespace DrawFlags

class QUILL_HOST_API IPageItem : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5834};

  // Bounds kinds of GetBounds.
  static constexpr int32 kPathBounds = 1;
  static constexpr int32 kStrokeBounds = 2;
  // What the item marks on paper: the stroke bounds (the path bounds for an item without stroke).
  static constexpr int32 kVisibleBounds = 3;

  // The item's bounds in the space `innerTo` maps its inner coordinates to (identity: inner). A page
  // and a spread layer answer in their spread's (pasteboard) coordinates instead, mapped by `innerTo`:
  // they are drawn as part of their spread, so their bounds compare with what a drawing of the spread
  // reports under the same matrix.
  virtual QRRect GetBounds(const QRMatrix& innerTo, int32 kind) const = 0;
  // Draws this object's items (for a spread, its spread layers; for a spread layer, its items; for a
  // page, the items of its spread that touch the page; for any other item, itself and what it holds)
  // with `toDrawing` mapping pasteboard coordinates into the drawing's, calling `callback` for each.
  virtual void Draw(const QRMatrix& toDrawing, ICallback* callback, int32 flags) = 0;
};
constexpr IID kPageItemIID = IPageItem::kDefaultIID;

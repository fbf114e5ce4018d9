// The draw events the host's drawing sends to draw-event handlers, and the data that goes with each.
//
// A drawing (a spread, a page area, an item drawn for inspection) sends, in this order:
//   10500 kDrawBeginEvent (10501 kPrintDrawBeginEvent instead for a drawing for output, draw flag 0x200),
//   10567 kDrawItemsBeginEvent;
//   for every page item it reaches: 10518 kDrawItemQueryEvent (10548 in a nested drawing): a handler
//   answering true leaves the item out, what it holds included; then 10519 kItemBeginEvent, the item's
//   fill between 10571/10572, its content, its stroke between 10573/10574, and 10520 kItemEndEvent;
//   10568 kDrawItemsEndEvent, 10502 kDrawEndEvent.
// A placed graphic drawn as its low-resolution proxy (an EPS as its preview or gray box, a placed PDF
// or EPS whose file cannot be read as a proxy of its stated size) has the proxy's marks between
// 10575 kGraphicProxyBeginEvent and 10576 kGraphicProxyEndEvent, inside the item's events.
// A drawing started while another one runs is nested: it sends 10540 kNestedDrawBeginEvent and, at its
// end, 10541 kNestedDrawEndEvent instead of the four outer events. The closing events are sent on
// every path: when the drawing completes, when it is interrupted and when a procedure fails.
#pragma once

#include "host/IDs.h"
#include "host/QRMatrix.h"

namespace drawids {
struct DrawEventTag {};
}  // namespace drawids
using DrawEventID = IDValue<drawids::DrawEventTag>;

constexpr DrawEventID kDrawBeginEvent{10500};
constexpr DrawEventID kPrintDrawBeginEvent{10501};
constexpr DrawEventID kDrawEndEvent{10502};
constexpr DrawEventID kDrawItemQueryEvent{10518};
constexpr DrawEventID kItemBeginEvent{10519};
constexpr DrawEventID kItemEndEvent{10520};
constexpr DrawEventID kNestedDrawBeginEvent{10540};
constexpr DrawEventID kNestedDrawEndEvent{10541};
constexpr DrawEventID kNestedDrawItemQueryEvent{10548};
constexpr DrawEventID kDrawItemsBeginEvent{10567};
constexpr DrawEventID kDrawItemsEndEvent{10568};
constexpr DrawEventID kFillBeginEvent{10571};
constexpr DrawEventID kFillEndEvent{10572};
constexpr DrawEventID kStrokeBeginEvent{10573};
constexpr DrawEventID kStrokeEndEvent{10574};
constexpr DrawEventID kGraphicProxyBeginEvent{10575};
constexpr DrawEventID kGraphicProxyEndEvent{10576};

class IQRUnknown;
class ShellGraphicsContext;

// What a handler is given with an event; it lives for the call only.
class QUILL_HOST_API DrawEventData {
 public:
  DrawEventData(IQRUnknown* item, ShellGraphicsContext* context, IQRUnknown* object, int32 flags,
                const QRMatrix& itemToDrawing)
      : fItem(item), fContext(context), fObject(object), fFlags(flags), fMatrix(itemToDrawing) {}

  // The page item being drawn (its IPageItem, no reference added); nil for the drawing's own events.
  IQRUnknown* GetItem() const { return fItem; }
  // The drawing: its draw port, draw options and dispatcher. Nil for a drawing made without a draw
  // helper (such a drawing has no draw options).
  ShellGraphicsContext* GetGraphicsContext() const { return fContext; }
  // The object that carries the drawing's draw options (the draw helper boss; for 10540, that of
  // the nested drawing); nil when it has none.
  IQRUnknown* GetObject() const { return fObject; }
  int32 GetDrawFlags() const { return fFlags; }
  // The item's inner coordinates to the drawing's.
  const QRMatrix& GetItemMatrix() const { return fMatrix; }

 private:
  IQRUnknown* fItem;
  ShellGraphicsContext* fContext;
  IQRUnknown* fObject;
  int32 fFlags;
  QRMatrix fMatrix;
};

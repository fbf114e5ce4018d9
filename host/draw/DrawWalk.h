// The host's drawing of spreads, pages, spread layers and page items: the walk in paint order with
// the draw flags and the draw helper's options, the draw events around the drawing and every item,
// interruption, and either a callback per item (a drawing for inspection) or the items' marks
// recorded into the helper's target port. Host-internal.
#pragma once

#include <optional>

#include "host/ICallback.h"
#include "host/IDataBase.h"
#include "host/QRMatrix.h"
#include "host/UID.h"

class IDrawMgr;
class IDrwEvtDispatcher;
class ShellGraphicsContext;

namespace hostdraw {

enum class DrawOutcome { kComplete, kInterrupted, kFailed, kNotDrawn };

enum class DrawRoot { kSpread, kPage, kSpreadLayer, kItem };

struct InspectionRequest {
  IDataBase* db = nullptr;
  UID root;
  DrawRoot kind = DrawRoot::kSpread;
  // The root's coordinates to the drawing's: pasteboard coordinates for a spread, page and spread
  // layer, the item's parent's for an item.
  QRMatrix toDrawing;
  ICallback* callback = nullptr;
  int32 flags = 0;
  // Only items whose bounds touch this area (drawing coordinates) are reported; what they hold is
  // still walked.
  std::optional<QRRect> clip;
};

// IPageItem::Draw: calls the callback for every item drawn, with the draw options, page area and
// interrupter of the draw helper the callback names (ICallback::QueryDrawPort), if any.
DrawOutcome DrawForInspection(const InspectionRequest& request);

// IDrawMgr::Draw of a draw helper: records the item's marks into the helper's target port.
DrawOutcome DrawWithHelper(IDrawMgr* helper, const UIDRef& item, ShellGraphicsContext* context, int32 flags);

// The session's draw-event dispatcher (not counted); nil without a session.
IDrwEvtDispatcher* SessionDispatcher();

}  // namespace hostdraw

// Drawing utilities (on the utilities boss): the bounds of a list of pages, and the drawing of a
// page's area with an ink collector.
#pragma once

#include "host/ICallback.h"
#include "host/IQRUnknown.h"
#include "host/QRRect.h"
#include "host/UID.h"

class IGeometry;
class IInkResourceData;
class IPageItem;

class QUILL_HOST_API IDrawingUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11354};

  // The union of the pages' bounds in pasteboard (spread) coordinates; an empty rectangle for an
  // empty list or pages that cannot be found. Pages of several spreads are taken each in its own
  // spread's coordinates.
  virtual QRRect GetPagesBounds(const UIDList& pages) const = 0;

  // Draws what `parent` (the page's parent page item: its spread) holds that touches the page's area
  // (`page`, its geometry), through `port` (a draw helper boss, class kOffscreenPortBoss), calling
  // `collector` for every item drawn, with the draw flags of IPageItem.h. The page's master items are
  // drawn with kDrawMasterItems. False when an argument is missing.
  virtual bool16 DrawPageArea(IQRUnknown* port, const IGeometry* page, IPageItem* parent, ICallback* collector,
                              int32 flags) const = 0;
};
constexpr IID kDrawingUtilsIID = IDrawingUtils::kDefaultIID;

// The ink collector of a drawing: every item drawn reports its inks (IItemInks) to the ink-resource
// data it was made over (not counted).
class QUILL_HOST_API InkResourceCollector : public ICallback {
 public:
  explicit InkResourceCollector(IInkResourceData* data) : fData(data) {}
  void Callback(IQRUnknown* item, const QRMatrix& innerToDrawing) override;

 private:
  IInkResourceData* fData;
};

// Page tiling of a multi-page drawing into one target port (on the utilities boss): once given the
// target, each page-area drawing into it becomes a tile of its own, a group in the page's coordinates
// (the page's transform as its matrix, the page's area as its clip), instead of marks in the spread's
// coordinates clipped to the page.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QGMTypes.h"

class QUILL_HOST_API IPageTileUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31767};
  // Tiles the drawings into `target` (a GState or capture port) from now on; a nil target stops tiling
  // every target. A port is tiled until it goes.
  virtual void SetTileTarget(ZIBRef target) = 0;
  virtual bool16 IsTiled(ZIBRef target) const = 0;
};
constexpr IID kPageTileUtilsIID = IPageTileUtils::kDefaultIID;

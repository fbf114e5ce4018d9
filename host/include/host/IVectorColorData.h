// Colour facts of a placed PDF or EPS, on the graphic item (classes 9473 and 26113): read from the
// file (the placed PDF page's content, the EPS's structuring comments).
#pragma once

#include "host/IQRUnknown.h"
#include "host/PlacedNumbers.h"
#include "host/QRString.h"

class QUILL_HOST_API IVectorColorData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{26125};

  // True when the graphic carries no colour profile of its own (no ICC-based colour space and no
  // output intent in a PDF; an EPS never does), so the working profiles colour it.
  virtual bool16 UsesWorkingProfile() const = 0;
  // The process colour model the graphic paints in (placednum::kColor...): CMYK when it paints in
  // CMYK, else RGB, else Lab, else gray; 0 when it paints nothing or cannot be read.
  virtual int32 GetColorCode() const = 0;
  // Spot colours (separation and DeviceN colorants other than process; an EPS's custom colours).
  virtual int32 GetSpotCount() const = 0;
  // The lowest resolution (pixels per inch, in the placed page's own units) of the images the
  // placed PDF page draws; false when it draws none (and for an EPS).
  virtual bool16 GetResolution(QRReal* x, QRReal* y) const = 0;
};

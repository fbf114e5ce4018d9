// A placed PDF as the document places it, on the PDF item (class 9473): the page it shows and what
// the file holds (qpdf).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRRect.h"

class QUILL_HOST_API IPlacedPDFData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9475};

  // The page placed, from 1 ("placement", "page"; 1 by default).
  virtual int32 GetPageNumber() const = 0;
  // Pages in the file; 0 when it cannot be read.
  virtual int32 GetPageCount() const = 0;
  // True when the file has layers (optional-content groups).
  virtual bool16 HasLayers() const = 0;
  // The placed page's crop box in points (x0, y0, x1, y1 as the file's user space has them, y up);
  // false when the page is not in the file.
  virtual bool16 GetCropBox(QRRect* box) const = 0;
};

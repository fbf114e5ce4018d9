// The format of a placed file, read from its first bytes, on placed graphic items (classes 5890,
// 9473 and 26113).
#pragma once

#include "host/IQRUnknown.h"
#include "host/PlacedNumbers.h"

class QUILL_HOST_API IPlacedFileFormat : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5899};

  // placednum::kFormatPDF (37377), kFormatPNG, kFormatJPEG, kFormatTIFF or kFormatEPS; kFormatUnknown
  // when the file cannot be read or is none of these.
  virtual uint32 GetFormatType() const = 0;
};

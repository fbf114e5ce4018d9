// Formatter objects: each writes one kind of value as a user reads it. Made with CreateObject by the
// class of the kind; each answers IValueFormat.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

// Scale factors in per cent ("100%"), horizontal and vertical lengths and a tile overlap (all three
// in points: "612 pt").
constexpr ClassID kScaleFormatBoss{7142};
constexpr ClassID kWidthFormatBoss{7143};
constexpr ClassID kHeightFormatBoss{7144};
constexpr ClassID kTileOverlapFormatBoss{7145};

class QUILL_HOST_API IValueFormat : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7013};
  // The value as text, not translatable: up to three decimals, trailing zeros dropped.
  virtual QRString FormatValue(QRReal value) const = 0;
};
constexpr IID kValueFormatIID = IValueFormat::kDefaultIID;

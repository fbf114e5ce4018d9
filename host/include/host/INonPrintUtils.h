// The host's questions on a page item's graphic attributes, on the utilities boss: whether the item
// prints, and whether its fill, its stroke and the gaps of its stroke overprint.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"

class IItemAttributes;

class QUILL_HOST_API INonPrintUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5849};
  // Sets `*nonPrinting` to 1 when the item whose attributes these are does not print: it or a parent
  // is marked non-printing, or its document layer is not printable; else 0. Nil attributes give 0.
  virtual void TestNonPrinting(int32* nonPrinting, const IItemAttributes* attributes) const = 0;
  // The item's own overprint settings, each into `*overprint` (kTrue or kFalse). kSuccess, or
  // kInvalidParameterError (and `*overprint` untouched) for a nil out value and for attributes that
  // are no page item's.
  virtual ErrorCode GetFillOverprint(bool16* overprint, const IItemAttributes* attributes) const = 0;
  virtual ErrorCode GetStrokeOverprint(bool16* overprint, const IItemAttributes* attributes) const = 0;
  virtual ErrorCode GetGapOverprint(bool16* overprint, const IItemAttributes* attributes) const = 0;
};
constexpr IID kNonPrintUtilsIID = INonPrintUtils::kDefaultIID;

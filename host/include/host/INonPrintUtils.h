// The host's non-printing test of a page item, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"

class IItemAttributes;

class QUILL_HOST_API INonPrintUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5849};
  // Sets `*nonPrinting` to 1 when the item whose attributes these are does not print: it or a parent
  // is marked non-printing, or its document layer is not printable; else 0. Nil attributes give 0.
  virtual void TestNonPrinting(int32* nonPrinting, const IItemAttributes* attributes) const = 0;
};
constexpr IID kNonPrintUtilsIID = INonPrintUtils::kDefaultIID;

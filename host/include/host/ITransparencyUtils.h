// Transparency questions about page items: an item's opacity (on the utilities boss), and whether
// it uses transparency other than its opacity (on the document boss).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IPageItem;

class QUILL_HOST_API ITransparencyUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{67608};
  // Writes the item's opacity in per cent (0 to 100) into `*percent`; leaves it alone (and answers
  // false) for an object that paints nothing of its own (no page item).
  virtual bool16 GetOpacity(const UIDRef& item, QRReal* percent) const = 0;
};
constexpr IID kTransparencyUtilsIID = ITransparencyUtils::kDefaultIID;

class QUILL_HOST_API INonOpacityTest : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{67594};
  // Non-zero when the item blends with what lies below it other than by its opacity: a blend mode
  // other than normal, or placed content that holds transparency itself (a PDF with soft masks,
  // transparency groups, blend modes or constant alpha). `a` and `b` are 0.
  virtual int32 TestItem(const IPageItem* item, int32 a, int32 b) const = 0;
};
constexpr IID kNonOpacityTestIID = INonOpacityTest::kDefaultIID;

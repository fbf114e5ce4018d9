// Selecting text, through a selection manager (ISelectionUtils::QueryTextSelectionSuite).
#pragma once

#include "host/IQRUnknown.h"
#include "host/RangeData.h"
#include "host/UID.h"

class QUILL_HOST_API ITextSelectionSuite : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70237};
  // Selects `range` of the story (an insertion point when it is empty), clipped to the story; with
  // `scroll`, the view scrolls to show `scrollTarget`. False for a story the document does not have.
  virtual bool16 SelectText(const UIDRef& story, const RangeData& range, bool16 scroll,
                            const RangeData& scrollTarget) = 0;
};
constexpr IID kTextSelectionSuiteIID = ITextSelectionSuite::kDefaultIID;

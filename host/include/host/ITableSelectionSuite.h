// Selecting table cells, through a selection manager (ISelectionUtils::QueryTableSelectionSuite).
#pragma once

#include "host/GridArea.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ITableSelectionSuite : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70238};
  // Selects `area` of the table model (clipped to the table); `flags` is 0. False for something that
  // is no table of the document, or an area outside it.
  virtual bool16 SelectCells(const UIDRef& table, const GridArea& area, int32 flags, bool16 scroll) = 0;
};
constexpr IID kTableSelectionSuiteIID = ITableSelectionSuite::kDefaultIID;

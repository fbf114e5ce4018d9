// What is selected in a view: nothing, a range of a story's text, or an area of a table's cells.
#pragma once

#include "host/GridArea.h"
#include "host/IQRUnknown.h"
#include "host/RangeData.h"
#include "host/UID.h"

class QUILL_HOST_API ISelectionManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70236};
  enum Kind : int32 { kNothing = 0, kText = 1, kTableCells = 2 };
  // Clears the selection. `keep` is a suite whose selection is to stay; nil clears all.
  virtual void DeselectAll(const IQRUnknown* keep) = 0;
  virtual int32 GetSelectionKind() const = 0;
  // The story (kText) or the table model (kTableCells) selected in.
  virtual UIDRef GetSelectedRef() const = 0;
  virtual RangeData GetTextRange() const = 0;
  virtual GridArea GetCellArea() const = 0;
  // The range the view last scrolled to show.
  virtual RangeData GetScrollTarget() const = 0;
};
constexpr IID kSelectionManagerIID = ISelectionManager::kDefaultIID;

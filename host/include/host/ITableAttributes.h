// The attributes of a table and of its cells, on the table model: each as an attribute object of its
// class (table and cell attribute classes, TextIDs.h), whose boolean value ITableBoolAttribute (46664)
// answers.
#pragma once

#include "host/GridAddress.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API ITableAttributes : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{46610};
  // The attribute of class `cls` of the cell at `at` (a merged cell from any of its positions),
  // asked for `iid`, with a reference. With `inEffect` 1 the value the cell shows: its own, else its
  // cell style's (with the style's parents), else the default; with 0 only the cell's own setting,
  // nil when it has none. Nil for a position outside the table and a class that is no cell
  // attribute. `reserved` is 0.
  virtual IQRUnknown* QueryCellAttribute(const GridAddress& at, ClassID cls, IID iid, int32 reserved,
                                         int32 inEffect) const = 0;
  // The table's own attribute of class `cls` in effect (the table's setting, else its table style's,
  // else the default), asked for `iid`, with a reference; nil for a class that is no table attribute.
  virtual IQRUnknown* QueryTableAttribute(ClassID cls, IID iid) const = 0;
};
constexpr IID kTableAttributesIID = ITableAttributes::kDefaultIID;

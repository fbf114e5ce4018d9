// A table cell as a table frame lays it out (ITableFrame::QueryCellParcel).
#pragma once

#include "host/GridAddress.h"
#include "host/GridArea.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ICellParcel : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70239};
  // The table model (kTableModelBoss) the cell belongs to.
  virtual UID GetTableUID() const = 0;
  // The cell's address: its top left row and column.
  virtual GridAddress GetGridAddress() const = 0;
  virtual GridArea GetCellArea() const = 0;
  virtual UID GetTableFrameUID() const = 0;
};
constexpr IID kCellParcelIID = ICellParcel::kDefaultIID;

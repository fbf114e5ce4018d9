// One piece of a table's layout (kTableFrameBoss): the rows of the table that one parcel of its
// story holds. A table split across columns or frames has a table frame per piece.
#pragma once

#include "host/GridAddress.h"
#include "host/IQRUnknown.h"
#include "host/ParcelKey.h"
#include "host/UID.h"

class ITableModel;

class QUILL_HOST_API ITableFrame : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{46638};
  // True when the frame lays out at least one row.
  virtual bool16 HasContent() const = 0;
  virtual UIDRef GetTableModelRef() const = 0;
  // With a reference; nil when the table is gone.
  virtual ITableModel* QueryTableModel() const = 0;
  // The text frame (kTextFrameBoss) the piece lies in; kInvalidUID for a piece without content.
  virtual UIDRef GetOwningFrame() const = 0;
  virtual int32 GetFirstRow() const = 0;
  virtual int32 GetRowCount() const = 0;
  virtual int32 GetColumnCount() const = 0;
  // The first grid position of the frame and the one past its last, row by row: (first row, 0) and
  // (first row + row count, 0). Equal for a frame without content.
  virtual GridAddress GetFirstPosition() const = 0;
  virtual GridAddress GetEndPosition() const = 0;
  // The cell laid out at a position of the frame (ICellParcel), with a reference; nil for a
  // position the frame does not hold and for the inner positions of a merged cell.
  virtual IQRUnknown* QueryCellParcel(const GridAddress& at) const = 0;
  // The key of the text parcel of the cell at `at` in the cell's parcel list; the default key when
  // the frame does not lay that cell out.
  virtual ParcelKey GetCellParcelKey(const GridAddress& at) const = 0;
};
constexpr IID kTableFrameIID = ITableFrame::kDefaultIID;

// A table's content, independent of its layout (kTableModelBoss): rows, columns, merged cells and
// the text of each cell, anchored at one placeholder character of a story.
#pragma once

#include "host/GridAddress.h"
#include "host/GridArea.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ITableModel : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{46598};
  virtual int32 GetRowCount() const = 0;
  virtual int32 GetColumnCount() const = 0;
  // The whole table: (0, 0, rows, columns).
  virtual GridArea GetTotalArea() const = 0;
  // The cell that covers `at`: its area (a merged cell covers several rows or columns); a bad area
  // outside the table.
  virtual GridArea GetCellArea(const GridAddress& at) const = 0;
  // The text of the cell that covers `at` (kCellTextBoss: IParcelListHolder 401, IParcelList 630),
  // with a reference; nil outside the table.
  virtual IQRUnknown* QueryCellTextObject(const GridAddress& at) const = 0;
  virtual double GetRowHeight(int32 row) const = 0;
  virtual double GetColumnWidth(int32 col) const = 0;
  // The table frames (kTableFrameBoss, ITableFrame) that lay the table out, in order; frames past
  // the last one holding rows have no content.
  virtual int32 GetFrameCount() const = 0;
  virtual UID GetNthFrameUID(int32 index) const = 0;
  virtual UIDRef GetStoryRef() const = 0;
  // The table's placeholder in its story.
  virtual int32 GetAnchorIndex() const = 0;
  virtual UID GetTableStyleUID() const = 0;
  // The cell style applied to the cell that covers `at`; the root cell style when none is.
  virtual UID GetCellStyleUID(const GridAddress& at) const = 0;
};
constexpr IID kTableModelIID = ITableModel::kDefaultIID;

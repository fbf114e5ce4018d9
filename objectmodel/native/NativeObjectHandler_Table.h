// The table handlers: the table model, its frames (the pieces laid out in text), and areas of cells
// of the table or of one frame.
#pragma once

#include "host/GridArea.h"
#include "objectmodel/native/NativeObjectHandler.h"

namespace nativetable {
// The page of the text frame the table frame lies in; empty without the frame or its frame.
void GetTableFramePageString(QRString* out, const UIDRef& tableFrame);
// Selects the area of the table in the document's view; false when there is no selection manager.
bool SelectTableArea(const UIDRef& table, const GridArea& area);
}  // namespace nativetable

class NativeObjectHandler_TableModel : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Table".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
};

class NativeObjectHandler_TableFrame : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Table".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // One one-cell area (OTTableFrameCell) per cell the frame lays out, row by row.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
  // Showable when it has a page.
  bool CanShowObject(const PreflightObjectID& object) const override;
  // Selects the whole table.
  bool ShowObject(const PreflightObjectID& object) const override;
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override;
};

// The four area handlers: described by their cell count, shown by selecting the area, placed on the
// page of their frame.
class NativeObjectHandler_TableAreaBase : public NativeObjectHandler_TableCellBase {
 public:
  using NativeObjectHandler_TableCellBase::NativeObjectHandler_TableCellBase;
  // "kPreflightOD_TableCell" for one cell, else "kPreflightOD_TableCells ^1" with the count.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  bool IsValid(const PreflightObjectID& object) const override;
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override;
};

class NativeObjectHandler_TableCell : public NativeObjectHandler_TableAreaBase {
 public:
  using NativeObjectHandler_TableAreaBase::NativeObjectHandler_TableAreaBase;
};

class NativeObjectHandler_TableArea : public NativeObjectHandler_TableAreaBase {
 public:
  using NativeObjectHandler_TableAreaBase::NativeObjectHandler_TableAreaBase;
};

class NativeObjectHandler_TableFrameArea : public NativeObjectHandler_TableAreaBase {
 public:
  using NativeObjectHandler_TableAreaBase::NativeObjectHandler_TableAreaBase;
};

class NativeObjectHandler_TableFrameCell : public NativeObjectHandler_TableAreaBase {
 public:
  using NativeObjectHandler_TableAreaBase::NativeObjectHandler_TableAreaBase;
  // The text parcel of the cell's content in this frame.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

// What the host's drawing reports while it draws page items, text and tables, to the context on the
// draw helper's boss (when it carries one): which item is being drawn, which composed text run, which
// table and cell. The operations stand in this order; each answers 0. A drawing calls them in pairs
// (every begin has its end, also when the drawing stops early).
#pragma once

#include "host/GridAddress.h"
#include "host/IQRUnknown.h"
#include "host/QGMTypes.h"
#include "host/UID.h"

class QUILL_HOST_API IDynamicDocumentsContext : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70501};

  // 1-2: around each page item's drawing (its IPageItem, not counted).
  virtual int32 PushDrawnItem(IQRUnknown* item) = 0;
  virtual int32 PopDrawnItem() = 0;
  // 3-4: around the text of one story in a frame.
  virtual int32 BeginStoryThread(const UIDRef& story) = 0;
  virtual int32 EndStoryThread() = 0;
  // 5-8: a composed run (the host's composed-run interface, not counted), with or without its index
  // in the line.
  virtual int32 BeginTextRun(IQRUnknown* run) = 0;
  virtual int32 EndTextRun() = 0;
  virtual int32 BeginTextRunAt(IQRUnknown* run, uint32 index) = 0;
  virtual int32 EndTextRunAt() = 0;
  // 9-11: a run drawn for an adornment object (kenten, bullets and numbering: 9; ruby: 10).
  virtual int32 BeginAdornedTextRun(IQRUnknown* run, uint32 index, IQRUnknown* adornment) = 0;
  virtual int32 BeginRubyTextRun(IQRUnknown* run, uint32 index, IQRUnknown* adornment) = 0;
  virtual int32 EndAdornedTextRun() = 0;
  // 12-13: an inline graphic in the text.
  virtual int32 BeginInlineGraphic(IQRUnknown* item) = 0;
  virtual int32 EndInlineGraphic() = 0;
  // 14-15: a table (its model and the frame that shows it).
  virtual int32 BeginTable(const UIDRef& tableModel, UID tableFrame) = 0;
  virtual int32 EndTable() = 0;
  // 16-17: the table's borders.
  virtual int32 BeginTableBorders(const UIDRef& tableModel) = 0;
  virtual int32 EndTableBorders() = 0;
  // 18-19: one cell of the innermost table.
  virtual int32 BeginTableCell(const GridAddress& cell) = 0;
  virtual int32 EndTableCell() = 0;
  // 20-23: a cell's fill and strokes.
  virtual int32 BeginCellFill() = 0;
  virtual int32 EndCellFill() = 0;
  virtual int32 BeginCellStrokes() = 0;
  virtual int32 EndCellStrokes() = 0;
  // 24: hands the context a counted graphics-manager reference to release.
  virtual int32 ReleaseGraphicRef(ZIBRef ref) = 0;
  // 25-32: footnotes, text on a path, paragraph rules, note anchors.
  virtual int32 BeginFootnote(const UIDRef& footnote) = 0;
  virtual int32 EndFootnote() = 0;
  virtual int32 BeginTextOnPath(IQRUnknown* item) = 0;
  virtual int32 EndTextOnPath() = 0;
  virtual int32 BeginParagraphRule(int32 which) = 0;
  virtual int32 EndParagraphRule() = 0;
  virtual int32 BeginNoteAnchor(const UIDRef& note) = 0;
  virtual int32 EndNoteAnchor() = 0;
};
constexpr IID kDynamicDocumentsContextIID = IDynamicDocumentsContext::kDefaultIID;

// The persistent fields of the objects a story's text owns or a text frame carries: footnotes,
// notes, tables with their cells and frames, variable instances, cross-reference sources and
// destinations, text variables, and the text settings of frames with their content and columns.
// Host-internal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/DocumentData.h"
#include "host/IQRStream.h"
#include "host/UID.h"
#include "text/TextAttributeTable.h"

namespace hosttext {

constexpr IID kFootnoteDataIID{70265};
constexpr IID kNoteDataIID{70266};
constexpr IID kTableDataIID{70267};
constexpr IID kCellTextDataIID{70268};
constexpr IID kTableFrameDataIID{70269};
constexpr IID kVariableDataIID{70270};
constexpr IID kInstanceDataIID{70271};
constexpr IID kXRefSourceDataIID{70272};
constexpr IID kDestinationDataIID{70273};
constexpr IID kTextFrameDataIID{70274};
constexpr IID kTextPartDataIID{70275};
constexpr IID kInlineDataIID{70276};

// The story an owned object belongs to.
struct OwnedFields {
  UID story;
  void ReadWrite(IQRStream* s);
};

// An inline: its story and the page item it holds (whose parent it is).
struct InlineFields {
  UID story;
  UID item;
  void ReadWrite(IQRStream* s);
};

struct NoteFields {
  UID story;
  std::string author;
  void ReadWrite(IQRStream* s);
};

struct CellEntry {
  int32 row = 0, col = 0, rowSpan = 1, colSpan = 1;
  UID text;   // kCellTextBoss
  UID style;  // the cell style; the root when none is applied
  AttrSet attributes;
};

struct TableFields {
  UID story;
  UID style;
  AttrSet attributes;
  std::vector<double> rowHeights;  // 0: as tall as the row's text needs
  std::vector<double> columnWidths;
  std::vector<CellEntry> cells;  // in row order, covering the grid exactly
  std::vector<UID> frames;       // kTableFrameBoss, as many as the table can be split into
  void ReadWrite(IQRStream* s);
  // The cell that covers (row, col); -1 outside.
  int32 CellIndexAt(int32 row, int32 col) const;
};

struct CellTextFields {
  UID table;
  int32 cell = 0;  // index into TableFields::cells
  void ReadWrite(IQRStream* s);
};

struct TableFrameFields {
  UID table;
  int32 piece = 0;  // the frame's place among the table's frames
  void ReadWrite(IQRStream* s);
};

struct VariableFields {
  std::string name;
  uint32 type = 0;      // kCaptionMetadataVariableType or kCustomTextVariableType
  uint32 provider = 0;  // the class of the caption data provider
  std::string field;
  std::u16string text;  // custom variables
  void ReadWrite(IQRStream* s);
};

struct InstanceFields {
  UID story;
  UID variable;
  void ReadWrite(IQRStream* s);
};

struct XRefSourceFields {
  UID story;
  UID destination;
  std::u16string shownText;
  void ReadWrite(IQRStream* s);
};

struct DestinationFields {
  int32 kind = 0;  // IXRefDestination::Kind
  std::string name;
  UID story;  // text anchors: the story whose marks hold the anchor
  std::string document, anchorName, url;
  std::string id;  // the file's id of a text anchor
  void ReadWrite(IQRStream* s);
};

// The text settings of a text frame and the parts made for it.
struct TextFrameFields {
  std::optional<int32> columns;
  std::optional<double> gutter, columnWidth;
  std::optional<InsetsValue> insets;
  UID objectStyle;
  bool threadGiven = false;  // the file gave the frame's place in its thread
  UID content;               // kTextContentBoss
  std::vector<UID> columnUIDs;  // kTextColumnBoss, one per column
  void ReadWrite(IQRStream* s);
};

// A text content or a text column: the frame it belongs to and, for columns, which one it is.
struct TextPartFields {
  UID frame;
  int32 column = -1;  // -1 for the text content
  void ReadWrite(IQRStream* s);
};

using OwnedData = hostdoc::DataImpl<OwnedFields>;
using NoteData = hostdoc::DataImpl<NoteFields>;
using InlineData = hostdoc::DataImpl<InlineFields>;
using TableData = hostdoc::DataImpl<TableFields>;
using CellTextData = hostdoc::DataImpl<CellTextFields>;
using TableFrameData = hostdoc::DataImpl<TableFrameFields>;
using VariableData = hostdoc::DataImpl<VariableFields>;
using InstanceData = hostdoc::DataImpl<InstanceFields>;
using XRefSourceData = hostdoc::DataImpl<XRefSourceFields>;
using DestinationData = hostdoc::DataImpl<DestinationFields>;
using TextFrameData = hostdoc::DataImpl<TextFrameFields>;
using TextPartData = hostdoc::DataImpl<TextPartFields>;

// The frame settings with the object style's and the host's defaults filled in.
struct FrameLayout {
  int32 columns = 1;
  double gutter = 12;
  std::optional<double> columnWidth;
  InsetsValue insets;
};
FrameLayout LayoutOfFrame(IDataBase* db, UID frame);
// The same from the frame's fields (its object style is read from `db`).
FrameLayout LayoutOfFrame(IDataBase* db, const TextFrameFields& f);

}  // namespace hosttext

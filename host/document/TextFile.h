// The text sections of a .qdoc file as plain data: stories with their attribute runs and the items
// their text owns, styles in nested groups, conditions, text variables, and the text settings of
// text frames. Checked whole with the rest of the file (TextSections.cpp), described in FORMAT.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/TextAttributeTable.h"

namespace qdoc {

// Limits of the text sections.
constexpr int32_t kMaxTextFrameColumns = 40;
constexpr int32_t kMaxTableRows = 10000;
constexpr int32_t kMaxTableColumns = 200;
constexpr int kMaxStyleGroupDepth = 32;

struct TextRun {
  int32_t start = 0, length = 0;  // UTF-16 code units of the body's text
  std::string style;              // empty: the root style of the kind
  hosttext::AttrSet attributes;   // local overrides
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct TrackedChange {
  enum class Kind { kInserted = 1, kDeleted = 2, kMovedFrom = 3, kMovedTo = 4 };
  Kind kind = Kind::kInserted;
  int32_t start = 0, length = 0;
  std::string author;
  int64_t time = 0;  // seconds since 1970, UTC; 0 when not recorded
  friend bool operator==(const TrackedChange&, const TrackedChange&) = default;
};

// Text with its runs: a story's own text, a footnote's, a note's or a cell's. The text leaves out
// the paragraph end that closes it (the host adds it); runs cover the text exactly.
struct TextBody {
  std::u16string text;
  std::vector<TextRun> paragraphs, characters;
  std::vector<TrackedChange> changes;
  friend bool operator==(const TextBody&, const TextBody&) = default;
};

struct Footnote {
  uint32_t uid = 0;
  int32_t at = 0;  // the placeholder of its reference in the story's text
  TextBody body;
  friend bool operator==(const Footnote&, const Footnote&) = default;
};

struct Note {
  uint32_t uid = 0;
  int32_t at = 0;
  std::string author;
  TextBody body;
  friend bool operator==(const Note&, const Note&) = default;
};

struct TableCell {
  uint32_t uid = 0;
  int32_t row = 0, column = 0, rowSpan = 1, columnSpan = 1;
  std::string style;  // a cell style; empty: the root
  hosttext::AttrSet attributes;
  TextBody body;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct Table {
  uint32_t uid = 0;
  int32_t at = 0;
  std::string style;  // a table style; empty: the root
  hosttext::AttrSet attributes;
  std::vector<double> rowHeights;    // 0: as tall as the row's text needs
  std::vector<double> columnWidths;  // > 0
  // Cells in row order; every grid position is covered by exactly one cell (positions not named get
  // an empty cell of their own).
  std::vector<TableCell> cells;
  friend bool operator==(const Table&, const Table&) = default;
};

struct VariableInstance {
  uint32_t uid = 0;
  int32_t at = 0;
  std::string variable;
  friend bool operator==(const VariableInstance&, const VariableInstance&) = default;
};

// A destination of cross-references: a place in a story's text.
struct TextAnchor {
  std::string id;  // unique in the file
  uint32_t uid = 0;
  int32_t at = 0;
  std::string name;  // what the destination is called ("Figure 3")
  bool gone = false;  // its text was deleted: cross-references to it are unresolved
  friend bool operator==(const TextAnchor&, const TextAnchor&) = default;
};

// A cross-reference or hyperlink: a range of a story's text showing where its destination is.
struct CrossReference {
  uint32_t uid = 0;
  uint32_t destinationUid = 0;  // kept by saved files
  int32_t start = 0, length = 0;
  std::string anchor;    // an anchor id of this file, or
  std::string document;  // another document (a path relative to this one's folder) with
  std::string anchorName;  // the name of the anchor there, or
  std::string url;       // a URL
  // The text the source showed when last updated; it is out of date when the destination's
  // paragraph now reads otherwise.
  std::u16string shownText;
  friend bool operator==(const CrossReference&, const CrossReference&) = default;
};

struct Story {
  std::string id;
  uint32_t uid = 0;
  TextBody body;
  std::vector<Footnote> footnotes;
  std::vector<Note> notes;
  std::vector<Table> tables;
  std::vector<VariableInstance> variables;
  std::vector<TextAnchor> anchors;
  std::vector<CrossReference> crossReferences;
  friend bool operator==(const Story&, const Story&) = default;
};

struct Style {
  std::string name;
  uint32_t uid = 0;
  std::string basedOn;  // another style of the kind; empty for none
  hosttext::AttrSet attributes;
  friend bool operator==(const Style&, const Style&) = default;
};

// A node of a style tree: a style, or a group of nodes.
struct StyleNode {
  bool isGroup = false;
  std::string groupName;  // groups
  uint32_t groupUid = 0;
  std::vector<StyleNode> children;
  Style style;            // styles
  friend bool operator==(const StyleNode&, const StyleNode&) = default;
};

struct Styles {
  // Paragraph, character, object, table and cell styles (hosttext::StyleKind order).
  std::vector<StyleNode> kinds[5];
  // The attributes of the root paragraph style: the defaults of all text.
  hosttext::AttrSet defaults;
  friend bool operator==(const Styles&, const Styles&) = default;
};

struct Condition {
  std::string name;
  uint32_t uid = 0;
  bool visible = true;
  int32_t indicator = 0;  // 0 underline, 1 highlight
  friend bool operator==(const Condition&, const Condition&) = default;
};

struct TextVariable {
  enum class Kind { kCaption, kCustom };
  std::string name;
  uint32_t uid = 0;
  Kind kind = Kind::kCaption;
  std::string field;  // caption: the link fact shown ("name", "path", "ppi", "colorSpace", "size", "dimensions")
  std::u16string text;  // custom: the text shown
  friend bool operator==(const TextVariable&, const TextVariable&) = default;
};

struct TextSettings {
  std::vector<Condition> conditions;
  int32_t conditionIndicators = 2;  // 0 hide, 1 show and print, 2 show
  std::vector<TextVariable> variables;
  friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

struct TextContent {
  std::vector<Story> stories;
  Styles styles;
  TextSettings settings;
  friend bool operator==(const TextContent&, const TextContent&) = default;
};

// The text settings of a text frame.
struct TextFrame {
  std::optional<int32_t> columns;     // 1 to 40; the object style's, else 1
  std::optional<double> gutter;       // the object style's, else 12
  std::optional<double> columnWidth;  // fixed column width; else the columns share the width
  std::optional<hosttext::InsetsValue> insets;
  std::optional<int32_t> thread;      // the frame's place in its story's thread, from 0
  std::string objectStyle;
  friend bool operator==(const TextFrame&, const TextFrame&) = default;
};

}  // namespace qdoc

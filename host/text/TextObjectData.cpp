// Streaming the fields of text objects.
#include "text/TextObjectData.h"

#include "text/StyleData.h"

namespace hosttext {
namespace {

// Runs in both directions: the count goes first, and on reading the string is resized to it so
// that the loop has elements to fill. If the count is refused, the string stays as it was and the
// caller goes on with its next field.
void XferText16(IQRStream* s, std::u16string& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 2, "text")) return;
  if (s->IsReading()) v.assign(size_t(n), u'\0');
  for (char16_t& c : v) {
    // The stream takes signed 16-bit values, so a code unit above 0x7FFF passes as a negative
    // number: 0xD83D goes out as -10179 and comes back as 0xD83D.
    int16 u = int16(c);
    s->XferInt16(u);
    c = char16_t(uint16(u));
  }
}
void XferReals(IQRStream* s, std::vector<double>& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 8, "numbers")) return;
  if (s->IsReading()) v.assign(size_t(n), 0.0);
  for (double& d : v) s->XferReal(d);
}
void XferUIDs(IQRStream* s, std::vector<UID>& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 4, "UID list")) return;
  if (s->IsReading()) v.assign(size_t(n), UID());
  for (UID& u : v) s->XferReference(u);
}
// A presence flag precedes the value, and an absent value adds nothing after the flag. Reading
// replaces what was there: a default T for `each` to fill, or nothing.
template <class T>
void XferOptional(IQRStream* s, std::optional<T>& v, void (*each)(IQRStream*, T&)) {
  bool has = v.has_value();
  s->XferBool(has);
  if (s->IsReading()) v = has ? std::optional<T>(T{}) : std::nullopt;
  if (v) each(s, *v);
}
void XferInsets(IQRStream* s, InsetsValue& i) {
  s->XferReal(i.top), s->XferReal(i.left), s->XferReal(i.bottom), s->XferReal(i.right);
}

}  // namespace

void OwnedFields::ReadWrite(IQRStream* s) { s->XferReference(story); }

void InlineFields::ReadWrite(IQRStream* s) {
  s->XferReference(story);
  s->XferReference(item);
}

void NoteFields::ReadWrite(IQRStream* s) {
  s->XferReference(story);
  hostdoc::Xfer(s, author);
}

void TableFields::ReadWrite(IQRStream* s) {
  s->XferReference(story);
  s->XferReference(style);
  attributes.ReadWrite(s);
  XferReals(s, rowHeights);
  XferReals(s, columnWidths);
  int32 n = int32(cells.size());
  // 24 matches the fixed part of a cell, four 4-byte integers and two 4-byte references; its
  // attributes come on top. A refused count also leaves out the frames below.
  if (!s->XferCount(n, 24, "table cells")) return;
  if (s->IsReading()) cells.assign(size_t(n), CellEntry{});
  for (CellEntry& c : cells) {
    s->XferInt32(c.row), s->XferInt32(c.col), s->XferInt32(c.rowSpan), s->XferInt32(c.colSpan);
    s->XferReference(c.text);
    s->XferReference(c.style);
    c.attributes.ReadWrite(s);
  }
  XferUIDs(s, frames);
}

// Spans are half-open: a cell at row 1 with rowSpan 2 covers rows 1 and 2, not 3. The result is a
// position in `cells`, the same kind of index CellTextFields::cell keeps, so reordering `cells`
// makes stored indexes point elsewhere.
int32 TableFields::CellIndexAt(int32 row, int32 col) const {
  for (size_t i = 0; i < cells.size(); ++i) {
    const CellEntry& c = cells[i];
    if (row >= c.row && row < c.row + c.rowSpan && col >= c.col && col < c.col + c.colSpan) return int32(i);
  }
  return -1;
}

void CellTextFields::ReadWrite(IQRStream* s) {
  s->XferReference(table);
  s->XferInt32(cell);
}

void TableFrameFields::ReadWrite(IQRStream* s) {
  s->XferReference(table);
  s->XferInt32(piece);
}

void VariableFields::ReadWrite(IQRStream* s) {
  hostdoc::Xfer(s, name);
  s->XferInt32(type);
  s->XferInt32(provider);
  hostdoc::Xfer(s, field);
  XferText16(s, text);
}

void InstanceFields::ReadWrite(IQRStream* s) {
  s->XferReference(story);
  s->XferReference(variable);
}

void XRefSourceFields::ReadWrite(IQRStream* s) {
  s->XferReference(story);
  s->XferReference(destination);
  XferText16(s, shownText);
}

void DestinationFields::ReadWrite(IQRStream* s) {
  s->XferInt32(kind);
  hostdoc::Xfer(s, name);
  s->XferReference(story);
  hostdoc::Xfer(s, document);
  hostdoc::Xfer(s, anchorName);
  hostdoc::Xfer(s, url);
  hostdoc::Xfer(s, id);
}

void TextFrameFields::ReadWrite(IQRStream* s) {
  // The template argument is spelled out because it can't be deduced from a lambda, which converts
  // to the function pointer only once T is known.
  XferOptional<int32>(s, columns, [](IQRStream* st, int32& v) { st->XferInt32(v); });
  XferOptional<double>(s, gutter, [](IQRStream* st, double& v) { st->XferReal(v); });
  XferOptional<double>(s, columnWidth, [](IQRStream* st, double& v) { st->XferReal(v); });
  XferOptional<InsetsValue>(s, insets, &XferInsets);
  s->XferReference(objectStyle);
  s->XferBool(threadGiven);
  s->XferReference(content);
  XferUIDs(s, columnUIDs);
}

void TextPartFields::ReadWrite(IQRStream* s) {
  s->XferReference(frame);
  s->XferInt32(column);
}

FrameLayout LayoutOfFrame(IDataBase* db, UID frame) {
  auto* d = hostdoc::PeekData<TextFrameData>(db, frame, kTextFrameDataIID);
  return d ? LayoutOfFrame(db, d->Read()) : FrameLayout{};
}

// Later layers win: FrameLayout's defaults, then the object style, then the frame's own values.
FrameLayout LayoutOfFrame(IDataBase* db, const TextFrameFields& f) {
  FrameLayout out;
  if (f.objectStyle.IsValid()) {
    const AttrSet style = ResolveStyle(db, f.objectStyle);
    // The style keeps the column count as a double, and the cast drops any fraction: 2.9 gives 2.
    if (const auto* v = style.Find(kObjectAttrColumns)) out.columns = int32(std::get<double>(*v));
    if (const auto* v = style.Find(kObjectAttrGutter)) out.gutter = std::get<double>(*v);
    if (const auto* v = style.Find(kObjectAttrInsets)) out.insets = std::get<InsetsValue>(*v);
  }
  if (f.columns) out.columns = *f.columns;
  // Tests presence, not value, so a frame gutter of 0 still overrides the style's.
  if (f.gutter) out.gutter = *f.gutter;
  if (f.insets) out.insets = *f.insets;
  out.columnWidth = f.columnWidth;
  // Comes after both layers, so a frame's 0 over a style's 3 gives 1, not 3.
  if (out.columns < 1) out.columns = 1;
  return out;
}

}  // namespace hosttext

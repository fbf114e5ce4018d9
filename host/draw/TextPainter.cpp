// Composed runs and tables of text frames as text leaves, between the dynamic-documents context's
// calls.
#include "draw/TextPainter.h"

#include <memory>
#include <numeric>
#include <optional>

#include "document/DocumentModel.h"
#include "draw/Finally.h"
#include "graphics/FontEngine.h"
#include "host/CellParcelIterator.h"
#include "host/ICellParcel.h"
#include "host/IOwnedItemStrand.h"
#include "host/IParcelList.h"
#include "host/IQRFont.h"
#include "host/IStoryThread.h"
#include "host/ISwatchList.h"
#include "host/ITableAttributes.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITextAttributeValue.h"
#include "host/ITextContent.h"
#include "host/ITextModel.h"
#include "host/ITextRunAttributes.h"
#include "host/ITextScanner.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunValue.h"
#include "host/IWaxStrand.h"
#include "host/TextIDs.h"
#include "text/StoryAttributes.h"
#include "text/StoryComposition.h"
#include "text/TextBuilder.h"
#include "text/TextModelInternals.h"

namespace hostdraw {

struct TextPainter::Story {
  InterfacePtr<ITextModel> model;
  UIDRef ref;
  InterfacePtr<ITextScanner> scanner;
  // The story's attributes as its scanner answers them, held while the frame is drawn.
  std::shared_ptr<const hosttext::StoryAttributeTable> attributes;
  InterfacePtr<IWaxStrand> wax;
  std::set<UID> tablesDrawn;
  QRRect area;  // the frame's bounds: what a gradient of the text spans
  int32 length = 0;
  // The text of the lines being drawn (empty outside them), and the run attributes asked for over
  // all of it: an attribute that is the same over those lines answers every run in them, so that
  // the story's attributes are asked once a frame or cell rather than once a run.
  int32 linesStart = 0, linesEnd = 0;
  struct LinesAttribute {
    ClassID cls;
    int32 start = -1, end = -1;  // what `value` was asked over (nothing yet)
    const hosttext::AttrValue* value = nullptr;
  };
  std::vector<LinesAttribute> linesAttributes;
};

namespace {

// The run's attribute over its text, as the story's scanner answers it; nil when the story gives
// none.
const hosttext::AttrValue* AttributeOf(const std::shared_ptr<const hosttext::StoryAttributeTable>& table,
                                       ClassID attribute, int32 start, int32 length) {
  return table ? hosttext::ValueOverRange(*table, attribute, start, std::max(1, length)) : nullptr;
}

// An attribute value read as its attribute object reads it as text and as a number.
std::string TextOf(ClassID cls, const hosttext::AttrValue* v) {
  if (!v) return {};
  if (auto* t = std::get_if<std::string>(v)) return *t;
  if (auto* f = std::get_if<hosttext::FontValue>(v)) return f->family;
  if (auto* e = std::get_if<int32>(v)) {
    const hosttext::AttrInfo* info = hosttext::FindAttribute(cls);
    if (info && *e >= 0 && size_t(*e) < info->names.size()) return std::string(info->names[size_t(*e)]);
  }
  return {};
}
double RealOf(const hosttext::AttrValue* v, double none) {
  if (!v) return none;
  auto* d = std::get_if<double>(v);
  return d ? *d : 0.0;
}

// The name a text colour attribute gives for no ink.
constexpr const char* kNoneSwatch = "None";

}  // namespace

qgm::Ref<qgm::Font> TextPainter::FontOf(const std::string& family, const std::string& style) {
  const auto key = std::make_pair(family, style);
  if (auto it = fFonts.find(key); it != fFonts.end()) return it->second;
  qgm::Ref<qgm::Font> font = qgm::FontOfLookup(hostfont::FindFont(family, style));
  fFonts.emplace(key, font);
  return font;
}

qgm::Paint* TextPainter::NamedPaint(const std::string& name, double tint, const QRRect& area) {
  if (name.empty() || name == kNoneSwatch) return nullptr;
  auto it = fSwatches.find(name);
  if (it == fSwatches.end()) {
    InterfacePtr<ISwatchList> swatches(hostdoc::QueryDocWorkspaceInterface<ISwatchList>(fDB));
    it = fSwatches
             .emplace(name, swatches ? swatches->FindSwatch(QRString(std::string_view(name))) : kInvalidUID)
             .first;
  }
  return fPainter.Paints().Get(it->second, tint, &area);
}

const hosttext::AttrValue* TextPainter::RunAttribute(Story& story, ClassID cls, int32 start, int32 length) {
  const int32 end = start + std::max(1, length);
  if (start >= story.linesStart && end <= story.linesEnd) {
    auto it = std::find_if(story.linesAttributes.begin(), story.linesAttributes.end(),
                           [&](const Story::LinesAttribute& a) { return a.cls == cls; });
    if (it == story.linesAttributes.end()) it = story.linesAttributes.insert(it, Story::LinesAttribute{cls});
    if (it->start != story.linesStart || it->end != story.linesEnd) {
      it->start = story.linesStart, it->end = story.linesEnd;
      it->value = AttributeOf(story.attributes, cls, story.linesStart, story.linesEnd - story.linesStart);
    }
    if (it->value) return it->value;
  }
  return AttributeOf(story.attributes, cls, start, length);
}

qgm::Paint* TextPainter::SwatchPaint(Story& story, ClassID colorAttribute, ClassID tintAttribute, int32 start,
                                     int32 length, bool defaultBlack) {
  const std::string name = TextOf(colorAttribute, RunAttribute(story, colorAttribute, start, length));
  if (name == kNoneSwatch || (name.empty() && !defaultBlack)) return nullptr;
  const double tint = RealOf(RunAttribute(story, tintAttribute, start, length), 100.0);
  // Text without a colour of its own is set in black, the process black ink.
  if (name.empty()) return fPainter.Paints().Black(tint);
  return NamedPaint(name, tint, story.area);
}

void TextPainter::AppendLeaf(qgm::Ref<qgm::Path> path, qgm::Paint* paint, bool overprint, const QRMatrix& m) {
  if (!path || !paint) return;
  qgm::Graphic::LeafParts parts;
  parts.path = std::move(path);
  parts.pathMatrix = parts.colorMatrix = qgm::ToQGMMatrix(m);
  parts.colorPaint = qgm::Ref<qgm::Paint>::Share(paint);
  parts.overprint = overprint;
  fPainter.Port().AppendLeaf(qgm::Graphic::MakeLeaf(std::move(parts)));
}

void TextPainter::DrawFrameText(UID frame, const QRMatrix& m) {
  const UID content = hosttext::TextContentOf(fDB, frame);
  if (!content.IsValid()) return;
  InterfacePtr<ITextContent> text(static_cast<ITextContent*>(fDB->Instantiate(content, kTextContentIID)));
  if (!text) return;
  Story story;
  story.model.reset(text->QueryTextModel());
  if (!story.model) return;
  const int32 start = text->GetTextStart(), span = text->GetTextSpan();
  if (span <= 0) return;
  story.ref = story.model->GetStoryRef();
  story.scanner.reset(static_cast<ITextScanner*>(story.ref.Instantiate(kTextScannerIID)));
  if (story.scanner) story.attributes = hosttext::AttributesOf(fDB, story.ref.GetUID());
  story.wax.reset(static_cast<IWaxStrand*>(story.model->QueryWaxStrand()));
  if (!story.wax) return;
  story.length = story.model->TotalLength();
  if (auto* f = hostdoc::PeekData<hostdoc::ItemData>(fDB, frame, hostdoc::kItemDataIID))
    story.area = f->Read().bounds;
  if (fContext) fContext->BeginStoryThread(story.ref);
  Finally end([&] {
    if (fContext) fContext->EndStoryThread();
  });
  // A table split from an earlier frame goes on at the top of its parcel here, where no line of
  // this frame holds its run: its pieces are drawn first.
  if (InterfacePtr<hosttext::IStoryComposition> composition(
          hosttext::QueryReadableComposition(fDB, story.ref.GetUID()));
      composition) {
    std::vector<UID> continued;
    for (const hosttext::TablePieceLayout& p : composition->TablePieces())
      if (p.frame == frame && p.piece > 0 &&
          std::find(continued.begin(), continued.end(), p.table) == continued.end())
        continued.push_back(p.table);
    for (UID table : continued) {
      InterfacePtr<ITableModel> model(static_cast<ITableModel*>(fDB->Instantiate(table, kTableModelIID)));
      if (model) DrawTable(story, *model, frame, m);
    }
  }
  DrawLines(story, frame, start, span, false, m);
  DrawFootnotes(story, frame, m);
}

void TextPainter::DrawLines(Story& story, UID frame, int32 start, int32 span, bool inCell, const QRMatrix& m) {
  // An iterator of its own: a table's cells walk their lines while the frame's lines are walked.
  std::unique_ptr<IWaxIterator> lines(story.wax->NewWaxIterator());
  if (!lines) return;
  // A cell's lines are drawn inside its frame's: the frame's text is the range again after them.
  const int32 outerStart = story.linesStart, outerEnd = story.linesEnd;
  Finally restore([&] { story.linesStart = outerStart, story.linesEnd = outerEnd; });
  story.linesStart = std::max(start, 0), story.linesEnd = std::min(start + span, story.length);
  for (IWaxLine* line = lines->GetFirstWaxLine(start); line; line = lines->GetNextWaxLine()) {
    if (line->GetFirstIndex() >= start + span) break;
    DrawLine(story, *line, frame, inCell, m);
  }
}

void TextPainter::DrawLine(Story& story, IWaxLine& line, UID frame, bool inCell, const QRMatrix& m) {
  // Only lines set in this frame's coordinates are drawn: a cell's lines come in the cell's own
  // coordinates, without the cell's place in the frame.
  if (line.GetFrameUID() != frame) return;
  for (int32 r = 0; r < line.GetRunCount(); ++r) {
    InterfacePtr<IQRUnknown> run(line.QueryRun(r));
    InterfacePtr<IWaxRunValue> value(run.get(), kWaxRunValueIID);
    if (!run || !value) continue;
    switch (value->GetValue()) {
      case IWaxRunValue::kTextRun:
        DrawRun(story, run.get(), uint32(r), m);
        break;
      case IWaxRunValue::kTableRun:
        if (!inCell) DrawTableOfRun(story, run.get(), frame, m);
        break;
      default:
        break;  // inline items draw as the page items they are
    }
  }
}

void TextPainter::DrawFootnotes(Story& story, UID frame, const QRMatrix& m) {
  // Footnotes are threads after the story's own (with cells'); a story without other threads has
  // none.
  const int32 primary = story.model->GetPrimaryStoryThreadSpan();
  if (story.model->TotalLength() <= primary) return;
  std::unique_ptr<IWaxIterator> lines(story.wax->NewWaxIterator());
  if (!lines) return;
  UID open;
  auto close = [&] {
    if (open.IsValid() && fContext) fContext->EndFootnote();
    open = kInvalidUID;
  };
  Finally closeLast(close);
  for (IWaxLine* line = lines->GetFirstWaxLine(primary); line; line = lines->GetNextWaxLine()) {
    if (line->GetFrameUID() != frame) continue;
    InterfacePtr<IStoryThread> thread(line->QueryStoryThread());
    const UID owner = thread ? thread->GetOwnerUID() : kInvalidUID;
    // Cells' threads lie after the story's own too, and their lines in the frame: their table
    // draws them.
    if (!owner.IsValid() || fDB->GetClass(owner) != kFootnoteBoss) continue;
    if (owner != open) {
      close();
      open = owner;
      if (fContext) fContext->BeginFootnote(UIDRef(fDB, owner));
    }
    DrawLine(story, *line, frame, false, m);
  }
}

void TextPainter::DrawRun(Story& story, IQRUnknown* run, uint32 index, const QRMatrix& m) {
  InterfacePtr<IWaxRun> wax(run, kWaxRunIID);
  InterfacePtr<ITextRunAttributes> attributes(run, kTextRunAttributesIID);
  if (!wax || !attributes) return;
  if (fContext) fContext->BeginTextRunAt(run, index);
  Finally end([&] {
    if (fContext) fContext->EndTextRunAt();
  });
  std::vector<WaxGlyph> glyphs;
  wax->GetGlyphs(&glyphs);
  InterfacePtr<IQRFont> face(attributes->QueryFont());
  if (!glyphs.empty() && face) {
    qgm::Ref<qgm::Font> font = FontOf(face->GetFamilyName().GetUTF8String(), face->GetStyleName().GetUTF8String());
    const double size = attributes->GetPointSize();
    const QGMMatrix charMatrix{
        float(size * attributes->GetHorizontalScale() * attributes->GetJustificationGlyphScale()), 0, 0,
        float(size * attributes->GetVerticalScale()), 0, 0};
    std::vector<qgm::GlyphRecord> records;
    std::vector<bool> lacking;
    records.reserve(glyphs.size());
    lacking.reserve(glyphs.size());
    const uint32 notdef = font->Facts().notdefGlyph;
    for (const WaxGlyph& g : glyphs) {
      records.push_back({g.glyphId, float(g.x), float(g.y)});
      // A character the font has no glyph for is set as its notdef glyph.
      lacking.push_back(g.glyphId == notdef);
    }
    qgm::Ref<qgm::Text> text = qgm::Text::Make(font, charMatrix, std::move(records), std::move(lacking));
    const int32 first = wax->GetFirstIndex(), length = wax->GetLength();
    auto leaf = [&](qgm::Paint* paint, float width, uint32 flags, bool overprint) {
      AppendLeaf(qgm::Path::MakeText(qgm::Ref<qgm::Object>::Share(text.get()), QGMMatrix{}, width, flags),
                 paint, overprint, m);
    };
    if (qgm::Paint* fill = SwatchPaint(story, kTextAttrFillColor, kTextAttrFillTint, first, length, true))
      leaf(fill, 0, 0, attributes->GetOverprint(0) != 0);
    // Text is stroked only when it names a stroke colour; its weight is asked then.
    if (qgm::Paint* stroke = SwatchPaint(story, kTextAttrStrokeColor, kTextAttrStrokeTint, first, length, false)) {
      const double strokeWeight = RealOf(RunAttribute(story, kTextAttrStrokeWeight, first, length), 0);
      if (strokeWeight > 0) leaf(stroke, float(strokeWeight), kQGMPathStroke, attributes->GetOverprint(1) != 0);
    }
  }
  // The run's adornments, each in a context of its own (kenten and bullets as adorned runs, ruby as
  // a ruby run), set in the run's fill colour.
  std::vector<ClassID> classes;
  wax->GetAdornments(&classes);
  qgm::Paint* adornmentFill = nullptr;
  if (!classes.empty())
    adornmentFill = SwatchPaint(story, kTextAttrFillColor, kTextAttrFillTint, wax->GetFirstIndex(),
                                wax->GetLength(), true);
  for (ClassID cls : classes) {
    IQRUnknown* raw = nullptr;
    int32 position = 0;
    if (!wax->QueryAdornment(cls, &raw, &position)) continue;
    InterfacePtr<IQRUnknown> adornment(raw);
    if (fContext) {
      if (cls == kRubyAdornmentBoss)
        fContext->BeginRubyTextRun(run, index, adornment.get());
      else
        fContext->BeginAdornedTextRun(run, index, adornment.get());
    }
    Finally endAdornment([&] {
      if (fContext) fContext->EndAdornedTextRun();
    });
    DrawAdornment(story, adornment.get(), adornmentFill, m);
  }
  fPoll();
}

void TextPainter::DrawAdornment(Story&, IQRUnknown* adornment, qgm::Paint* fill, const QRMatrix& m) {
  InterfacePtr<ITextRunAttributes> attributes(adornment, kTextRunAttributesIID);
  std::vector<WaxGlyph> glyphs;
  hosttext::GetAdornmentGlyphs(adornment, &glyphs);
  if (!attributes || glyphs.empty() || !fill) return;
  InterfacePtr<IQRFont> face(attributes->QueryFont());
  if (!face) return;
  qgm::Ref<qgm::Font> font =
      FontOf(face->GetFamilyName().GetUTF8String(), face->GetStyleName().GetUTF8String());
  const float size = float(attributes->GetPointSize());
  std::vector<qgm::GlyphRecord> records;
  std::vector<bool> lacking;
  const uint32 notdef = font->Facts().notdefGlyph;
  for (const WaxGlyph& g : glyphs) {
    records.push_back({g.glyphId, float(g.x), float(g.y)});
    lacking.push_back(g.glyphId == notdef);
  }
  qgm::Ref<qgm::Text> text =
      qgm::Text::Make(font, QGMMatrix{size, 0, 0, size, 0, 0}, std::move(records), std::move(lacking));
  AppendLeaf(qgm::Path::MakeText(qgm::Ref<qgm::Object>::Share(text.get()), QGMMatrix{}, 0, 0), fill,
             attributes->GetOverprint(0) != 0, m);
}

namespace {

// Where a table piece lies in its text frame, as composed: its origin, its rows' heights and the
// table's column widths.
struct PieceGeometry {
  double x = 0, top = 0, height = 0;
  int32 firstRow = 0;
  std::vector<double> rows, columns;

  double Width() const { return std::accumulate(columns.begin(), columns.end(), 0.0); }
  // The part of the cell's area that lies in this piece, in the frame's inner coordinates; empty
  // for an area of no rows here.
  QRRect CellRect(const GridArea& a) const {
    const int32 first = std::max(a.topRow, firstRow),
                end = std::min(a.bottomRow, firstRow + int32(rows.size()));
    if (first >= end || a.leftCol < 0 || a.rightCol > int32(columns.size()) || a.leftCol >= a.rightCol)
      return {};
    const double left = x + Sum(columns, 0, a.leftCol), right = left + Sum(columns, a.leftCol, a.rightCol);
    const double y0 = top + Sum(rows, 0, first - firstRow),
                 y1 = y0 + Sum(rows, first - firstRow, end - firstRow);
    return QRRect(left, y0, right, y1);
  }

  static double Sum(const std::vector<double>& v, int32 from, int32 to) {
    double total = 0;
    for (int32 i = std::max(from, 0); i < to && size_t(i) < v.size(); ++i) total += v[size_t(i)];
    return total;
  }
};

std::optional<PieceGeometry> GeometryOf(IDataBase* db, const ITableModel& table, const ITableFrame& piece,
                                        UID frame) {
  InterfacePtr<hosttext::IStoryComposition> composition(
      hosttext::QueryReadableComposition(db, table.GetStoryRef().GetUID()));
  if (!composition) return std::nullopt;
  const UID model = piece.GetTableModelRef().GetUID();
  for (const hosttext::TablePieceLayout& p : composition->TablePieces()) {
    if (p.table != model || p.frame != frame || p.firstRow != piece.GetFirstRow() ||
        p.rowCount != piece.GetRowCount())
      continue;
    PieceGeometry g;
    g.x = p.x, g.top = p.top, g.height = p.height, g.firstRow = p.firstRow, g.rows = p.rowHeights;
    for (int32 c = 0; c < table.GetColumnCount(); ++c) g.columns.push_back(table.GetColumnWidth(c));
    return g;
  }
  return std::nullopt;
}

InterfacePtr<ITextAttributeValue> CellAttribute(const ITableAttributes* attributes, const GridAddress& at,
                                                ClassID cls) {
  if (!attributes) return nullptr;
  return InterfacePtr<ITextAttributeValue>(static_cast<ITextAttributeValue*>(
      attributes->QueryCellAttribute(at, cls, kTextAttributeValueIID, 0, 1)));
}

InterfacePtr<ITextAttributeValue> TableAttribute(const ITableAttributes* attributes, ClassID cls) {
  if (!attributes) return nullptr;
  return InterfacePtr<ITextAttributeValue>(
      static_cast<ITextAttributeValue*>(attributes->QueryTableAttribute(cls, kTextAttributeValueIID)));
}

bool BoolOf(const InterfacePtr<ITextAttributeValue>& v) { return v && v->GetBool(); }

qgm::Ref<qgm::Path> Line(double x0, double y0, double x1, double y1, double weight) {
  qgm::Path::Style style;
  style.lineWidth = float(weight);
  return qgm::Path::MakeLine(QRPoint{x0, y0}, QRPoint{x1, y1}, kQGMPathStroke, style);
}

}  // namespace

void TextPainter::DrawTableOfRun(Story& story, IQRUnknown* run, UID frame, const QRMatrix& m) {
  InterfacePtr<IWaxRun> wax(run, kWaxRunIID);
  InterfacePtr<IOwnedItemStrand> owned(
      static_cast<IOwnedItemStrand*>(story.model->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
  if (!wax || !owned) return;
  InterfacePtr<ITableModel> table(static_cast<ITableModel*>(owned->QueryOwnedItem(wax->GetFirstIndex(), kTableModelIID)));
  if (table) DrawTable(story, *table, frame, m);
}

void TextPainter::DrawTable(Story& story, ITableModel& tableModel, UID frame, const QRMatrix& m) {
  ITableModel* table = &tableModel;
  InterfacePtr<ITableAttributes> attributes(table, kTableAttributesIID);
  // The table's border rules its pieces and the lines between their cells; no colour, no rules.
  InterfacePtr<ITextAttributeValue> borderColor = TableAttribute(attributes.get(), kTableAttrStrokeColor);
  InterfacePtr<ITextAttributeValue> borderWeight = TableAttribute(attributes.get(), kTableAttrStrokeWeight);
  const double weight = borderWeight ? borderWeight->GetReal() : 0;
  const std::string borderName = borderColor && weight > 0 ? borderColor->GetText() : std::string();
  for (int32 i = 0; i < table->GetFrameCount(); ++i) {
    const UID pieceUID = table->GetNthFrameUID(i);
    InterfacePtr<ITableFrame> piece(static_cast<ITableFrame*>(fDB->Instantiate(pieceUID, kTableFrameIID)));
    // The pieces this text frame lays out, each once however many of its lines hold it.
    if (!piece || !piece->HasContent() || piece->GetOwningFrame().GetUID() != frame) continue;
    if (!story.tablesDrawn.insert(pieceUID).second) continue;
    const std::optional<PieceGeometry> geometry = GeometryOf(fDB, *table, *piece, frame);
    const QRRect pieceRect = geometry ? QRRect(geometry->x, geometry->top, geometry->x + geometry->Width(),
                                               geometry->top + geometry->height)
                                      : QRRect();
    qgm::Paint* border = geometry ? NamedPaint(borderName, 100, pieceRect) : nullptr;
    if (fContext) fContext->BeginTable(piece->GetTableModelRef(), pieceUID);
    Finally endTable([&] {
      if (fContext) fContext->EndTable();
    });
    for (CellParcelIterator<ITableFrame> at(piece.get()); !at.IsDone(); at.Next()) {
      InterfacePtr<ICellParcel> cell(static_cast<ICellParcel*>(piece->QueryCellParcel(at.Position())));
      if (!cell) continue;
      const GridAddress address = cell->GetGridAddress();
      const QRRect cellRect = geometry ? geometry->CellRect(cell->GetCellArea()) : QRRect();
      if (fContext) fContext->BeginTableCell(address);
      Finally endCell([&] {
        if (fContext) fContext->EndTableCell();
      });
      // The cell's fill under its text.
      InterfacePtr<ITextAttributeValue> fillName =
          CellAttribute(attributes.get(), address, kCellAttrFillColor);
      if (qgm::Paint* fill =
              !cellRect.IsEmpty() && fillName ? NamedPaint(fillName->GetText(), 100, cellRect) : nullptr) {
        if (fContext) fContext->BeginCellFill();
        Finally endFill([&] {
          if (fContext) fContext->EndCellFill();
        });
        AppendLeaf(qgm::Path::MakeRect(cellRect, 0, {}), fill,
                   BoolOf(CellAttribute(attributes.get(), address, kAttrCellFillOverprint)), m);
      }
      InterfacePtr<IQRUnknown> cellText(table->QueryCellTextObject(at.Position()));
      InterfacePtr<IParcelList> parcels(cellText.get(), kParcelListIID);
      if (parcels) {
        const ParcelKey key = piece->GetCellParcelKey(at.Position());
        const int32 first = parcels->GetParcelFirstIndex(key), span = parcels->GetParcelTextSpan(key);
        if (first >= 0 && span > 0) DrawLines(story, frame, first, span, true, m);
      }
      // The cell's strokes: its top and left edges where they lie inside the piece (the piece's
      // outline is the table's border), so that each line between two cells is drawn once.
      const bool innerTop = !cellRect.IsEmpty() && cellRect.Top() > pieceRect.Top();
      const bool innerLeft = !cellRect.IsEmpty() && cellRect.Left() > pieceRect.Left();
      if (border && (innerTop || innerLeft)) {
        if (fContext) fContext->BeginCellStrokes();
        Finally endStrokes([&] {
          if (fContext) fContext->EndCellStrokes();
        });
        if (innerTop)
          AppendLeaf(Line(cellRect.Left(), cellRect.Top(), cellRect.Right(), cellRect.Top(), weight), border,
                     BoolOf(CellAttribute(attributes.get(), address, kAttrCellTopStrokeOverprint)), m);
        if (innerLeft)
          AppendLeaf(Line(cellRect.Left(), cellRect.Top(), cellRect.Left(), cellRect.Bottom(), weight),
                     border, BoolOf(CellAttribute(attributes.get(), address, kAttrCellLeftStrokeOverprint)),
                     m);
      }
    }
    // The table's borders follow its cells: the piece's outline, side by side.
    if (fContext) fContext->BeginTableBorders(piece->GetTableModelRef());
    Finally endBorders([&] {
      if (fContext) fContext->EndTableBorders();
    });
    if (!border || pieceRect.IsEmpty()) continue;
    const QRRect& r = pieceRect;
    const struct {
      double x0, y0, x1, y1;
      ClassID overprint;
    } sides[] = {
        {r.Left(), r.Top(), r.Right(), r.Top(), kAttrTableTopBorderStrokeOverprint},
        {r.Left(), r.Top(), r.Left(), r.Bottom(), kAttrTableLeftBorderStrokeOverprint},
        {r.Left(), r.Bottom(), r.Right(), r.Bottom(), kAttrTableBottomBorderStrokeOverprint},
        {r.Right(), r.Top(), r.Right(), r.Bottom(), kAttrTableRightBorderStrokeOverprint},
    };
    for (const auto& side : sides)
      AppendLeaf(Line(side.x0, side.y0, side.x1, side.y1, weight), border,
                 BoolOf(TableAttribute(attributes.get(), side.overprint)), m);
  }
}

}  // namespace hostdraw

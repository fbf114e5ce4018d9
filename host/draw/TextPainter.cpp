// Composed runs and tables of text frames as text leaves, between the dynamic-documents context's
// calls.
#include "draw/TextPainter.h"

#include <memory>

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
#include "text/TextBuilder.h"

namespace hostdraw {

struct TextPainter::Story {
  InterfacePtr<ITextModel> model;
  UIDRef ref;
  InterfacePtr<ITextScanner> scanner;
  InterfacePtr<IWaxStrand> wax;
  std::set<UID> tablesDrawn;
};

namespace {

// The run's attribute as a value, over its text; nil when the story gives none.
InterfacePtr<ITextAttributeValue> AttributeOf(ITextScanner* scanner, ClassID attribute, int32 start, int32 length) {
  if (!scanner) return nullptr;
  return InterfacePtr<ITextAttributeValue>(static_cast<ITextAttributeValue*>(
      scanner->QueryAttributeOverRange(attribute, start, std::max(1, length), kTextAttributeValueIID)));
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

qgm::Paint* TextPainter::SwatchPaint(Story& story, ClassID colorAttribute, ClassID tintAttribute, int32 start,
                                     int32 length, bool defaultBlack) {
  InterfacePtr<ITextAttributeValue> color = AttributeOf(story.scanner, colorAttribute, start, length);
  const std::string name = color ? color->GetText() : std::string();
  if (name == kNoneSwatch || (name.empty() && !defaultBlack)) return nullptr;
  InterfacePtr<ITextAttributeValue> tintValue = AttributeOf(story.scanner, tintAttribute, start, length);
  const double tint = tintValue ? tintValue->GetReal() : 100.0;
  if (name.empty()) {
    if (!defaultBlack) return nullptr;
    // Text without a colour of its own is set in black, the process black ink.
    return fPainter.Paints().Black(tint);
  }
  InterfacePtr<ISwatchList> swatches(hostdoc::QueryDocWorkspaceInterface<ISwatchList>(fDB));
  const UID swatch = swatches ? swatches->FindSwatch(QRString(std::string_view(name))) : kInvalidUID;
  return fPainter.Paints().Get(swatch, tint);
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
  story.wax.reset(static_cast<IWaxStrand*>(story.model->QueryWaxStrand()));
  if (!story.wax) return;
  if (fContext) fContext->BeginStoryThread(story.ref);
  Finally end([&] {
    if (fContext) fContext->EndStoryThread();
  });
  DrawLines(story, frame, start, span, false, m);
  DrawFootnotes(story, frame, m);
}

void TextPainter::DrawLines(Story& story, UID frame, int32 start, int32 span, bool inCell, const QRMatrix& m) {
  // An iterator of its own: a table's cells walk their lines while the frame's lines are walked.
  std::unique_ptr<IWaxIterator> lines(story.wax->NewWaxIterator());
  if (!lines) return;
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
        if (!inCell) DrawTable(story, run.get(), frame, m);
        break;
      default:
        break;  // inline items draw as the page items they are
    }
  }
}

void TextPainter::DrawFootnotes(Story& story, UID frame, const QRMatrix& m) {
  // Footnotes are threads after the story's own; a story without other threads has none.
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
    const uint32 notdef = font->Facts().notdefGlyph;
    for (const WaxGlyph& g : glyphs) {
      records.push_back({g.glyphId, float(g.x), float(g.y)});
      // A character the font has no glyph for is set as its notdef glyph.
      lacking.push_back(g.glyphId == notdef);
    }
    qgm::Ref<qgm::Text> text = qgm::Text::Make(font, charMatrix, std::move(records), std::move(lacking));
    const int32 first = wax->GetFirstIndex(), length = wax->GetLength();
    auto leaf = [&](qgm::Paint* paint, float width, uint32 flags, bool overprint) {
      qgm::Graphic::LeafParts parts;
      parts.path = qgm::Path::MakeText(qgm::Ref<qgm::Object>::Share(text.get()), QGMMatrix{}, width, flags);
      parts.pathMatrix = parts.colorMatrix = qgm::ToQGMMatrix(m);
      parts.colorPaint = qgm::Ref<qgm::Paint>::Share(paint);
      parts.overprint = overprint;
      fPainter.Port().AppendLeaf(qgm::Graphic::MakeLeaf(std::move(parts)));
    };
    if (qgm::Paint* fill = SwatchPaint(story, kTextAttrFillColor, kTextAttrFillTint, first, length, true))
      leaf(fill, 0, 0, attributes->GetOverprint(0) != 0);
    // Text is stroked only when it names a stroke colour; its weight is asked then.
    if (qgm::Paint* stroke = SwatchPaint(story, kTextAttrStrokeColor, kTextAttrStrokeTint, first, length, false)) {
      InterfacePtr<ITextAttributeValue> weight = AttributeOf(story.scanner, kTextAttrStrokeWeight, first, length);
      const double strokeWeight = weight ? weight->GetReal() : 0;
      if (strokeWeight > 0) leaf(stroke, float(strokeWeight), kQGMPathStroke, attributes->GetOverprint(1) != 0);
    }
  }
  // The run's adornments, each in a context of its own: kenten and bullets as adorned runs, ruby
  // as a ruby run.
  std::vector<ClassID> classes;
  wax->GetAdornments(&classes);
  for (ClassID cls : classes) {
    IQRUnknown* raw = nullptr;
    int32 position = 0;
    if (!wax->QueryAdornment(cls, &raw, &position)) continue;
    InterfacePtr<IQRUnknown> adornment(raw);
    if (!fContext) continue;
    if (cls == kRubyAdornmentBoss) fContext->BeginRubyTextRun(run, index, adornment.get());
    else fContext->BeginAdornedTextRun(run, index, adornment.get());
    fContext->EndAdornedTextRun();
  }
  fPoll();
}

void TextPainter::DrawTable(Story& story, IQRUnknown* run, UID frame, const QRMatrix& m) {
  InterfacePtr<IWaxRun> wax(run, kWaxRunIID);
  InterfacePtr<IOwnedItemStrand> owned(
      static_cast<IOwnedItemStrand*>(story.model->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
  if (!wax || !owned) return;
  InterfacePtr<ITableModel> table(static_cast<ITableModel*>(owned->QueryOwnedItem(wax->GetFirstIndex(), kTableModelIID)));
  if (!table) return;
  for (int32 i = 0; i < table->GetFrameCount(); ++i) {
    const UID pieceUID = table->GetNthFrameUID(i);
    InterfacePtr<ITableFrame> piece(static_cast<ITableFrame*>(fDB->Instantiate(pieceUID, kTableFrameIID)));
    // The pieces this text frame lays out, each once however many of its lines hold it.
    if (!piece || !piece->HasContent() || piece->GetOwningFrame().GetUID() != frame) continue;
    if (!story.tablesDrawn.insert(pieceUID).second) continue;
    if (fContext) fContext->BeginTable(piece->GetTableModelRef(), pieceUID);
    Finally endTable([&] {
      if (fContext) fContext->EndTable();
    });
    for (CellParcelIterator<ITableFrame> at(piece.get()); !at.IsDone(); at.Next()) {
      InterfacePtr<ICellParcel> cell(static_cast<ICellParcel*>(piece->QueryCellParcel(at.Position())));
      if (!cell) continue;
      if (fContext) fContext->BeginTableCell(cell->GetGridAddress());
      Finally endCell([&] {
        if (fContext) fContext->EndTableCell();
      });
      InterfacePtr<IQRUnknown> cellText(table->QueryCellTextObject(at.Position()));
      InterfacePtr<IParcelList> parcels(cellText.get(), kParcelListIID);
      if (!parcels) continue;
      const ParcelKey key = piece->GetCellParcelKey(at.Position());
      const int32 first = parcels->GetParcelFirstIndex(key), span = parcels->GetParcelTextSpan(key);
      if (first >= 0 && span > 0) DrawLines(story, frame, first, span, true, m);
    }
    // The table's borders follow its cells.
    if (fContext) {
      fContext->BeginTableBorders(piece->GetTableModelRef());
      fContext->EndTableBorders();
    }
  }
}

}  // namespace hostdraw

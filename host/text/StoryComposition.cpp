// Composing a story's threads through the composer and keeping the result beside the story.
#include "text/StoryComposition.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "database/DataBase.h"
#include "document/DocumentData.h"
#include "font/FontCatalog.h"
#include "host/InterfacePtr.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/StoryAttributes.h"
#include "text/StyleData.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"
#include "text/VisibleComposer.h"
#include "text/compose/FaceCache.h"

namespace hosttext {

int32 ThreadLayout::ParcelIndexOfKey(ParcelKey k) const {
  for (size_t i = 0; i < parcels.size(); ++i) {
    if (parcels[i].key == k) return int32(i);
  }
  return -1;
}

int32 ThreadLayout::ParcelIndexAt(int32 textIndex) const {
  for (size_t i = 0; i < parcels.size(); ++i) {
    const ParcelInfo& p = parcels[i];
    if (textIndex >= p.textStart && textIndex < p.textStart + p.textLength) return int32(i);
  }
  return -1;
}

namespace {

// The installed fonts' faces; a face not installed as asked sets its text in the face the catalog
// chose in its place (the family's nearest style, or the fall-back face), and is missing all the same
// in the document's list.
std::optional<FontFace> CatalogFace(std::string_view family, std::string_view style) {
  const hostfont::FontLookup l = hostfont::FindFont(family, style);
  if (!l.face) return std::nullopt;
  return FontFace{l.face->Facts().file, uint32(l.face->Facts().faceIndex)};
}

CompositionFontResolver& Resolver() {
  static CompositionFontResolver r = &CatalogFace;
  return r;
}

// The faces every story's composers share: a font file is read once a session, not once for each
// story composed.
ComposerOptions SharedFaces() {
  static const std::shared_ptr<FaceCache> faces = std::make_shared<FaceCache>();
  ComposerOptions options;
  options.faces = faces;
  return options;
}

using hostdoc::PeekData;

// The marks kenten kinds 1 to 10 draw.
constexpr char16_t kKentenMarks[] = {0,      0xFE45, 0xFE46, 0x25CF, 0x25CB, 0x25B2,
                                     0x25B3, 0x25CE, 0x25C9, 0x2022, 0x25E6};

CharacterAttributes CharacterOf(const AttrSet& a, uint32 index) {
  CharacterAttributes c;
  const FontValue font = FontOf(a);
  c.fontFamily = font.family, c.fontStyle = font.style;
  c.pointSize = RealOf(a, kTextAttrPointSize);
  c.horizontalScale = RealOf(a, kTextAttrHorizontalScale) / 100.0;
  c.verticalScale = RealOf(a, kTextAttrVerticalScale) / 100.0;
  // Manual kerning is set after each character of the run, as tracking is.
  c.tracking = RealOf(a, kTextAttrTracking) + RealOf(a, kTextAttrManualKerning);
  if (const AttrValue* k = a.Find(kTextAttrKerningMethod)) c.kerning = std::get<int32>(*k) == 0;
  c.baselineShift = RealOf(a, kTextAttrBaselineShift);
  if (const AttrValue* l = a.Find(kTextAttrLanguage)) c.language = std::get<std::string>(*l);
  if (const AttrValue* k = a.Find(kTextAttrKenten); k && std::get<KentenValue>(*k).kind != 0) {
    const KentenValue& kv = std::get<KentenValue>(*k);
    KentenSpec spec;
    spec.fontFamily = kv.font.family.empty() ? font.family : kv.font.family;
    spec.fontStyle = kv.font.family.empty() ? font.style : kv.font.style;
    spec.mark = kv.kind == 11 ? (kv.character.empty() ? u'\u2022' : kv.character[0]) : kKentenMarks[kv.kind];
    spec.sizeScale = kv.sizeScale;
    c.kenten = spec;
  }
  if (const AttrValue* r = a.Find(kTextAttrRuby); r && !std::get<RubyValue>(*r).text.empty()) {
    const RubyValue& rv = std::get<RubyValue>(*r);
    RubySpec spec;
    spec.text = rv.text;
    spec.fontFamily = rv.font.family.empty() ? font.family : rv.font.family;
    spec.fontStyle = rv.font.family.empty() ? font.style : rv.font.style;
    spec.sizeScale = rv.sizeScale;
    c.ruby = spec;
  }
  c.attributeIndex = index;
  return c;
}

std::u16string NumberText(const std::u16string& pattern, int32 n) {
  std::u16string out;
  const std::string digits = std::to_string(n);
  for (char16_t ch : pattern) {
    if (ch == u'#')
      for (char d : digits) out += char16_t(d);
    else
      out += ch;
  }
  return out;
}

ParagraphAttributes ParagraphOf(const AttrSet& a, uint32 index, int32 number) {
  ParagraphAttributes p;
  p.leftIndent = RealOf(a, kParaAttrLeftIndent);
  p.rightIndent = RealOf(a, kParaAttrRightIndent);
  p.firstLineIndent = RealOf(a, kParaAttrFirstLineIndent);
  p.spaceBefore = RealOf(a, kParaAttrSpaceBefore);
  p.spaceAfter = RealOf(a, kParaAttrSpaceAfter);
  if (const double l = RealOf(a, kParaAttrLeading); l > 0) p.leading = l;
  if (const AttrValue* al = a.Find(kParaAttrAlignment)) p.alignment = Alignment(std::get<int32>(*al));
  p.maxWordSpacing = RealOf(a, kParaAttrMaxWordSpacing) / 100.0;
  p.maxGlyphScale = RealOf(a, kParaAttrMaxGlyphScale) / 100.0;
  if (const AttrValue* s = a.Find(kParaAttrColumnSpan)) {
    const ColumnSpanValue& cs = std::get<ColumnSpanValue>(*s);
    p.columnSpan.kind = ColumnSpanKind(cs.kind);
    p.columnSpan.spanCount = cs.spanCount, p.columnSpan.splitCount = cs.splitCount;
    p.columnSpan.splitGutter = cs.splitGutter;
  }
  if (const AttrValue* b = a.Find(kParaAttrBullet); b && std::get<BulletValue>(*b).kind != 0) {
    const BulletValue& bv = std::get<BulletValue>(*b);
    BulletSpec spec;
    spec.text = bv.kind == 2 ? NumberText(bv.text, number) : bv.text;
    const FontValue font = FontOf(a);
    spec.fontFamily = bv.font.family.empty() ? font.family : bv.font.family;
    spec.fontStyle = bv.font.family.empty() ? font.style : bv.font.style;
    spec.pointSize = bv.pointSize;
    spec.attributeIndex = index;
    p.bullet = spec;
  }
  p.attributeIndex = index;
  return p;
}

struct FrameSet {
  std::vector<FrameSpec> specs;
  std::vector<UID> frames;
  std::vector<std::vector<UID>> columns;
  std::vector<QRRect> bounds;
};

FrameSet FramesOf(IDataBase* db, const StoryFields& f) {
  FrameSet out;
  for (UID frame : f.frames) {
    auto* item = PeekData<hostdoc::ItemData>(db, frame, hostdoc::kItemDataIID);
    auto* tf = PeekData<TextFrameData>(db, frame, kTextFrameDataIID);
    if (!item || !tf) continue;  // a frame that was deleted
    const QRRect b = item->Read().bounds;
    const FrameLayout layout = LayoutOfFrame(db, frame);
    FrameSpec spec;
    spec.width = std::max(0.0, b.Width()), spec.height = std::max(0.0, b.Height());
    spec.insets = {layout.insets.top, layout.insets.left, layout.insets.bottom, layout.insets.right};
    spec.columnCount = std::max<int32>(1, int32(tf->Read().columnUIDs.size()));
    spec.gutter = layout.gutter;
    spec.fixedColumnWidth = layout.columnWidth;
    out.specs.push_back(spec);
    out.frames.push_back(frame);
    out.columns.push_back(tf->Read().columnUIDs);
    out.bounds.push_back(b);
  }
  return out;
}

// Frame settings compared field by field (the composer's insets compare no other way).
bool SameSpec(const FrameSpec& a, const FrameSpec& b) {
  return a.width == b.width && a.height == b.height && a.insets.top == b.insets.top && a.insets.left == b.insets.left &&
         a.insets.bottom == b.insets.bottom && a.insets.right == b.insets.right && a.columnCount == b.columnCount &&
         a.gutter == b.gutter && a.fixedColumnWidth == b.fixedColumnWidth;
}
bool SameSpecs(const std::vector<FrameSpec>& a, const std::vector<FrameSpec>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameSpec);
}

double ContentHeight(const Composition& c) {
  double h = 0;
  for (const Parcel& p : c.parcels) {
    for (const Line& l : p.lines) h = std::max(h, l.baseline + l.descent);
  }
  return h;
}

class StoryCompositionImpl final : public CQRUnknown<IStoryComposition> {
 public:
  using CQRUnknown::CQRUnknown;

  bool IsPending() override {
    const StoryFields* f = Fields();
    if (!f) return false;
    if (!fState || !fState->fComposed || fState->fGeneration != f->generation) return true;
    return FramesMoved(*f);
  }

  int32 Update() override {
    const StoryFields* f = Fields();
    if (!f || !IsPending()) return 0;
    IDataBase* db = DB();
    std::shared_ptr<const StoryAttributeTable> attrs = AttributesOf(db, ::GetUID(this));
    if (!attrs) return 0;
    // The composed runs handed out refer to the composers' results, which change from here on.
    S().fObjects.reset();
    FrameSet frames = FramesOf(db, *f);
    const bool incremental = S().fComposed && S().fPrimary && S().fPrimary->ComposesIncrementally() &&
                             S().fExpected == f->generation && S().fGeneration != f->generation &&
                             frames.specs.size() == S().fBase.specs.size();
    StoryInput input = InputOf(*f, *attrs);
    const HiddenRanges hidden = HiddenOf(*f, *attrs);
    int32 composed = 0;

    // Cells first: their heights make the heights of the rows the story's own thread sets.
    std::map<UID, std::vector<double>> rowHeights;
    std::vector<std::unique_ptr<VisibleComposer>> cellComposers;
    std::map<std::pair<UID, uint32>, size_t> cellAt;
    for (const Anchor& a : f->anchors) {
      auto* td = PeekData<TableData>(db, a.item, kTableDataIID);
      if (!td) continue;
      const TableFields& t = td->Read();
      std::vector<double> heights = t.rowHeights;
      std::vector<double> needed(heights.size(), 0.0);
      for (size_t ci = 0; ci < t.cells.size(); ++ci) {
        const CellEntry& cell = t.cells[ci];
        const ThreadInfo* th = ThreadOf(*f, a.item, uint32(ci));
        if (!th) continue;
        const InsetsValue insets = CellInsets(db, cell);
        double width = 0, fixed = 0;
        bool autoRow = false;
        for (int32 k = cell.col; k < cell.col + cell.colSpan && size_t(k) < t.columnWidths.size(); ++k) width += t.columnWidths[size_t(k)];
        for (int32 r = cell.row; r < cell.row + cell.rowSpan && size_t(r) < heights.size(); ++r) {
          fixed += heights[size_t(r)];
          autoRow = autoRow || heights[size_t(r)] <= 0;
        }
        FrameSpec spec;
        spec.width = std::max(1.0, width - insets.left - insets.right);
        // A cell of fixed rows holds what fits in them; the rest is overset.
        spec.height = autoRow ? 1.0e6 : std::max(0.0, fixed - insets.top - insets.bottom);
        StoryInput cin = input;
        cin.objects.clear();
        cin.composeStart = th->start, cin.composeLength = th->span;
        cin.columnSpansAllowed = false;
        auto comp = std::make_unique<VisibleComposer>(Resolver(), SharedFaces());
        ComposeResult r = comp->Compose(cin, {spec}, hidden);
        if (!r) continue;
        composed += int32(r.changedParcels.size());
        const double need = ContentHeight(comp->Result()) + insets.top + insets.bottom;
        const int32 last = cell.row + cell.rowSpan - 1;
        if (last >= 0 && size_t(last) < needed.size() && cell.rowSpan == 1) needed[size_t(last)] = std::max(needed[size_t(last)], need);
        cellAt[{a.item, uint32(ci)}] = cellComposers.size();
        cellComposers.push_back(std::move(comp));
      }
      for (size_t r = 0; r < heights.size(); ++r) {
        if (heights[r] <= 0) heights[r] = std::max(needed[r], 1.0);
      }
      // A merged cell taller than its rows makes its last row taller.
      for (size_t ci = 0; ci < t.cells.size(); ++ci) {
        const CellEntry& cell = t.cells[ci];
        if (cell.rowSpan == 1 || !cellAt.count({a.item, uint32(ci)})) continue;
        const VisibleComposer& comp = *cellComposers[cellAt[{a.item, uint32(ci)}]];
        const InsetsValue insets = CellInsets(db, cell);
        double have = 0;
        for (int32 r = cell.row; r < cell.row + cell.rowSpan; ++r) have += heights[size_t(r)];
        const double need = ContentHeight(comp.Result()) + insets.top + insets.bottom;
        const size_t last = size_t(cell.row + cell.rowSpan - 1);
        if (need > have && t.rowHeights[last] <= 0) heights[last] += need - have;
      }
      rowHeights[a.item] = heights;
    }
    for (EmbeddedObject& o : input.objects) {
      if (o.kind == ObjectKind::kTable) o.rowHeights = rowHeights[S().fObjectItems[o.objectIndex]];
    }
    const bool rowsChanged = rowHeights != S().fRowHeights;

    // The story's own thread.
    const ThreadInfo& own = f->threads[0];
    input.composeStart = own.start, input.composeLength = own.span;
    input.columnSpansAllowed = true;
    if (!S().fPrimary) S().fPrimary = std::make_unique<VisibleComposer>(Resolver(), SharedFaces());
    // The frames as the body text sees them: each keeps the room its footnotes took last time at its
    // foot, so that composing again after an edit starts from the same room.
    FrameSet base = frames;
    frames.specs = WithReserve(base, S().fReserve);
    ComposeResult pr;
    if (incremental) {
      NoteChangedFrames(frames.specs);
      if (rowsChanged) {
        for (const Anchor& a : f->anchors) {
          if (rowHeights.count(a.item))
            S().fPrimary->NoteEdit({TextEdit::Kind::kAttributesChanged, a.index, 1});
        }
      }
      pr = S().fPrimary->Recompose(input, frames.specs, hidden);
    } else if (!frames.specs.empty() && S().fComposed && frames.specs.size() == S().fFrames.specs.size() &&
               S().fGeneration == f->generation) {
      NoteChangedFrames(frames.specs);  // only frames changed
      pr = S().fPrimary->Recompose(input, frames.specs, hidden);
    } else {
      pr = S().fPrimary->Compose(input, frames.specs, hidden);
    }
    if (pr) composed += int32(pr.changedParcels.size());

    S().fHidden = hidden;
    S().fCells = std::move(cellComposers);
    S().fCellAt = std::move(cellAt);
    S().fRowHeights = std::move(rowHeights);
    S().fBase = std::move(base);
    S().fMovedKnown = false;
    S().fFrames = std::move(frames);
    S().fPrimaryOk = bool(pr) && !S().fFrames.specs.empty();
    S().fGeneration = f->generation;
    S().fExpected = 0;
    S().fComposed = true;
    // Footnotes need the body text's layout to know where they go; when they need another room at
    // the foot of their frames than the body text left, the body text is composed once more.
    BuildLayouts(false);
    for (int pass = 0; pass < 2 && S().fPrimaryOk; ++pass) {
      const std::map<UID, double> reserve = FootnoteReserve(input);
      if (reserve == S().fReserve) break;
      S().fReserve = reserve;
      std::vector<FrameSpec> specs = WithReserve(S().fBase, S().fReserve);
      NoteChangedFrames(specs);
      ComposeResult again = S().fPrimary->Recompose(input, specs, S().fHidden);
      S().fFrames.specs = std::move(specs);
      S().fPrimaryOk = bool(again);
      if (again) composed += int32(again.changedParcels.size());
      BuildLayouts(false);
    }
    composed += ComposeFootnotes(input);
    BuildLayouts(true);
    ++S().fCount;
    return composed;
  }

  uint64 GetCompositionCount() const override { return fState ? fState->fCount : 0; }
  const std::vector<ThreadLayout>& Threads() const override { return Read().fThreads; }
  const std::vector<TablePieceLayout>& TablePieces() const override { return Read().fPieces; }
  const ThreadLayout* ThreadOfHolder(UID holder) const override {
    for (const ThreadLayout& t : Read().fThreads) {
      if (t.holder == holder && holder.IsValid()) return &t;
    }
    return nullptr;
  }
  const ThreadLayout* ThreadAt(int32 index) const override {
    for (const ThreadLayout& t : Read().fThreads) {
      if (index >= t.start && index < t.start + t.span) return &t;
    }
    return nullptr;
  }

  bool IsParcelDamaged(UID holder, ParcelKey key) override {
    const StoryFields* f = Fields();
    if (!f) return false;
    if (!S().fComposed) return true;
    if (S().fGeneration == f->generation) return FramesMoved(*f);
    // Edits the composer heard of damage the parcels that hold them; any other change all of them.
    if (S().fExpected != f->generation || !S().fPrimary || !S().fPrimary->ComposesIncrementally())
      return true;
    const ThreadLayout* t = ThreadOfHolder(holder);
    if (!t || t->kind != ThreadKind::kStory) return true;
    const int32 i = t->ParcelIndexOfKey(key);
    if (i < 0) return true;
    const auto& parcels = S().fPrimary->Result().parcels;
    const int32 ci = t->parcels[size_t(i)].index;
    return ci < 0 || size_t(ci) >= parcels.size() || parcels[size_t(ci)].outOfDate;
  }

  void NoteEdit(const TextEdit& edit, uint64 before, uint64 after) override {
    const bool chained = S().fComposed && S().fPrimary &&
                         ((S().fExpected == 0 && S().fGeneration == before) || S().fExpected == before);
    if (!chained) {
      S().fExpected = 0;
      return;
    }
    S().fObjects.reset();  // before the composer shifts what they refer to
    // Edits of footnotes, notes and cells lie after the story's own thread: they shift nothing of it.
    const StoryFields* f = Fields();
    if (f && edit.start < f->threads[0].span) S().fPrimary->NoteEdit(edit);
    S().fExpected = after;
    BuildLayouts(true);
  }

  bool FrameExtent(UID frame, int32* start, int32* span) override {
    if (!fState || fState->fThreads.empty()) return false;
    State& st = S();
    // Worked out for every frame at once and kept while the layouts and the database (the story's
    // frames) stay as they are: a drawing asks each frame of a thread for both, which walked the
    // thread's parcels and frames every time.
    auto* host = dynamic_cast<hostdb::DataBase*>(DB());
    if (!host || !st.fExtentsKnown || st.fExtentsStamp != host->GetChangeStamp()) {
      st.fExtents = ExtentsOf(StoryFieldsOf(DB(), ::GetUID(this)), st.fThreads[0]);
      st.fExtentsKnown = host != nullptr;
      if (host) st.fExtentsStamp = host->GetChangeStamp();
    }
    const FrameExtents& e = st.fExtents;
    if (auto it = e.frames.find(frame); it != e.frames.end()) {
      *start = it->second.first, *span = it->second.second;
    } else {
      *start = e.unlisted, *span = 0;
    }
    return true;
  }

  std::shared_ptr<ComposedObjects>& LayoutObjects() override { return S().fObjects; }

 private:
  // Each frame's start and span (FrameExtent), from the frames the story lists and the parcels of
  // its own thread.
  struct FrameExtents {
    std::unordered_map<UID, std::pair<int32, int32>> frames;
    int32 unlisted = 0;  // the start of a frame without parcels that the story does not list
  };
  static FrameExtents ExtentsOf(const StoryFields* f, const ThreadLayout& own) {
    FrameExtents out;
    // Where each listed frame first stands in the list; the end of the text of the parcels of the
    // frame at each place; the first and last text of each frame's parcels that hold text.
    std::unordered_map<UID, size_t> place;
    if (f) {
      for (size_t i = 0; i < f->frames.size(); ++i) place.emplace(f->frames[i], i);
    }
    std::vector<int32> endAt(place.empty() ? 0 : f->frames.size(), 0);
    struct Text {
      int32 first = -1, end = 0;
    };
    std::unordered_map<UID, Text> text;
    for (const ParcelInfo& p : own.parcels) {
      if (auto it = place.find(p.frame); it != place.end())
        endAt[it->second] = std::max(endAt[it->second], p.textStart + p.textLength);
      Text& t = text[p.frame];
      if (p.textLength > 0 && t.first < 0) t.first = p.textStart;
      if (p.textLength > 0) t.end = std::max(t.end, p.textStart + p.textLength);
    }
    // A frame without text starts where the text of the frames listed before it ends.
    int32 before = 0;
    for (size_t i = 0; f && i < f->frames.size(); ++i) {
      const UID frame = f->frames[i];
      if (place[frame] == i) {
        auto t = text.find(frame);
        if (t != text.end() && t->second.first >= 0)
          out.frames.emplace(frame, std::pair{t->second.first, t->second.end - t->second.first});
        else
          out.frames.emplace(frame, std::pair{before, 0});
      }
      before = std::max(before, endAt[i]);
    }
    out.unlisted = before;
    for (const auto& [frame, t] : text) {
      if (t.first >= 0) out.frames.emplace(frame, std::pair{t.first, t.end - t.first});
    }
    return out;
  }

  // The layouts of the threads from the composers as they stand (after an edit the story's own
  // composer has shifted what follows the edit and marked what it touched).
  void BuildLayouts(bool withFootnotes) {
    const StoryFields* f = Fields();
    if (!f) return;
    IDataBase* db = DB();
    S().fObjects.reset();
    S().fExtentsKnown = false;
    S().fThreads.clear();
    S().fPieces.clear();
    const ThreadInfo& own = f->threads[0];
    ThreadLayout primary;
    primary.kind = ThreadKind::kStory, primary.owner = own.owner, primary.key = own.key, primary.holder = own.holder;
    primary.start = own.start, primary.span = own.span;
    if (S().fPrimaryOk && S().fPrimary) {
      const Composition& c = S().fPrimary->Result();
      primary.composition = &c;
      for (size_t i = 0; i < c.parcels.size(); ++i) {
        const Parcel& p = c.parcels[i];
        if (p.frameIndex < 0 || size_t(p.frameIndex) >= S().fFrames.frames.size()) continue;
        ParcelInfo info;
        info.frame = S().fFrames.frames[size_t(p.frameIndex)];
        const auto& cols = S().fFrames.columns[size_t(p.frameIndex)];
        info.column = p.columnIndex >= 0 && size_t(p.columnIndex) < cols.size() ? cols[size_t(p.columnIndex)] : kInvalidUID;
        info.key = KeyOf(info.column, p.band, p.columnSpan, info.frame, p.columnIndex);
        const QRRect& fb = S().fFrames.bounds[size_t(p.frameIndex)];
        info.dx = fb.Left(), info.dy = fb.Top();
        info.bounds = QRRect(p.bounds.left + info.dx, p.bounds.top + info.dy, p.bounds.right + info.dx, p.bounds.bottom + info.dy);
        info.textStart = p.textStart, info.textLength = p.textLength, info.index = int32(i);
        primary.parcels.push_back(info);
        for (const Line& l : p.lines) {
          if (!l.table || l.table->objectIndex >= S().fObjectItems.size()) continue;
          TablePieceLayout piece;
          piece.table = S().fObjectItems[l.table->objectIndex];
          piece.firstRow = l.table->firstRow, piece.rowCount = l.table->rowCount;
          piece.frame = info.frame, piece.parcel = info.key;
          piece.x = l.x + info.dx, piece.top = l.table->top + info.dy, piece.height = l.table->height;
          if (auto heights = S().fRowHeights.find(piece.table); heights != S().fRowHeights.end()) {
            for (int32 r = piece.firstRow; r < piece.firstRow + piece.rowCount && size_t(r) < heights->second.size(); ++r)
              piece.rowHeights.push_back(heights->second[size_t(r)]);
          }
          for (const TablePieceLayout& before : S().fPieces) piece.piece += before.table == piece.table;
          S().fPieces.push_back(piece);
        }
      }
      primary.oversetStart = c.oversetStart;
    } else {
      // No frame to set the text in: all of it is overset.
      primary.oversetStart = own.start;
    }
    S().fThreads.push_back(std::move(primary));
    for (size_t ti = 1; ti < f->threads.size(); ++ti) {
      const ThreadInfo& th = f->threads[ti];
      ThreadLayout tl;
      tl.kind = th.kind, tl.owner = th.owner, tl.key = th.key, tl.holder = th.holder, tl.start = th.start, tl.span = th.span;
      if (th.kind == ThreadKind::kFootnote) {
        auto it = S().fFootnotes.find(th.owner);
        if (withFootnotes && it != S().fFootnotes.end() && it->second.composer) {
          const Composition& c = it->second.composer->Result();
          tl.composition = &c;
          tl.oversetStart = c.oversetStart;
          for (size_t i = 0; i < c.parcels.size(); ++i) {
            const Parcel& p = c.parcels[i];
            ParcelInfo info;
            info.key = ParcelKey(th.owner.Get());
            info.frame = it->second.frame;
            info.dx = it->second.dx, info.dy = it->second.dy;
            info.bounds = QRRect(p.bounds.left + info.dx, p.bounds.top + info.dy, p.bounds.right + info.dx, p.bounds.bottom + info.dy);
            info.textStart = p.textStart, info.textLength = p.textLength, info.index = int32(i);
            tl.parcels.push_back(info);
          }
        } else {
          tl.oversetStart = th.start;  // its reference is overset: so is the footnote
        }
      } else if (th.kind == ThreadKind::kCell) {
        auto it = S().fCellAt.find({th.owner, th.key});
        if (it != S().fCellAt.end()) {
          const Composition& c = S().fCells[it->second]->Result();
          tl.composition = &c;
          tl.oversetStart = c.oversetStart;
          // A cell in rows no table frame lays out (overset rows) holds nothing either.
          const bool placed = RowIsPlaced(th.owner, CellRow(db, th.owner, th.key));
          // Where the cell lies: in the frame of the table piece that lays out its first row, past
          // the columns before it and the piece's rows above it, inside its insets.
          UID frame;
          double dx = 0, dy = 0;
          if (auto* td = PeekData<TableData>(db, th.owner, kTableDataIID); td && th.key < td->Read().cells.size()) {
            const TableFields& t = td->Read();
            const CellEntry& cell = t.cells[th.key];
            const auto heights = S().fRowHeights.find(th.owner);
            for (const TablePieceLayout& piece : S().fPieces) {
              if (piece.table != th.owner || cell.row < piece.firstRow || cell.row >= piece.firstRow + piece.rowCount)
                continue;
              const InsetsValue insets = CellInsets(db, cell);
              frame = piece.frame;
              dx = piece.x + insets.left, dy = piece.top + insets.top;
              for (int32 k = 0; k < cell.col && size_t(k) < t.columnWidths.size(); ++k) dx += t.columnWidths[size_t(k)];
              for (int32 r = piece.firstRow;
                   heights != S().fRowHeights.end() && r < cell.row && size_t(r) < heights->second.size();
                   ++r)
                dy += heights->second[size_t(r)];
              break;
            }
          }
          for (size_t i = 0; i < c.parcels.size() && placed; ++i) {
            const Parcel& p = c.parcels[i];
            ParcelInfo info;
            info.key = ParcelKey(th.holder.Get());
            info.frame = frame, info.dx = dx, info.dy = dy;
            info.bounds = QRRect(p.bounds.left + dx, p.bounds.top + dy, p.bounds.right + dx, p.bounds.bottom + dy);
            info.textStart = p.textStart, info.textLength = p.textLength, info.index = int32(i);
            tl.parcels.push_back(info);
          }
          if (!placed) tl.oversetStart = th.start;
        }
      }
      S().fThreads.push_back(std::move(tl));
    }
  }

  // The frames' settings with `reserve` more room at the foot of each frame (for its footnotes).
  static std::vector<FrameSpec> WithReserve(const FrameSet& base, const std::map<UID, double>& reserve) {
    std::vector<FrameSpec> out = base.specs;
    for (size_t i = 0; i < out.size(); ++i) {
      auto it = reserve.find(base.frames[i]);
      if (it == reserve.end()) continue;
      const double room = std::max(0.0, out[i].height - out[i].insets.top - out[i].insets.bottom);
      out[i].insets.bottom += std::min(it->second, room);
    }
    return out;
  }

  void NoteChangedFrames(const std::vector<FrameSpec>& specs) {
    if (specs.size() != S().fFrames.specs.size()) return;
    for (size_t i = 0; i < specs.size(); ++i) {
      if (!SameSpec(specs[i], S().fFrames.specs[i])) {
        S().fPrimary->NoteFramesChanged(int32(i));
        return;
      }
    }
  }

  // A footnote's text set at `width` with room to spare; nil when its input is refused.
  std::unique_ptr<VisibleComposer> SetFootnote(const StoryInput& input, const ThreadInfo& th, double width, double height) {
    StoryInput fin = input;
    fin.objects.clear();
    fin.composeStart = th.start, fin.composeLength = th.span;
    fin.columnSpansAllowed = false;
    FrameSpec spec;
    spec.width = std::max(0.0, width), spec.height = std::max(0.0, height);
    auto comp = std::make_unique<VisibleComposer>(Resolver(), SharedFaces());
    if (!comp->Compose(fin, {spec}, S().fHidden)) return nullptr;
    return comp;
  }

  // The room each frame's footnotes need at its foot: the tallest stack of footnotes among its
  // columns, for the references as the body text now places them.
  std::map<UID, double> FootnoteReserve(const StoryInput& input) {
    const StoryFields* f = Fields();
    IDataBase* db = DB();
    std::map<int32, double> stack;  // parcel of the own thread -> the footnotes' height
    const ThreadLayout& body = S().fThreads[0];
    for (const Anchor& a : f->anchors) {
      if (db->GetClass(a.item) != kFootnoteBoss) continue;
      const ThreadInfo* th = ThreadOf(*f, a.item, 0);
      const int32 pi = body.ParcelIndexAt(a.index);
      if (!th || pi < 0 || !body.composition) continue;
      const Parcel& parcel = body.composition->parcels[size_t(body.parcels[size_t(pi)].index)];
      auto comp = SetFootnote(input, *th, parcel.bounds.right - parcel.bounds.left, 1.0e6);
      if (comp) stack[pi] += ContentHeight(comp->Result()) + kFootnoteGap;
    }
    std::map<UID, double> out;
    for (const auto& [pi, h] : stack) {
      const UID frame = body.parcels[size_t(pi)].frame;
      out[frame] = std::max(out[frame], h);
    }
    return out;
  }

  // Footnotes at the foot of the column that holds each reference, in reference order, in the room
  // the body text left there; a footnote that does not fit is overset.
  int32 ComposeFootnotes(const StoryInput& input) {
    const StoryFields* f = Fields();
    IDataBase* db = DB();
    int32 composed = 0;
    S().fFootnotes.clear();
    std::map<int32, double> usedBelow;  // parcel of the own thread -> the bottom of its last footnote
    const ThreadLayout& body = S().fThreads[0];
    for (const Anchor& a : f->anchors) {
      if (db->GetClass(a.item) != kFootnoteBoss) continue;
      const ThreadInfo* th = ThreadOf(*f, a.item, 0);
      const int32 pi = body.ParcelIndexAt(a.index);
      if (!th || pi < 0 || !body.composition) continue;
      const ParcelInfo& bp = body.parcels[size_t(pi)];
      const Parcel& parcel = body.composition->parcels[size_t(bp.index)];
      const int32 fi = parcel.frameIndex;
      if (fi < 0 || size_t(fi) >= S().fBase.specs.size()) continue;
      const FrameSpec& frame = S().fBase.specs[size_t(fi)];
      double top = parcel.bounds.bottom;
      for (const Line& l : parcel.lines) top = std::max(top, l.baseline + l.descent);
      top += kFootnoteGap;
      if (auto it = usedBelow.find(pi); it != usedBelow.end()) top = std::max(top, it->second + kFootnoteGap);
      const double bottom = frame.height - frame.insets.bottom;
      FootnoteArea area;
      area.composer = SetFootnote(input, *th, parcel.bounds.right - parcel.bounds.left, bottom - top);
      if (!area.composer) continue;
      composed += int32(area.composer->Result().parcels.size());
      area.frame = bp.frame;
      area.dx = parcel.bounds.left + bp.dx, area.dy = top + bp.dy;
      usedBelow[pi] = top + ContentHeight(area.composer->Result());
      S().fFootnotes[a.item] = std::move(area);
    }
    return composed;
  }

  struct FootnoteArea {
    std::unique_ptr<VisibleComposer> composer;
    UID frame;
    double dx = 0, dy = 0;
  };

  static constexpr double kFootnoteGap = 6.0;

  // Text that shows on no page: of a hidden condition, or deleted in a tracked change. A thread's
  // closing paragraph end always shows, so that every thread keeps its end.
  HiddenRanges HiddenOf(const StoryFields& f, const StoryAttributeTable& attrs) const {
    std::vector<std::pair<int32, int32>> raw;
    TextWorkspaceData* ws = WorkspaceTextData(DB());
    std::vector<std::string> hiddenConditions;
    if (ws) {
      for (UID c : ws->Read().conditions) {
        auto* cd = PeekData<ConditionData>(DB(), c, kConditionDataIID);
        if (cd && !cd->Read().visible) hiddenConditions.push_back(cd->Read().name);
      }
    }
    if (!hiddenConditions.empty()) {
      for (const AttributeSegment& s : attrs.segments) {
        const auto* names = s.attributes.Find(kTextAttrConditions);
        if (!names) continue;
        for (const auto& n : std::get<std::vector<std::string>>(*names)) {
          if (std::find(hiddenConditions.begin(), hiddenConditions.end(), n) != hiddenConditions.end()) {
            raw.push_back({s.start, s.start + s.length});
            break;
          }
        }
      }
    }
    for (const ChangeRange& c : f.changes) {
      if (c.kind == 2) raw.push_back({c.start, c.start + c.length});  // deleted
    }
    std::sort(raw.begin(), raw.end());
    HiddenRanges out;
    for (auto [s, e] : raw) {
      // Keep every thread's final paragraph end out of the hidden text.
      for (const ThreadInfo& t : f.threads) {
        const int32 last = t.start + t.span - 1;
        if (s <= last && e > last) e = last;
      }
      if (e <= s) continue;
      if (!out.empty() && s <= out.back().second)
        out.back().second = std::max(out.back().second, e);
      else
        out.push_back({s, e});
    }
    return out;
  }

  const StoryFields* Fields() const {
    auto* d = PeekData<StoryData>(this, kStoryDataIID);
    return d ? &d->Read() : nullptr;
  }
  IDataBase* DB() const { return ::GetDataBase(this); }

  // Whether the frames' settings differ from those the story was composed for. Asked for every line
  // a wax iterator makes, so the answer is kept while nothing in the database changes (the frames,
  // their styles and the workspace all live in it).
  bool FramesMoved(const StoryFields& f) {
    IDataBase* db = DB();
    auto* host = dynamic_cast<hostdb::DataBase*>(db);
    if (host && S().fMovedKnown && S().fMovedStamp == host->GetChangeStamp()) return S().fMoved;
    const bool moved = !SameSpecs(FramesOf(db, f).specs, S().fBase.specs);
    if (host) {
      // Reading the frames may read objects from their stored bytes, which moves the stamp: the
      // answer holds for the stamp after it.
      S().fMovedKnown = true;
      S().fMovedStamp = host->GetChangeStamp();
      S().fMoved = moved;
    }
    return moved;
  }

  static const ThreadInfo* ThreadOf(const StoryFields& f, UID owner, uint32 key) {
    for (size_t i = 1; i < f.threads.size(); ++i) {
      if (f.threads[i].owner == owner && f.threads[i].key == key) return &f.threads[i];
    }
    return nullptr;
  }

  static InsetsValue CellInsets(IDataBase* db, const CellEntry& cell) {
    AttrSet a = ResolveStyle(db, cell.style);
    a.Apply(cell.attributes);
    if (const AttrValue* v = a.Find(kCellAttrInsets)) return std::get<InsetsValue>(*v);
    return std::get<InsetsValue>(FindAttribute(kCellAttrInsets)->dflt);
  }

  static int32 CellRow(IDataBase* db, UID table, uint32 key) {
    auto* td = PeekData<TableData>(db, table, kTableDataIID);
    return td && key < td->Read().cells.size() ? td->Read().cells[key].row : -1;
  }
  bool RowIsPlaced(UID table, int32 row) const {
    for (const TablePieceLayout& p : Read().fPieces) {
      if (p.table == table && row >= p.firstRow && row < p.firstRow + p.rowCount) return true;
    }
    return false;
  }

  // Band 0 of a single column is the column's own parcel, keyed by the column's UID; other bands
  // get keys of their own, kept while they exist.
  ParcelKey KeyOf(UID column, int32 band, int32 span, UID frame, int32 columnIndex) {
    if (band == 0 && span == 1 && column.IsValid()) return ParcelKey(column.Get());
    const auto id = std::make_tuple(frame.Get(), columnIndex, band, span);
    auto it = S().fBandKeys.find(id);
    if (it == S().fBandKeys.end())
      it = S().fBandKeys.emplace(id, ParcelKey(0x40000000u + uint32(S().fBandKeys.size()) + 1)).first;
    return it->second;
  }

  StoryInput InputOf(const StoryFields& f, const StoryAttributeTable& attrs) {
    StoryInput in;
    in.text = f.text;
    for (size_t i = 0; i < attrs.segments.size(); ++i) {
      const AttributeSegment& s = attrs.segments[i];
      in.characterRuns.push_back({s.start, s.length, CharacterOf(s.attributes, uint32(i))});
    }
    int32 at = 0;
    int32 number = 0;
    bool previousNumbered = false;
    size_t thread = 0;
    for (size_t p = 0; p < f.paras.size(); ++p) {
      while (thread + 1 < f.threads.size() && at >= f.threads[thread + 1].start) {
        ++thread;
        previousNumbered = false;
      }
      const int32 seg = attrs.SegmentAt(at);
      const AttrSet& a = seg >= 0 ? attrs.segments[size_t(seg)].attributes : AttrSet();
      int32 n = 0;
      if (const AttrValue* b = a.Find(kParaAttrBullet); b && std::get<BulletValue>(*b).kind == 2) {
        number = previousNumbered ? number + 1 : std::get<BulletValue>(*b).start;
        n = number;
        previousNumbered = true;
      } else {
        previousNumbered = false;
      }
      in.paragraphRuns.push_back({at, f.paras[p].length, ParagraphOf(a, uint32(p), n)});
      at += f.paras[p].length;
    }
    S().fObjectItems.clear();
    for (const Anchor& a : f.anchors) {
      EmbeddedObject o;
      o.index = a.index;
      o.objectIndex = uint32(S().fObjectItems.size());
      const ClassID cls = DB()->GetClass(a.item);
      if (cls == kTableModelBoss) {
        o.kind = ObjectKind::kTable;
        if (auto* td = PeekData<TableData>(DB(), a.item, kTableDataIID)) {
          for (double w : td->Read().columnWidths) o.width += w;
          o.rowHeights = td->Read().rowHeights;
        }
      } else if (cls == kFootnoteBoss) {
        // The reference: a superscript number's room.
        const int32 seg = attrs.SegmentAt(a.index);
        const double size = seg >= 0 ? RealOf(attrs.segments[size_t(seg)].attributes, kTextAttrPointSize) : 12.0;
        o.kind = ObjectKind::kInline, o.width = 0.6 * size, o.height = 0.7 * size;
      } else if (cls == kInlineBoss) {
        // The item's room: as wide as it is, standing on the baseline.
        const QRRect b = InlineItemBounds(DB(), a.item);
        o.kind = ObjectKind::kInline, o.width = b.Width(), o.height = b.Height();
      } else {
        o.kind = ObjectKind::kInline;
      }
      S().fObjectItems.push_back(a.item);
      in.objects.push_back(std::move(o));
    }
    return in;
  }

  // What composing leaves behind. Most stories of an opened document are not composed yet; they
  // carry none of it until they are.
  struct State {
    std::unique_ptr<VisibleComposer> fPrimary;
    bool fPrimaryOk = false;
    std::vector<std::unique_ptr<VisibleComposer>> fCells;
    std::map<std::pair<UID, uint32>, size_t> fCellAt;
    std::map<UID, FootnoteArea> fFootnotes;
    std::vector<ThreadLayout> fThreads;
    // Made from fThreads; declared after the composers, so that it goes before what its runs refer to.
    std::shared_ptr<ComposedObjects> fObjects;
    std::vector<TablePieceLayout> fPieces;
    std::vector<UID> fObjectItems;
    std::map<UID, std::vector<double>> fRowHeights;
    std::map<std::tuple<uint32, int32, int32, int32>, ParcelKey> fBandKeys;
    FrameSet fFrames, fBase;         // as composed (with the footnotes' room) and as set
    std::map<UID, double> fReserve;  // the room at the foot of each frame for its footnotes
    HiddenRanges fHidden;            // the text left out of composition
    uint64 fGeneration = 0, fExpected = 0, fCount = 0;
    bool fComposed = false;
    uint64 fMovedStamp = 0;  // the database's change stamp that fMoved was found at
    FrameExtents fExtents;   // of the layouts, at the database's change stamp fExtentsStamp
    bool fExtentsKnown = false;
    uint64 fExtentsStamp = 0;
    bool fMovedKnown = false, fMoved = false;
  };
  State& S() {
    if (!fState) fState = std::make_unique<State>();
    return *fState;
  }
  const State& Read() const {
    static const State kNone;
    return fState ? *fState : kNone;
  }

  std::unique_ptr<State> fState;
};

}  // namespace

IStoryComposition* QueryComposition(IDataBase* db, UID story) {
  if (!db || !story.IsValid()) return nullptr;
  return static_cast<IStoryComposition*>(db->Instantiate(story, kStoryCompositionIID));
}

IStoryComposition* QueryUpToDateComposition(IDataBase* db, UID story) {
  IStoryComposition* c = QueryComposition(db, story);
  if (c) c->Update();
  return c;
}

void SetCompositionFontResolver(CompositionFontResolver resolver) {
  Resolver() = resolver ? std::move(resolver) : CompositionFontResolver(&CatalogFace);
}
const CompositionFontResolver& GetCompositionFontResolver() { return Resolver(); }

void AddStoryCompositionImplementations(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<StoryCompositionImpl>(kStoryCompositionImpl, "kStoryCompositionImpl"));
}

}  // namespace hosttext

// The composed text as the host's interfaces give it: the wax strand of a story (583), its iterators
// and lines, composed runs (IWaxRun, 590, 591) and their adornments (722, 591).
#include <algorithm>
#include <memory>
#include <unordered_set>

#include "font/FontCatalog.h"
#include "font/FontModel.h"
#include "host/IDocFontUsage.h"
#include "host/IStoryThread.h"
#include "host/ITextModel.h"
#include "host/ITextRunAttributes.h"
#include "host/ITextScanner.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunAdornment.h"
#include "host/IWaxRunValue.h"
#include "host/IWaxStrand.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/StoryAttributes.h"
#include "text/StoryComposition.h"
#include "text/TextAttributeBosses.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextTransient.h"

namespace hosttext {
namespace {

constexpr IID kRunStateIID{70284};
constexpr IID kAdornmentStateIID{70285};

ClassID ClassOfAdornment(AdornmentKind k) {
  switch (k) {
    case AdornmentKind::kKenten:
      return kKentenAdornmentBoss;
    case AdornmentKind::kRuby:
      return kRubyAdornmentBoss;
    case AdornmentKind::kBullet:
      return kBulletAdornmentBoss;
  }
  return kInvalidClass;
}

// The font objects of the session, found by family and style.
IQRFont* QueryFontObject(const std::string& family, const std::string& style) {
  if (family.empty()) return nullptr;
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IDocFontUsage> fonts(session, kDocFontUsageIID);
  if (!fonts) return nullptr;
  const QRString s{std::string_view(style)};
  const QRReal fuzz = 0.7;
  return fonts->QueryFont(QRString(std::string_view(family)), style.empty() ? nullptr : &s, 0x40000000u, &fuzz, 0);
}

QRString FontNameText(const std::string& family, const std::string& style) {
  QRString out{std::string_view(hostfont::FaceName(family, style))};
  out.SetTranslatable(false);
  return out;
}

struct LineThread {
  ThreadKind kind = ThreadKind::kStory;
  UID owner, holder;
  uint32 key = 0;
  int32 start = 0, span = 0;
  ThreadInfo Info() const { return {kind, owner, key, start, span, holder}; }
};

using FontList = std::vector<ResolvedFont>;

// A thread's fonts as its composition lists them, with the font object QueryFont found for each
// while the installed fonts stay as they were then: the runs of a story share a few fonts, and the
// look-up of one is dearer than the rest of a run's drawing.
struct ThreadFonts {
  explicit ThreadFonts(FontList fonts)
      : list(std::move(fonts)), objects(list.size()), generations(list.size()) {}
  FontList list;
  mutable std::vector<InterfacePtr<IQRFont>> objects;
  mutable std::vector<uint64> generations;

  IQRFont* Query(int32 i) const {
    if (i < 0 || size_t(i) >= list.size()) return nullptr;
    const uint64 installed = hostfont::FontListGeneration();
    InterfacePtr<IQRFont>& object = objects[size_t(i)];
    if (!object || generations[size_t(i)] != installed) {
      object.reset(QueryFontObject(list[size_t(i)].family, list[size_t(i)].style));
      generations[size_t(i)] = installed;
    }
    IQRFont* font = object.get();
    if (font) font->AddRef();
    return font;
  }
};

struct RunState {
  IDataBase* db = nullptr;
  UID story;
  LineThread thread;
  ParcelKey parcel;
  UID frame;
  double dx = 0, dy = 0, baseline = 0;
  // The composer's run while the layout the run object was made from stands; a copy of its own once
  // that layout is dropped with the object still held (the composer may then change the run).
  const Run* source = nullptr;
  std::unique_ptr<const Run> own;
  // Set while the layout's objects are being dropped: tells the drop that this object went.
  std::unordered_set<const RunState*>* watch = nullptr;
  // The composition's fonts and the attributes of the run's text in the story's table, shared with
  // the other runs of the layout.
  std::shared_ptr<const ThreadFonts> fonts;
  std::shared_ptr<const AttrSet> attributes;
  uint32 fontIndex = kInvalidFontIndex;    // in the story's font table
  bool overprintFill = false, overprintStroke = false;  // of the attributes

  // A font of the composition's list; none for an index out of it.
  const ResolvedFont& Font(int32 i) const {
    static const ResolvedFont kNone;
    return fonts && i >= 0 && size_t(i) < fonts->list.size() ? fonts->list[size_t(i)] : kNone;
  }
  const Run& R() const {
    static const Run kNone;
    return source ? *source : kNone;
  }
  const ResolvedFont& RunFont() const { return Font(R().font); }
  const AttrSet& Attributes() const {
    static const AttrSet kNone;
    return attributes ? *attributes : kNone;
  }
  // Takes a copy of the composer's run, which is about to change or go.
  void Detach() {
    if (!source || own) return;
    own = std::make_unique<const Run>(*source);
    source = own.get();
  }

  RunState() = default;
  RunState(RunState&&) = default;
  RunState& operator=(RunState&&) = default;
  ~RunState() {
    if (watch) watch->erase(this);
  }
};

struct AdornmentState {
  IDataBase* db = nullptr;
  UID story;
  int32 textIndex = 0;
  Adornment adornment;
  ResolvedFont font;
  std::string family, style;  // asked for
  bool overprintFill = false, overprintStroke = false;
  double dx = 0, dy = 0;  // composer coordinates to the frame's inner coordinates
};

const RunState* RunOf(const IQRUnknown* self) { return StateOf<RunState>(self, kRunStateIID); }
const AdornmentState* AdornmentOf(const IQRUnknown* self) { return StateOf<AdornmentState>(self, kAdornmentStateIID); }

class WaxRunImpl final : public hostkernel::CompactUnknown<IWaxRun> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetFirstIndex() const override { return S() ? S()->R().start : 0; }
  int32 GetLength() const override { return S() ? S()->R().length : 0; }
  ParcelKey GetParcelKey() const override { return S() ? S()->parcel : ParcelKey(); }
  IStoryThread* QueryStoryThread() const override {
    const RunState* s = S();
    return s ? static_cast<IStoryThread*>(MakeStoryThread(s->db, s->story, s->thread.Info(), kStoryThreadIID)) : nullptr;
  }
  ITextModel* QueryTextModel() const override {
    const RunState* s = S();
    return s ? static_cast<ITextModel*>(s->db->Instantiate(s->story, kTextModelIID)) : nullptr;
  }
  UID GetFrameUID() const override { return S() ? S()->frame : kInvalidUID; }
  int32 GetAdornments(std::vector<ClassID>* classes) const override {
    const RunState* s = S();
    if (classes) classes->clear();
    if (!s) return 0;
    for (const Adornment& a : s->R().adornments) {
      if (classes) classes->push_back(ClassOfAdornment(a.kind));
    }
    return int32(s->R().adornments.size());
  }
  bool16 QueryAdornment(ClassID cls, IQRUnknown** adornment, int32* index) const override {
    if (adornment) *adornment = nullptr;
    if (index) *index = -1;
    const RunState* s = S();
    if (!s || !adornment) return kFalse;
    for (size_t i = 0; i < s->R().adornments.size(); ++i) {
      const Adornment& a = s->R().adornments[i];
      if (ClassOfAdornment(a.kind) != cls) continue;
      AdornmentState st;
      st.db = s->db, st.story = s->story, st.textIndex = s->R().start, st.adornment = a;
      st.dx = s->dx, st.dy = s->dy;
      st.font = s->Font(a.font);
      st.family = st.font.family, st.style = st.font.style;
      const AttrSet& at = s->Attributes();
      if (a.kind == AdornmentKind::kKenten) {
        if (const AttrValue* v = at.Find(kTextAttrKenten)) {
          st.overprintFill = std::get<KentenValue>(*v).overprintFill;
          st.overprintStroke = std::get<KentenValue>(*v).overprintStroke;
        }
      } else if (a.kind == AdornmentKind::kRuby) {
        if (const AttrValue* v = at.Find(kTextAttrRuby)) {
          st.overprintFill = std::get<RubyValue>(*v).overprintFill;
          st.overprintStroke = std::get<RubyValue>(*v).overprintStroke;
        }
      } else if (const AttrValue* v = at.Find(kParaAttrBullet)) {
        st.overprintFill = std::get<BulletValue>(*v).overprintFill;
        st.overprintStroke = std::get<BulletValue>(*v).overprintStroke;
      }
      *adornment = MakeTransient(cls, kAdornmentStateIID, std::move(st), kWaxRunAdornmentIID);
      if (index) *index = int32(i);
      return *adornment ? kTrue : kFalse;
    }
    return kFalse;
  }
  double GetX() const override {
    const RunState* s = S();
    return s ? X(*s) : 0;
  }
  double GetBaseline() const override {
    const RunState* s = S();
    return s ? Baseline(*s) : 0;
  }
  double GetWidth() const override { return S() ? S()->R().width : 0; }
  void GetGlyphs(std::vector<WaxGlyph>* out) const override {
    if (!out) return;
    out->clear();
    const RunState* s = S();
    if (!s) return;
    double x = X(*s);
    const double y = Baseline(*s);
    out->reserve(s->R().glyphs.size());
    for (const Glyph& g : s->R().glyphs) {
      out->push_back({g.glyphId, g.cluster, x + g.xOffset, y - g.yOffset, g.advance});
      x += g.advance;
    }
  }

 private:
  const RunState* S() const { return RunOf(this); }
  static double X(const RunState& s) { return s.R().x + s.dx; }
  static double Baseline(const RunState& s) { return s.baseline + s.dy - s.R().baselineShift; }
};

class WaxRunValueImpl final : public hostkernel::CompactUnknown<IWaxRunValue> {
 public:
  using CompactUnknown::CompactUnknown;
  uint32 GetValue() const override {
    const RunState* s = RunOf(this);
    if (!s) return kTextRun;
    switch (s->R().kind) {
      case RunKind::kText:
        return kTextRun;
      case RunKind::kInlineObject:
        return kInlineRun;
      case RunKind::kTable:
        return kTableRun;
    }
    return kTextRun;
  }
};
static_assert(IWaxRunValue::kTextRun == 0, "a plain composed run's value is 0 in every identifier of it");

class WaxRunAttributesImpl final : public hostkernel::CompactUnknown<ITextRunAttributes> {
 public:
  using CompactUnknown::CompactUnknown;
  // Missing as the document's list says (not installed, its style substituted, or marked missing),
  // or set in the fallback face because the font's file could not be read.
  bool16 IsFontMissing() const override {
    const RunState* s = S();
    if (!s || !Texty()) return kFalse;
    return s->R().fontMissing || IsDocumentFontMissing(s->db, s->RunFont().family, s->RunFont().style)
               ? kTrue
               : kFalse;
  }
  void GetFontName(QRString* out) const override {
    const RunState* s = S();
    *out = s && Texty() ? FontNameText(s->RunFont().family, s->RunFont().style) : QRString();
    out->SetTranslatable(false);
  }
  uint32 GetFontIndex() const override { return S() && Texty() ? S()->fontIndex : kInvalidFontIndex; }
  IQRFont* QueryFont() const override {
    const RunState* s = S();
    if (!s || !Texty()) return nullptr;
    return s->fonts ? s->fonts->Query(s->R().font) : nullptr;
  }
  int32 GetOverprint(int32 which) const override {
    const RunState* s = S();
    if (!s) return 0;
    return (which == 0 ? s->overprintFill : s->overprintStroke) ? 1 : 0;
  }
  QRReal GetPointSize() const override { return S() ? S()->R().pointSize : 0; }
  QRReal GetHorizontalScale() const override { return S() ? S()->R().horizontalScale : 1; }
  QRReal GetVerticalScale() const override { return S() ? S()->R().verticalScale : 1; }
  QRReal GetJustificationGlyphScale() const override { return S() ? S()->R().justificationGlyphScale : 1; }

 private:
  const RunState* S() const { return RunOf(this); }
  bool Texty() const { return S()->R().kind == RunKind::kText; }
};

class WaxAdornmentImpl final : public hostkernel::CompactUnknown<IWaxRunAdornment> {
 public:
  using CompactUnknown::CompactUnknown;
  ClassID GetAdornmentClass() const override { return ::GetClass(this); }
  UIDRef GetStoryRef() const override {
    const AdornmentState* s = AdornmentOf(this);
    return s ? UIDRef(s->db, s->story) : UIDRef();
  }
  int32 GetTextIndex() const override { return AdornmentOf(this) ? AdornmentOf(this)->textIndex : 0; }
  double GetPointSize() const override { return AdornmentOf(this) ? AdornmentOf(this)->adornment.pointSize : 0; }
  int32 GetGlyphCount() const override {
    return AdornmentOf(this) ? int32(AdornmentOf(this)->adornment.glyphs.size()) : 0;
  }
};

class WaxAdornmentAttributesImpl final : public hostkernel::CompactUnknown<ITextRunAttributes> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 IsFontMissing() const override {
    const AdornmentState* s = S();
    return s && (s->font.missing || IsDocumentFontMissing(s->db, s->family, s->style)) ? kTrue : kFalse;
  }
  void GetFontName(QRString* out) const override {
    *out = S() ? FontNameText(S()->family, S()->style) : QRString();
    out->SetTranslatable(false);
  }
  uint32 GetFontIndex() const override { return kInvalidFontIndex; }
  IQRFont* QueryFont() const override { return S() ? QueryFontObject(S()->family, S()->style) : nullptr; }
  int32 GetOverprint(int32 which) const override {
    const AdornmentState* s = S();
    return s && (which == 0 ? s->overprintFill : s->overprintStroke) ? 1 : 0;
  }
  QRReal GetPointSize() const override { return S() ? S()->adornment.pointSize : 0; }
  QRReal GetHorizontalScale() const override { return 1; }
  QRReal GetVerticalScale() const override { return 1; }
  QRReal GetJustificationGlyphScale() const override { return 1; }

 private:
  const AdornmentState* S() const { return AdornmentOf(this); }
};

// ---- lines and iterators --------------------------------------------------------------------------

// A composed line's run objects, made once while its layout stands: a drawing, and the checks of
// the runs it drew, ask for each run again and again. The line's own figures are copied beside
// them, so that a line handed out before the story is composed again still answers as it did.
struct ComposedLine {
  int32 start = 0, length = 0;
  double x = 0, baseline = 0, width = 0;
  struct Span {
    int32 start = 0, length = 0;
  };
  std::vector<Span> spans;                     // of the runs, in order
  std::vector<InterfacePtr<IQRUnknown>> runs;  // as QueryRun answers them
};

}  // namespace

// The lines made from a story's layouts as they stand (kept by its composition, which drops them
// when it lays out again), for the attribute table their runs were read with.
struct ComposedObjects {
  std::shared_ptr<const StoryAttributeTable> attributes;
  // By thread, parcel of the thread and line of the parcel; sized as they are first asked for.
  std::vector<std::vector<std::vector<std::shared_ptr<const ComposedLine>>>> lines;
  std::vector<std::shared_ptr<const ThreadFonts>> fonts;  // of each thread's composition

  ComposedObjects() = default;
  ComposedObjects(const ComposedObjects&) = delete;
  ComposedObjects& operator=(const ComposedObjects&) = delete;
  // Dropped before the composer changes what the runs refer to: a run object someone still holds
  // (or a line handed out, with its runs) takes a copy of its run, the others go with their lines.
  ~ComposedObjects() {
    std::unordered_set<const RunState*> held;
    std::vector<RunState*> states;
    for (const auto& parcels : lines) {
      for (const auto& parcel : parcels) {
        for (const auto& line : parcel) {
          if (!line) continue;
          for (const InterfacePtr<IQRUnknown>& run : line->runs) {
            RunState* s = run ? StateOf<RunState>(run.get(), kRunStateIID) : nullptr;
            if (!s || s->own) continue;
            s->watch = &held;
            held.insert(s);
            states.push_back(s);
          }
        }
      }
    }
    lines.clear();
    for (RunState* s : states) {
      if (!held.count(s)) continue;  // went with its line
      s->Detach();
      s->watch = nullptr;
    }
  }
};

namespace {

std::shared_ptr<const ComposedLine> MakeComposedLine(
    IDataBase* db, UID story, const ThreadLayout& t, const ParcelInfo& parcel, const Line& l,
    const std::shared_ptr<const ThreadFonts>& fonts,
    const std::shared_ptr<const StoryAttributeTable>& attributes) {
  auto out = std::make_shared<ComposedLine>();
  out->start = l.start, out->length = l.length;
  out->x = l.x, out->baseline = l.baseline, out->width = l.width;
  out->spans.reserve(l.runs.size());
  out->runs.reserve(l.runs.size());
  for (const Run& r : l.runs) {
    out->spans.push_back({r.start, r.length});
    RunState s;
    s.db = db, s.story = story, s.thread = {t.kind, t.owner, t.holder, t.key, t.start, t.span};
    s.parcel = parcel.key, s.frame = parcel.frame;
    s.dx = parcel.dx, s.dy = parcel.dy, s.baseline = l.baseline, s.source = &r;
    s.fonts = fonts;
    if (attributes && r.attributeIndex < attributes->segments.size()) {
      s.attributes =
          std::shared_ptr<const AttrSet>(attributes, &attributes->segments[r.attributeIndex].attributes);
      // The table's index of the segment's font, as FontIndexOf finds it.
      const int32 fi = r.kind == RunKind::kText ? attributes->segments[r.attributeIndex].font : -1;
      s.fontIndex = fi < 0 ? kInvalidFontIndex : uint32(fi);
    }
    s.overprintFill = BoolOf(s.Attributes(), kTextAttrOverprintFill);
    s.overprintStroke = BoolOf(s.Attributes(), kTextAttrOverprintStroke);
    out->runs.emplace_back(MakeTransient(kWaxRunBoss, kRunStateIID, std::move(s), kWaxRunIID));
  }
  return out;
}

class WaxLineImpl final : public IWaxLine {
 public:
  IDataBase* db = nullptr;
  UID story;
  LineThread thread;
  ParcelInfo parcel;
  std::shared_ptr<const ComposedLine> line;
  bool stopped = false;

  int32 GetFirstIndex() const override { return line->start; }
  int32 GetSpan() const override { return line->length; }
  int32 GetRunCount() const override { return int32(line->spans.size()); }
  IQRUnknown* QueryRun(int32 i) const override {
    if (i < 0 || size_t(i) >= line->runs.size()) return nullptr;
    IQRUnknown* run = line->runs[size_t(i)].get();
    if (run) run->AddRef();
    return run;
  }
  int32 GetRunFirstIndex(int32 i) const override {
    return i >= 0 && size_t(i) < line->spans.size() ? line->spans[size_t(i)].start : 0;
  }
  IQRUnknown* QueryRunAt(int32 position) const override {
    const int32 at = line->start + position;
    for (size_t i = 0; i < line->spans.size(); ++i) {
      const ComposedLine::Span& r = line->spans[i];
      if (at >= r.start && at < r.start + std::max(r.length, 1)) return QueryRun(int32(i));
    }
    return nullptr;
  }
  bool16 IsStopped() const override { return stopped ? kTrue : kFalse; }
  ParcelKey GetParcelKey() const override { return parcel.key; }
  IStoryThread* QueryStoryThread() const override {
    return static_cast<IStoryThread*>(MakeStoryThread(db, story, thread.Info(), kStoryThreadIID));
  }
  ITextModel* QueryTextModel() const override {
    return static_cast<ITextModel*>(db->Instantiate(story, kTextModelIID));
  }
  UID GetFrameUID() const override { return parcel.frame; }
  double GetX() const override { return line->x + parcel.dx; }
  double GetBaseline() const override { return line->baseline + parcel.dy; }
  double GetWidth() const override { return line->width; }
};

class WaxIteratorImpl final : public IWaxIterator {
 public:
  WaxIteratorImpl(IDataBase* db, UID story) : fDB(db), fStory(story) {
    fComposition.reset(QueryReadableComposition(db, story));
    if (fComposition) fCount = fComposition->GetCompositionCount();
    fAttributes = AttributesOf(db, story);
  }

  IWaxLine* GetFirstWaxLine(int32 index) override {
    int32 pos = 0;
    return GetWaxLineAt(index, &pos);
  }
  IWaxLine* GetNextWaxLine() override {
    if (!Current() || fThread < 0) return nullptr;
    const auto& threads = fComposition->Threads();
    ++fLine;
    while (size_t(fThread) < threads.size()) {
      const ThreadLayout& t = threads[size_t(fThread)];
      while (t.composition && size_t(fParcel) < t.parcels.size()) {
        const Parcel& p = t.composition->parcels[size_t(t.parcels[size_t(fParcel)].index)];
        if (size_t(fLine) < p.lines.size()) return Make(size_t(fThread), t, size_t(fParcel), size_t(fLine));
        ++fParcel;
        fLine = 0;
      }
      ++fThread;
      fParcel = 0;
      fLine = 0;
    }
    return nullptr;
  }
  IWaxLine* GetWaxLineAt(int32 index, int32* position) override {
    if (position) *position = 0;
    fThread = -1;
    if (!Current()) return nullptr;
    const auto& threads = fComposition->Threads();
    for (size_t ti = 0; ti < threads.size(); ++ti) {
      const ThreadLayout& t = threads[ti];
      if (!t.composition || index < t.start || index >= t.start + t.span) continue;
      const int32 pi = t.ParcelIndexAt(index);
      if (pi < 0) return nullptr;
      const Parcel& p = t.composition->parcels[size_t(t.parcels[size_t(pi)].index)];
      auto it = std::upper_bound(p.lines.begin(), p.lines.end(), index,
                                 [](int32 i, const Line& l) { return i < l.start; });
      if (it == p.lines.begin()) return nullptr;
      --it;
      if (index >= it->start + it->length) return nullptr;
      fThread = int32(ti), fParcel = pi, fLine = int32(it - p.lines.begin());
      if (position) *position = index - it->start;
      return Make(ti, t, size_t(pi), size_t(fLine));
    }
    return nullptr;
  }

 private:
  // The composition the iterator began with is still the one kept: after a composition the lines
  // would not follow each other, so the walk ends.
  bool Current() const { return fComposition && fComposition->GetCompositionCount() == fCount; }

  IWaxLine* Make(size_t ti, const ThreadLayout& t, size_t pi, size_t li) {
    // The line handed out before is done with: its object is set to this one.
    if (!fLineObject) fLineObject = std::make_unique<WaxLineImpl>();
    WaxLineImpl* line = fLineObject.get();
    line->db = fDB, line->story = fStory;
    line->thread = {t.kind, t.owner, t.holder, t.key, t.start, t.span};
    line->parcel = t.parcels[pi];
    const Parcel& p = t.composition->parcels[size_t(line->parcel.index)];
    line->line = LineAt(ti, t, pi, li);
    line->stopped = p.outOfDate || fComposition->IsParcelDamaged(t.holder, line->parcel.key);
    return line;
  }

  // The composition's objects of the line, made now if it has none yet.
  std::shared_ptr<const ComposedLine> LineAt(size_t ti, const ThreadLayout& t, size_t pi, size_t li) {
    std::shared_ptr<ComposedObjects>& kept = fComposition->LayoutObjects();
    if (!kept || kept->attributes != fAttributes) {
      kept = std::make_shared<ComposedObjects>();
      kept->attributes = fAttributes;
    }
    const Parcel& p = t.composition->parcels[size_t(t.parcels[pi].index)];
    if (kept->lines.size() <= ti) kept->lines.resize(fComposition->Threads().size());
    if (kept->fonts.size() <= ti) kept->fonts.resize(fComposition->Threads().size());
    if (!kept->fonts[ti]) kept->fonts[ti] = std::make_shared<const ThreadFonts>(t.composition->fonts);
    auto& parcels = kept->lines[ti];
    if (parcels.size() <= pi) parcels.resize(t.parcels.size());
    auto& lines = parcels[pi];
    if (lines.size() <= li) lines.resize(p.lines.size());
    std::shared_ptr<const ComposedLine>& line = lines[li];
    if (!line)
      line = MakeComposedLine(fDB, fStory, t, t.parcels[pi], p.lines[li], kept->fonts[ti], fAttributes);
    return line;
  }

  IDataBase* fDB;
  UID fStory;
  InterfacePtr<IStoryComposition> fComposition;
  std::shared_ptr<const StoryAttributeTable> fAttributes;
  uint64 fCount = 0;
  int32 fThread = -1, fParcel = 0, fLine = 0;
  std::unique_ptr<WaxLineImpl> fLineObject;
};

class WaxStrandImpl final : public hostkernel::CompactUnknown<IWaxStrand> {
 public:
  using CompactUnknown::CompactUnknown;
  IWaxIterator* NewWaxIterator() const override { return new WaxIteratorImpl(::GetDataBase(this), ::GetUID(this)); }
  bool16 IsDamaged() const override {
    InterfacePtr<IStoryComposition> c(QueryComposition(::GetDataBase(this), ::GetUID(this)));
    return c && c->IsPending() ? kTrue : kFalse;
  }
};

}  // namespace

void GetAdornmentGlyphs(const IQRUnknown* adornment, std::vector<WaxGlyph>* out) {
  if (!out) return;
  out->clear();
  const AdornmentState* s = adornment ? AdornmentOf(adornment) : nullptr;
  if (!s) return;
  // As a run's glyphs: each at the pen plus its offset, the pen moving by the advances.
  double x = s->adornment.x + s->dx;
  const double y = s->adornment.baseline + s->dy;
  for (const Glyph& g : s->adornment.glyphs) {
    out->push_back({g.glyphId, s->textIndex + g.cluster, x + g.xOffset, y - g.yOffset, g.advance});
    x += g.advance;
  }
}

void AddWaxDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<WaxStrandImpl>(kWaxStrandImpl, "kWaxStrandImpl"));
  add(MakeHostImplementation<TransientState<RunState>>(kWaxStateImpl, "kWaxRunStateImpl"));
  add(MakeHostImplementation<WaxRunImpl>(kWaxRunImpl, "kWaxRunImpl"));
  add(MakeHostImplementation<WaxRunValueImpl>(kWaxRunValueImpl, "kWaxRunValueImpl"));
  add(MakeHostImplementation<WaxRunAttributesImpl>(kWaxRunAttributesImpl, "kWaxRunAttributesImpl"));
  add(MakeHostImplementation<TransientState<AdornmentState>>(kAdornmentStateImpl, "kWaxAdornmentStateImpl"));
  add(MakeHostImplementation<WaxAdornmentImpl>(kWaxAdornmentImpl, "kWaxRunAdornmentImpl"));
  add(MakeHostImplementation<WaxAdornmentAttributesImpl>(kWaxAdornmentAttributesImpl, "kWaxAdornmentAttributesImpl"));
  set.classes.push_back({kWaxRunBoss,
                         "kWaxRunBoss",
                         {},
                         {{kRunStateIID, kWaxStateImpl},
                          {kWaxRunIID, kWaxRunImpl},
                          {kWaxRunValueIID, kWaxRunValueImpl},
                          {kTextRunAttributesIID, kWaxRunAttributesImpl}}});
  for (auto [cls, name] : {std::pair{kKentenAdornmentBoss, "kKentenAdornmentBoss"},
                           {kRubyAdornmentBoss, "kRubyAdornmentBoss"},
                           {kBulletAdornmentBoss, "kBulletAdornmentBoss"}}) {
    set.classes.push_back({cls,
                           name,
                           {},
                           {{kAdornmentStateIID, kAdornmentStateImpl},
                            {kWaxRunAdornmentIID, kWaxAdornmentImpl},
                            {kTextRunAttributesIID, kWaxAdornmentAttributesImpl}}});
  }
}

}  // namespace hosttext

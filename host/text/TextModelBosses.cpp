// The story's text interfaces: the text model (514), the text scanner (563), the parcel lists of its
// threads (401 and 630, on the story, footnotes and cells' texts alike), story threads, the frame
// list and the attribute and owned-item strands.
#include <algorithm>
#include <set>

#include "document/DocumentData.h"
#include "host/AttributeBossList.h"
#include "host/IAttributeStrand.h"
#include "host/IDocument.h"
#include "host/IFontReference.h"
#include "host/IFrameList.h"
#include "host/IOwnedItemStrand.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/IStoryThread.h"
#include "host/IStrand.h"
#include "host/ISpellingStrand.h"
#include "host/ITextAttributeValue.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/IWaxStrand.h"
#include "host/InterfacePtr.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/StoryAttributes.h"
#include "text/TextAttributeBosses.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"
#include "text/TextTransient.h"

namespace hosttext {

using hostdoc::PeekData;

// Answers questions about a story from three sources: its stored fields, its attribute table and
// its composed layout. The classes on stories, footnotes and cell texts start from their own UID,
// while threads, frame lists and strands are transient objects made on request with a state that
// names the database and the story. Text positions count through one text that contains all
// threads, so a footnote's text is a range of it. Parcel queries go through
// QueryReadableComposition and may start the first composition. Pointers into the stored fields
// are fetched anew in each call and should not be kept.
const StoryFields* StoryFieldsOf(IDataBase* db, UID story) {
  auto* d = PeekData<StoryData>(db, story, kStoryDataIID);
  return d ? &d->Read() : nullptr;
}

// Accepts the three classes that carry parcel lists: a story is its own holder, a footnote names
// its story, a cell text needs two steps. Other classes, notes among them, give kInvalidUID, so
// ViewOf finds no fields for them.
UID StoryOfHolder(IDataBase* db, UID holder) {
  if (!db) return kInvalidUID;
  const ClassID cls = db->GetClass(holder);
  if (cls == kStoryBoss) return holder;
  if (cls == kFootnoteBoss) {
    auto* d = PeekData<OwnedData>(db, holder, kFootnoteDataIID);
    return d ? d->Read().story : kInvalidUID;
  }
  if (cls == kCellTextBoss) {
    auto* c = PeekData<CellTextData>(db, holder, kCellTextDataIID);
    // The cell's data names only its table, and the table's data names the story. A break at
    // either step ends in kInvalidUID.
    auto* t = c ? PeekData<TableData>(db, c->Read().table, kTableDataIID) : nullptr;
    return t ? t->Read().story : kInvalidUID;
  }
  return kInvalidUID;
}

// Covers items that a story anchors, as StoryOfHolder covers holders of text. The class has to be
// known first, because each one keeps its story in a different data type under a different
// interface ID. A new kind of owned item needs a branch here; without one it appears to belong to
// no story.
UID StoryOfOwned(IDataBase* db, UID item) {
  if (!db) return kInvalidUID;
  const ClassID cls = db->GetClass(item);
  // Footnotes are both holder and item, so the lookup is left to the other function and the rule
  // exists once.
  if (cls == kFootnoteBoss) return StoryOfHolder(db, item);
  if (cls == kNoteBoss) {
    auto* d = PeekData<NoteData>(db, item, kNoteDataIID);
    return d ? d->Read().story : kInvalidUID;
  }
  if (cls == kTableModelBoss) {
    auto* d = PeekData<TableData>(db, item, kTableDataIID);
    return d ? d->Read().story : kInvalidUID;
  }
  if (cls == kVariableInstanceBoss) {
    auto* d = PeekData<InstanceData>(db, item, kInstanceDataIID);
    return d ? d->Read().story : kInvalidUID;
  }
  if (cls == kInlineBoss) {
    auto* d = PeekData<InlineData>(db, item, kInlineDataIID);
    return d ? d->Read().story : kInvalidUID;
  }
  if (cls == kXRefSourceBoss) {
    auto* d = PeekData<XRefSourceData>(db, item, kXRefSourceDataIID);
    return d ? d->Read().story : kInvalidUID;
  }
  return kInvalidUID;
}

// Composes only when the count is 0, that is, when no composition has run. An existing one is
// returned as it is, even with damaged parcels, so this does not promise an up-to-date layout. The
// result can be null or have no threads, and callers test for both. They also take over the
// reference, usually in an InterfacePtr.
IStoryComposition* QueryReadableComposition(IDataBase* db, UID story) {
  IStoryComposition* c = QueryComposition(db, story);
  if (c && c->GetCompositionCount() == 0) c->Update();
  return c;
}

namespace {

const ThreadState* Thread(const IQRUnknown* self) { return StateOf<ThreadState>(self, kThreadStateIID); }

// Reads out the ThreadState it was made with and does not search the story for its thread again.
// Without a state it falls back to 0, an invalid UID or an empty reference.
class StoryThreadImpl final : public hostkernel::CompactUnknown<IStoryThread> {
 public:
  using CompactUnknown::CompactUnknown;
  UIDRef GetStoryRef() const override {
    const ThreadState* s = Thread(this);
    return s ? UIDRef(s->db, s->story) : UIDRef();
  }
  UID GetOwnerUID() const override { return Thread(this) ? Thread(this)->thread.owner : kInvalidUID; }
  uint32 GetKey() const override { return Thread(this) ? Thread(this)->thread.key : 0; }
  int32 GetTextStart() const override { return Thread(this) ? Thread(this)->thread.start : 0; }
  int32 GetTextSpan() const override { return Thread(this) ? Thread(this)->thread.span : 0; }
  UID GetParcelListHolderUID() const override { return Thread(this) ? Thread(this)->thread.holder : kInvalidUID; }
  IQRUnknown* QueryParcelListHolder(IID iid) const override {
    const ThreadState* s = Thread(this);
    // A thread can lack a holder, and then there is nothing to instantiate.
    return s && s->thread.holder.IsValid() ? s->db->Instantiate(s->thread.holder, iid) : nullptr;
  }
};

}  // namespace

// Stores the state under kThreadStateIID, the same ID that Thread reads; the two must match or
// every getter gives its fallback. The caller names the interface it wants back.
IQRUnknown* MakeStoryThread(IDataBase* db, UID story, const ThreadInfo& thread, IID iid) {
  return MakeTransient(kStoryThreadBoss, kThreadStateIID, ThreadState{db, story, thread}, iid);
}

namespace {

// ---- the text model -------------------------------------------------------------------------------

class TextModelImpl final : public hostkernel::CompactUnknown<ITextModel> {
 public:
  using CompactUnknown::CompactUnknown;
  // Counts the text of all threads, footnotes and cells included. The next method gives the span
  // of the story's own thread alone.
  int32 TotalLength() const override { return F() ? int32(F()->text.size()) : 0; }
  // Relies on a story having at least one thread, with its own text first. The vector is not
  // tested for being empty, so code that builds StoryFields has to keep to this.
  int32 GetPrimaryStoryThreadSpan() const override { return F() ? F()->threads[0].span : 0; }
  UIDRef GetStoryRef() const override { return ::GetUIDRef(this); }
  IFrameList* QueryFrameList() const override {
    // The strand member is left empty, since a frame list needs only the database and the story.
    return static_cast<IFrameList*>(MakeTransient(kFrameListBoss, kFrameListStateIID,
                                                  StoryState{DB(), ::GetUID(this), {}}, kFrameListIID));
  }
  IStoryThread* QueryStoryThread(int32 index, int32* start, int32* span) const override {
    const StoryFields* f = F();
    const ThreadInfo* t = f ? f->ThreadAt(index) : nullptr;
    // When no thread is found, start and span keep what the caller had in them. They may also be
    // null if the caller does not want them.
    if (!t) return nullptr;
    if (start) *start = t->start;
    if (span) *span = t->span;
    return static_cast<IStoryThread*>(MakeStoryThread(DB(), ::GetUID(this), *t, kStoryThreadIID));
  }
  RangeData GetStoryThreadRange(int32 index) const override {
    const StoryFields* f = F();
    const ThreadInfo* t = f ? f->ThreadAt(index) : nullptr;
    // The second value is the position after the thread: start 10 with span 5 gives 10 and 15.
    return t ? RangeData(t->start, t->start + t->span) : RangeData();
  }
  int32 FindStoryThreadStart(UID owner, uint32 key) const override {
    const StoryFields* f = F();
    if (!f) return -1;
    for (const ThreadInfo& t : f->threads) {
      // Both have to match, because one owner can have several threads that only the key tells
      // apart. The result for no match is -1, since 0 is a valid start.
      if (t.owner == owner && t.key == key) return t.start;
    }
    return -1;
  }
  // The wax strand is an interface of the story itself, so no transient object is made. The
  // strands of the next method are made anew for each request.
  IQRUnknown* QueryWaxStrand() const override { return QueryInterface(kWaxStrandIID); }
  IQRUnknown* QueryStrand(ClassID strand, IID iid) const override {
    // All strand interfaces are on the same boss, so a query there would succeed for the wrong
    // pairing too. This test lets each strand class give out only its own interface and the
    // general kStrandIID; a spelling strand asked for attributes gives null.
    const bool ok = ((strand == kParaAttrStrand || strand == kCharAttrStrand) &&
                     (iid == kAttributeStrandIID || iid == kStrandIID)) ||
                    (strand == kSpellingStrand && (iid == kSpellingStrandIID || iid == kStrandIID)) ||
                    (strand == kOwnedItemStrand && (iid == kOwnedItemStrandIID || iid == kStrandIID));
    if (!ok || !F()) return nullptr;
    return MakeTransient(kStrandBoss, kStrandStateIID, StoryState{DB(), ::GetUID(this), strand}, iid);
  }
  IQRUnknown* QueryPreferences(IID iid) const override {
    IDataBase* db = DB();
    if (!db) return nullptr;
    // The database's root object is the document, and the preferences are on its workspace. The
    // InterfacePtr releases the document at the end; the returned interface belongs to the caller.
    InterfacePtr<IDocument> doc(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
    return doc ? doc->GetDocWorkSpace().Instantiate(iid) : nullptr;
  }

 private:
  IDataBase* DB() const { return ::GetDataBase(this); }
  // Looked up on each use and not stored, so the model follows changes to the story. The result is
  // null when the story's data cannot be read.
  const StoryFields* F() const { return StoryFieldsOf(DB(), ::GetUID(this)); }
};

// ---- the text scanner -----------------------------------------------------------------------------

class TextScannerImpl final : public hostkernel::CompactUnknown<ITextScanner> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 CopyText(int32 start, int32 length, WideString* out) const override {
    const StoryFields* f = F();
    if (!out) return 0;
    // Cleared before the range is tested, so a failed call leaves an empty string and not the
    // caller's earlier text.
    out->clear();
    // A start equal to the text's size is out of range too, as there is nothing left to copy.
    if (!f || length <= 0 || start < 0 || size_t(start) >= f->text.size()) return 0;
    // Cuts the length at the end of the text: start 8 and length 10 in a text of 12 give 4.
    // Working with the remainder avoids adding start and length, which could overflow.
    const size_t n = std::min(size_t(length), f->text.size() - size_t(start));
    *out = WideString(f->text.substr(size_t(start), n));
    return int32(n);
  }
  IQRUnknown* QueryAttributeSetAt(int32 index, int32, int32) const override {
    auto t = Table();
    const int32 seg = t ? t->SegmentAt(index) : -1;
    // A negative segment covers both a missing table and a position the table does not know.
    if (seg < 0) return nullptr;
    // The attribute set is returned through its font reference interface, the same ID that
    // QueryFont uses. The two unnamed arguments have no influence.
    return MakeAttributeSet(DB(), ::GetUID(this), index, t->segments[size_t(seg)].attributes, kFontReferenceIID);
  }
  IQRUnknown* QueryFont(uint32 fontIndex, int32) const override {
    auto t = Table();
    // The number is a position in this table's list of fonts, so it has meaning only together with
    // the table it came from. The test against the size catches numbers that are too large for the
    // present list.
    if (!t || fontIndex == kInvalidFontIndex || fontIndex >= t->fonts.size()) return nullptr;
    return MakeFontReference(DB(), t->fonts[fontIndex], kFontReferenceIID);
  }
  // Gives one attribute that holds for the whole range, or null when the range is mixed. Text
  // lists are the exception: they are merged.
  IQRUnknown* QueryAttributeOverRange(ClassID cls, int32 start, int32 length, IID iid) const override {
    auto t = Table();
    const AttrInfo* info = FindAttribute(cls);
    if (!t || !info || length <= 0) return nullptr;
    const int32 first = t->SegmentAt(start);
    if (first < 0) return nullptr;
    const int32 end = start + length;
    // A copy, because the list branch below adds names to it while the table is shared and const.
    AttrValue value = t->Value(first, cls);
    // The segment containing start is already in value, so the loop begins with the next. With
    // segments at 0, 10 and 20, start 5 and length 10 give end 15: the segment at 10 is compared,
    // the one at 20 is not.
    for (size_t s = size_t(first) + 1; s < t->segments.size() && t->segments[s].start < end; ++s) {
      const AttrValue& v = t->Value(int32(s), cls);
      if (info->type == AttrType::kTextList) {
        auto& all = std::get<std::vector<std::string>>(value);
        for (const auto& n : std::get<std::vector<std::string>>(v)) {
          // Names keep the order of their first appearance and occur once: A, B followed by B, C
          // gives A, B, C.
          if (std::find(all.begin(), all.end(), n) == all.end()) all.push_back(n);
        }
      } else if (!(v == value)) {
        return nullptr;
      }
    }
    InterfacePtr<IQRUnknown> b(MakeAttributeBoss(cls, value));
    // QueryInterface gives the caller a reference of its own, while the InterfacePtr drops the one
    // from making the boss. The result is null if the attribute does not offer iid.
    return b ? b->QueryInterface(iid) : nullptr;
  }
  // Unlike QueryAttributeOverRange, this does not give up on a mixed range. Each class asked for
  // takes its value at start, except that a yes-or-no attribute is on if it is on anywhere in the
  // range.
  void CollectAttributes(AttributeBossList* out, const ClassID* classes, int32 count, int32 start, int32 end,
                         int32, int32) const override {
    auto t = Table();
    if (!out || !classes || !t) return;
    const int32 first = t->SegmentAt(start);
    if (first < 0) return;
    for (int32 i = 0; i < count; ++i) {
      const AttrInfo* info = FindAttribute(classes[i]);
      // An unknown class is passed over, so out can receive fewer attributes than count.
      if (!info) continue;
      AttrValue value = t->Value(first, classes[i]);
      if (info->type == AttrType::kBool) {
        // An end at or before start is treated as the single position start: with both at 7 the
        // limit is 8, and only the segment containing 7 counts. Beginning again at the first
        // segment does no harm, as combining a value with itself leaves it unchanged.
        for (size_t s = size_t(first); s < t->segments.size() && t->segments[s].start < std::max(end, start + 1); ++s)
          value = std::get<bool>(value) || std::get<bool>(t->Value(int32(s), classes[i]));
      }
      InterfacePtr<IQRUnknown> b(MakeAttributeBoss(classes[i], value));
      // Applied on top of what the list already contains; nothing is cleared first.
      out->ApplyAttribute(b.get());
    }
  }

 private:
  IDataBase* DB() const { return ::GetDataBase(this); }
  const StoryFields* F() const { return StoryFieldsOf(DB(), ::GetUID(this)); }
  // The shared pointer keeps the table alive while a method works with it, so references to its
  // segments and values stay good until that method returns. They must not outlive the local copy.
  std::shared_ptr<const StoryAttributeTable> Table() const { return AttributesOf(DB(), ::GetUID(this)); }
};

// ---- parcel lists ---------------------------------------------------------------------------------

// What a holder boss holds: its story, and its thread as composed.
struct HolderView {
  IDataBase* db = nullptr;
  UID holder, story;
  // Points into the stored data, as does thread below. Both are for use within the call that built
  // the view.
  const StoryFields* fields = nullptr;
  const ThreadInfo* thread = nullptr;
  // Holds a reference for as long as the view exists. The layout below comes from this
  // composition, so it must not be used after the view is gone.
  InterfacePtr<IStoryComposition> composition;
  const ThreadLayout* layout = nullptr;
};

// Gathers what the parcel classes need, starting from the object they are on. With compose true a
// story never composed is composed first; with false only what exists is read. The members after
// the first one that fails stay null, so callers test just the one they use.
HolderView ViewOf(const IQRUnknown* self, bool compose) {
  HolderView v;
  v.db = ::GetDataBase(self);
  v.holder = ::GetUID(self);
  v.story = StoryOfHolder(v.db, v.holder);
  v.fields = StoryFieldsOf(v.db, v.story);
  if (!v.fields) return v;
  for (const ThreadInfo& t : v.fields->threads) {
    // The holder's UID links a boss to its thread, and the story itself is the holder of its own
    // text.
    if (t.holder == v.holder) v.thread = &t;
  }
  v.composition.reset(compose ? QueryReadableComposition(v.db, v.story) : QueryComposition(v.db, v.story));
  if (v.composition) v.layout = v.composition->ThreadOfHolder(v.holder);
  return v;
}

// The same code serves stories, footnotes and cell texts, since ViewOf settles which thread is
// meant. Without a layout the count is 0, the key a default one and the index -1.
class ParcelListHolderImpl final : public hostkernel::CompactUnknown<IParcelListHolder> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetParcelCount() const override {
    HolderView v = ViewOf(this, true);
    return v.layout ? int32(v.layout->parcels.size()) : 0;
  }
  ParcelKey GetNthParcelKey(int32 i) const override {
    HolderView v = ViewOf(this, true);
    return v.layout && i >= 0 && size_t(i) < v.layout->parcels.size() ? v.layout->parcels[size_t(i)].key : ParcelKey();
  }
  int32 GetParcelIndex(ParcelKey key) const override {
    HolderView v = ViewOf(this, true);
    return v.layout ? v.layout->ParcelIndexOfKey(key) : -1;
  }
  bool16 GetColumnSpanProblem(int32 index, int32* kind) const override {
    if (kind) *kind = 0;
    HolderView v = ViewOf(this, true);
    // The parcel index is tested here so that it can be used directly below. kind has already been
    // set to 0, so each early return leaves it defined.
    if (!v.layout || !v.layout->composition || index < 0 || size_t(index) >= v.layout->parcels.size()) return kFalse;
    const ParcelInfo& p = v.layout->parcels[size_t(index)];
    for (const ColumnSpanState& s : v.layout->composition->columnSpans) {
      // Two ranges overlap when each starts before the other ends. For a parcel from 100 to 150, a
      // paragraph at 140 with length 30 overlaps, while one that starts at 150 does not.
      const bool overlaps = s.paragraphStart < p.textStart + p.textLength && s.paragraphStart + s.paragraphLength > p.textStart;
      // Reports the first overlapping paragraph whose column span cannot be applied. Paragraphs
      // that ask for no span are not a problem, whatever canApply says.
      if (overlaps && !s.canApply && s.kind != ColumnSpanKind::kNone) {
        if (kind) *kind = int32(s.kind);
        return kTrue;
      }
    }
    return kFalse;
  }
};

// The calls fall into two groups. Story, thread, span and damage are read without composing; the
// questions about parcels and overset compose a story that has never been composed.
class ParcelListImpl final : public hostkernel::CompactUnknown<IParcelList> {
 public:
  using CompactUnknown::CompactUnknown;
  UIDRef GetStoryRef() const override {
    // The story is known from the stored data alone, so composing would be wasted work here.
    HolderView v = ViewOf(this, false);
    return v.story.IsValid() ? UIDRef(v.db, v.story) : UIDRef();
  }
  IStoryThread* QueryStoryThread() const override {
    HolderView v = ViewOf(this, false);
    return v.thread ? static_cast<IStoryThread*>(MakeStoryThread(v.db, v.story, *v.thread, kStoryThreadIID)) : nullptr;
  }
  int32 GetParcelCount() const override {
    HolderView v = ViewOf(this, true);
    return v.layout ? int32(v.layout->parcels.size()) : 0;
  }
  ParcelKey GetNthParcelKey(int32 i) const override {
    HolderView v = ViewOf(this, true);
    return v.layout && i >= 0 && size_t(i) < v.layout->parcels.size() ? v.layout->parcels[size_t(i)].key : ParcelKey();
  }
  ParcelKey GetParcelKeyAt(int32 textIndex) const override {
    HolderView v = ViewOf(this, true);
    const int32 i = v.layout ? v.layout->ParcelIndexAt(textIndex) : -1;
    // A negative index means that no parcel holds this position, and the caller gets a default
    // key.
    return i < 0 ? ParcelKey() : v.layout->parcels[size_t(i)].key;
  }
  int32 GetParcelFirstIndex(ParcelKey key) const override {
    const auto p = Find(key);
    // An unknown key gives -1, because 0 is a real text position. The span in the next method can
    // use 0 for this.
    return p ? p->textStart : -1;
  }
  int32 GetParcelTextSpan(ParcelKey key) const override {
    const auto p = Find(key);
    return p ? p->textLength : 0;
  }
  bool16 IsParcelDamaged(ParcelKey key) const override {
    // Asked without composing, so the check itself does not start a first composition.
    HolderView v = ViewOf(this, false);
    return v.composition && v.composition->IsParcelDamaged(v.holder, key) ? kTrue : kFalse;
  }
  UID GetParcelFrameUID(ParcelKey key) const override {
    const auto p = Find(key);
    return p ? p->frame : kInvalidUID;
  }
  QRRect GetParcelBounds(ParcelKey key) const override {
    const auto p = Find(key);
    return p ? p->bounds : QRRect();
  }
  bool16 IsOverset(uint32* firstOverset) const override {
    // Set before anything else, so the caller reads a defined value on every way out.
    if (firstOverset) *firstOverset = kNoOversetIndex;
    HolderView v = ViewOf(this, true);
    // A holder without a thread has no text and so nothing that could be overset.
    if (!v.thread) return kFalse;
    // A thread that was never laid out (a note's, or one whose composition failed) fits nowhere.
    std::optional<int32> at = v.layout ? v.layout->oversetStart : std::optional<int32>(v.thread->start);
    // A thread that starts at 40 and has no layout gives 40 here, so all of it is overset. With a
    // layout the value is empty when the text fitted, and otherwise says where the overset text
    // begins.
    if (!at) return kFalse;
    if (firstOverset) *firstOverset = uint32(*at);
    return kTrue;
  }
  // Comes from the stored thread, so it includes overset text, which no parcel's span counts.
  int32 GetThreadSpan(int32* start) const override {
    HolderView v = ViewOf(this, false);
    if (start) *start = v.thread ? v.thread->start : 0;
    return v.thread ? v.thread->span : 0;
  }

 private:
  // A copy: the view holds the story's composition, which must not be kept beyond the call (the
  // story's own boss would then hold itself).
  std::optional<ParcelInfo> Find(ParcelKey key) const {
    HolderView v = ViewOf(this, true);
    const int32 i = v.layout ? v.layout->ParcelIndexOfKey(key) : -1;
    return i < 0 ? std::nullopt : std::optional<ParcelInfo>(v.layout->parcels[size_t(i)]);
  }
};

// ---- frame lists ----------------------------------------------------------------------------------

const StoryState* Story(const IQRUnknown* self, IID iid) { return StateOf<StoryState>(self, iid); }

// In the calls without "Text" in their name, a frame means a column. Two text frames with 2 and 3
// columns give a frame count of 5 and a text frame count of 2, and number 3, counted from 0, is
// the second column of the second frame.
class FrameListImpl final : public hostkernel::CompactUnknown<IFrameList> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetFrameCount() const override { return int32(Columns().size()); }
  UID GetNthFrameUID(int32 i) const override {
    // The list is built anew for each call, so going through all columns by number repeats that
    // work each time.
    const auto c = Columns();
    return i >= 0 && size_t(i) < c.size() ? c[size_t(i)] : kInvalidUID;
  }
  IQRUnknown* QueryNthFrame(int32 i, IID iid) const override {
    const UID u = GetNthFrameUID(i);
    const StoryState* s = Story(this, kFrameListStateIID);
    return u.IsValid() && s ? s->db->Instantiate(u, iid) : nullptr;
  }
  // Goes from text position to parcel, from parcel to column, and from column to its place in this
  // list. Only the story's own thread is searched.
  int32 GetFrameIndexOfTextIndex(int32 index) const override {
    const StoryState* s = Story(this, kFrameListStateIID);
    if (!s) return -1;
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(s->db, s->story));
    if (!c || c->Threads().empty()) return -1;
    const ThreadLayout& own = c->Threads()[0];
    const int32 p = own.ParcelIndexAt(index);
    // No parcel contains the position, so no column shows it.
    if (p < 0) return -1;
    const auto cols = Columns();
    auto it = std::find(cols.begin(), cols.end(), own.parcels[size_t(p)].column);
    // The layout may name a column that the frames do not list at present; this gives -1, not a
    // wrong number.
    return it == cols.end() ? -1 : int32(it - cols.begin());
  }
  int32 GetTextFrameCount() const override { return int32(Frames().size()); }
  UID GetNthTextFrameUID(int32 i) const override {
    const auto f = Frames();
    return i >= 0 && size_t(i) < f.size() ? f[size_t(i)] : kInvalidUID;
  }
  UIDRef GetStoryRef() const override {
    const StoryState* s = Story(this, kFrameListStateIID);
    return s ? UIDRef(s->db, s->story) : UIDRef();
  }

 private:
  std::vector<UID> Frames() const {
    const StoryState* s = Story(this, kFrameListStateIID);
    const StoryFields* f = s ? StoryFieldsOf(s->db, s->story) : nullptr;
    std::vector<UID> out;
    if (!f) return out;
    for (UID frame : f->frames) {
      // Entries without TextFrameData are left out, and the rest keep the order in which the text
      // runs through them.
      if (PeekData<TextFrameData>(s->db, frame, kTextFrameDataIID)) out.push_back(frame);
    }
    return out;
  }
  std::vector<UID> Columns() const {
    const StoryState* s = Story(this, kFrameListStateIID);
    std::vector<UID> out;
    if (!s) return out;
    for (UID frame : Frames()) {
      // Used without a null test because Frames returns only entries on which the same lookup has
      // just succeeded. Loosening the test there would make this line fail.
      const auto& cols = PeekData<TextFrameData>(s->db, frame, kTextFrameDataIID)->Read().columnUIDs;
      out.insert(out.end(), cols.begin(), cols.end());
    }
    return out;
  }
};

// ---- strands --------------------------------------------------------------------------------------

class StrandImpl final : public hostkernel::CompactUnknown<IStrand> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetLength() const override {
    const StoryFields* f = Fields();
    // The length is that of the whole text whichever strand this is, as the runs of a strand cover
    // all threads.
    return f ? int32(f->text.size()) : 0;
  }
  int32 GetRunStart(int32 index) const override {
    // Run leaves its results alone for a bad index, so these zeros are the answer in that case.
    int32 start = 0, length = 0;
    Run(index, &start, &length);
    return start;
  }
  int32 GetRunLength(int32 index) const override {
    int32 start = 0, length = 0;
    Run(index, &start, &length);
    return length;
  }

 private:
  const StoryFields* Fields() const {
    const StoryState* s = Story(this, kStrandStateIID);
    return s ? StoryFieldsOf(s->db, s->story) : nullptr;
  }
  void Run(int32 index, int32* start, int32* length) const {
    const StoryState* s = Story(this, kStrandStateIID);
    const StoryFields* f = Fields();
    // The position just after the last character is out of range as well and has no run.
    if (!f || index < 0 || size_t(index) >= f->text.size()) return;
    if (s->strand == kParaAttrStrand || s->strand == kCharAttrStrand) {
      const auto& runs = s->strand == kParaAttrStrand ? f->paras : f->chars;
      // The lookup writes the start of the run and returns its number, from which the length is
      // then taken. Paragraphs and characters have separate run lists, so the list and the lookup
      // have to be chosen by the same test.
      const int32 i = s->strand == kParaAttrStrand ? f->ParaIndexAt(index, start) : f->CharIndexAt(index, start);
      if (i >= 0) *length = runs[size_t(i)].length;
      return;
    }
    if (s->strand == kSpellingStrand) {
      // The spelling interface is on this same boss and reads the same state, so it already knows
      // the story.
      InterfacePtr<ISpellingStrand> sp(this, kSpellingStrandIID);
      if (sp) sp->GetRunState(index, start, length);
      return;
    }
    // Owned items: each placeholder is a run of its own, the text between them another.
    int32 from = 0;
    // Needs the anchors in ascending order. In a text of 20 with anchors at 5 and 9, position 5
    // gives start 5 and length 1, position 7 gives start 6 and length 3, and position 12 runs past
    // the loop to start 10 and length 10.
    for (const Anchor& a : f->anchors) {
      if (a.index == index) {
        *start = index, *length = 1;
        return;
      }
      if (a.index > index) {
        *start = from, *length = a.index - from;
        return;
      }
      // The next stretch of plain text begins after the placeholder, which is one character long.
      from = a.index + 1;
    }
    *start = from, *length = int32(f->text.size()) - from;
  }
};

// Gives the style and the local overrides of a run. Both go through RunAt, so they agree on where
// a run starts and ends.
class AttributeStrandImpl final : public hostkernel::CompactUnknown<IAttributeStrand> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetStyleUID(int32 index, int32* runStart, int32* runLength) const override {
    const StyleRun* r = RunAt(index, runStart, runLength);
    return r ? r->style : kInvalidUID;
  }
  void GetLocalOverrides(int32 index, AttributeBossList* out, int32* runStart, int32* runLength) const override {
    // Without a list the call ends at once, and runStart and runLength are not written either.
    if (!out) return;
    // Emptied first, so a position without a run leaves no overrides from an earlier call.
    out->ClearAllOverrides();
    if (const StyleRun* r = RunAt(index, runStart, runLength)) *out = ListOfSet(r->overrides);
  }

 private:
  // Sets the outputs to 0 before the lookup, so a failure never leaves old values. The pointer it
  // returns leads into the stored fields and is good only until the story changes.
  const StyleRun* RunAt(int32 index, int32* runStart, int32* runLength) const {
    if (runStart) *runStart = 0;
    if (runLength) *runLength = 0;
    const StoryState* s = Story(this, kStrandStateIID);
    const StoryFields* f = s ? StoryFieldsOf(s->db, s->story) : nullptr;
    // The boss carries this interface for spelling and owned-item strands too, and those have no
    // style runs to give.
    if (!f || (s->strand != kParaAttrStrand && s->strand != kCharAttrStrand)) return nullptr;
    int32 start = 0;
    const bool para = s->strand == kParaAttrStrand;
    const int32 i = para ? f->ParaIndexAt(index, &start) : f->CharIndexAt(index, &start);
    if (i < 0) return nullptr;
    const StyleRun& r = para ? f->paras[size_t(i)] : f->chars[size_t(i)];
    if (runStart) *runStart = start;
    if (runLength) *runLength = r.length;
    return &r;
  }
};

class OwnedItemStrandImpl final : public hostkernel::CompactUnknown<IOwnedItemStrand> {
 public:
  using CompactUnknown::CompactUnknown;
  IQRUnknown* QueryOwnedItem(int32 index, IID iid) const override {
    const StoryState* s = Story(this, kStrandStateIID);
    const StoryFields* f = s ? StoryFieldsOf(s->db, s->story) : nullptr;
    const Anchor* a = f ? f->AnchorAt(index) : nullptr;
    // Null where the position has no anchor, which is the usual case in plain text.
    return a ? s->db->Instantiate(a->item, iid) : nullptr;
  }
  void GetOwnedItems(int32 start, int32 length, UIDList* out) const override {
    const StoryState* s = Story(this, kStrandStateIID);
    const StoryFields* f = s ? StoryFieldsOf(s->db, s->story) : nullptr;
    // Nothing is written if the story cannot be read, so the list then keeps what it had.
    if (!out || !f) return;
    // UIDs have meaning only within a database, so the list is told which one before they are
    // added.
    out->SetDataBase(s->db);
    for (const Anchor& a : f->anchors) {
      // The end is not included: start 5 with length 4 takes anchors from 5 to 8 and leaves one at
      // 9.
      if (a.index >= start && a.index < start + length) out->Append(a.item);
    }
  }
};

}  // namespace

// Registers the implementations and also the three transient classes, whose objects come only from
// MakeTransient. The story, footnote and cell text classes, which use the first four records, are
// put together in TextDefinitions.cpp.
void AddTextModelDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<TextModelImpl>(kTextModelImpl, "kTextModelImpl"));
  add(MakeHostImplementation<TextScannerImpl>(kTextScannerImpl, "kTextScannerImpl"));
  add(MakeHostImplementation<ParcelListHolderImpl>(kParcelListHolderImpl, "kParcelListHolderImpl"));
  add(MakeHostImplementation<ParcelListImpl>(kParcelListImpl, "kParcelListImpl"));
  // The state types are plain data wrapped by TransientState. Each needs a record like any other
  // implementation, since the boss reaches its state through an interface ID.
  add(MakeHostImplementation<TransientState<ThreadState>>(kThreadStateImpl, "kStoryThreadStateImpl"));
  add(MakeHostImplementation<StoryThreadImpl>(kStoryThreadImpl, "kStoryThreadImpl"));
  add(MakeHostImplementation<TransientState<StoryState>>(kFrameListStateImpl, "kFrameListStateImpl"));
  add(MakeHostImplementation<FrameListImpl>(kFrameListImpl, "kFrameListImpl"));
  // The same wrapped type as the frame list's state, registered again because the strand boss
  // lists it under a different ID.
  add(MakeHostImplementation<TransientState<StoryState>>(kStrandStateImpl, "kStrandStateImpl"));
  add(MakeHostImplementation<StrandImpl>(kStrandImpl, "kStrandImpl"));
  add(MakeHostImplementation<AttributeStrandImpl>(kAttributeStrandImpl, "kAttributeStrandImpl"));
  add(MakeHostImplementation<OwnedItemStrandImpl>(kOwnedItemStrandImpl, "kOwnedItemStrandImpl"));
  // The state stands beside the interface that reads it. Without that entry StoryThreadImpl would
  // find no state and give only its fallbacks.
  set.classes.push_back({kStoryThreadBoss, "kStoryThreadBoss", {}, {{kThreadStateIID, kThreadStateImpl}, {kStoryThreadIID, kStoryThreadImpl}}});
  set.classes.push_back({kFrameListBoss, "kFrameListBoss", {}, {{kFrameListStateIID, kFrameListStateImpl}, {kFrameListIID, kFrameListImpl}}});
  // One boss serves every kind of strand, and the class stored in its state tells them apart. Of
  // the implementations listed, kSpellingStrandImpl is the only one that this function does not
  // register.
  set.classes.push_back({kStrandBoss,
                         "kStrandBoss",
                         {},
                         {{kStrandStateIID, kStrandStateImpl},
                          {kStrandIID, kStrandImpl},
                          {kAttributeStrandIID, kAttributeStrandImpl},
                          {kSpellingStrandIID, kSpellingStrandImpl},
                          {kOwnedItemStrandIID, kOwnedItemStrandImpl}}});
}

}  // namespace hosttext

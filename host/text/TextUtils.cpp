// The text utilities of the utilities boss: items anchored in text (650, with the font-manager
// questions the same number answers), variable instances (500), cross-references (79135), tracked
// changes (42010) and text positions for spelling and packaging (42108).
#include <algorithm>
#include <mutex>
#include <set>

#include "font/FontMgr.h"
#include "host/ISpellingUtils.h"
#include "host/ITextModel.h"
#include "host/ITrackedChangeUtils.h"
#include "host/IVariableInstanceUtils.h"
#include "host/IXRefDestination.h"
#include "host/IXRefSource.h"
#include "host/IXRefUtils.h"
#include "host/InterfacePtr.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/StoryAttributes.h"
#include "text/StyleData.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// Answers questions about stretches of a story's text by reading the story's stored lists of
// anchors, marks, tracked changes and threads. Calls that take a text model first turn it into a
// ModelRef, whose bare pointers are looked up anew on each call and not kept. Where the answer
// depends on layout, such as a table's frames, the frame showing a character or whether it shows
// at all, the story's readable composition is asked as well. The ignored words are the one state
// kept between calls, under a mutex. The last function registers the classes and hands the
// anchored-item lister to the font manager.
struct ModelRef {
  IDataBase* db = nullptr;
  UID story;
  const StoryFields* fields = nullptr;
};
// A null model gives a ModelRef with null fields, as does a story whose fields are not found, so
// callers need to test only `fields` before using the rest.
ModelRef RefOf(const ITextModel* model) {
  ModelRef r;
  if (!model) return r;
  const UIDRef s = model->GetStoryRef();
  r.db = s.GetDataBase(), r.story = s.GetUID();
  r.fields = StoryFieldsOf(r.db, r.story);
  return r;
}

// The items anchored in a range of a story's text, for the font manager (650) that answers them.
void ListAnchoredItems(const ITextModel* model, int32 start, int32 length, UIDList* out) {
  ModelRef m = RefOf(model);
  if (!out || !m.fields || length <= 0) return;
  out->SetDataBase(m.db);
  const int32 end = start + length;
  InterfacePtr<IStoryComposition> c(QueryReadableComposition(m.db, m.story));
  for (const Anchor& a : m.fields->anchors) {
    // Tables are passed over here because the loop below adds their frames piece by piece; without
    // a composition a table adds nothing.
    if (m.db->GetClass(a.item) == kTableModelBoss) continue;
    if (a.index >= start && a.index < end) out->Append(a.item);
  }
  // A table's frames, each where its piece lies: the first at the table's placeholder, each later
  // one at the start of the parcel it continues in, so that a table split over two parcels is found
  // from both.
  if (c && !c->Threads().empty()) {
    const ThreadLayout& own = c->Threads()[0];
    for (const TablePieceLayout& p : c->TablePieces()) {
      const int32 pi = own.ParcelIndexOfKey(p.parcel);
      auto* t = PeekData<TableData>(m.db, p.table, kTableDataIID);
      const Anchor* a = m.fields->AnchorOf(p.table);
      // Skips a piece whose parcel is not in the first thread, whose table has no data or anchor,
      // or whose number has no frame yet in the table's list.
      if (pi < 0 || !t || !a || size_t(p.piece) >= t->Read().frames.size()) continue;
      // For a table anchored at 40 whose second piece lies in a parcel starting at 100, a range of
      // 100 to 109 finds only the second frame, and one holding 40 but not 100 finds only the
      // first.
      const int32 at = p.piece == 0 ? a->index : own.parcels[size_t(pi)].textStart;
      if (at >= start && at < end) out->Append(t->Read().frames[size_t(p.piece)]);
    }
  }
}

class VariableInstanceUtilsImpl final : public hostkernel::CompactUnknown<IVariableInstanceUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 CollectVariableInstances(const ITextModel* model, int32 start, int32 end,
                                 std::vector<int32>* indexes) const override {
    ModelRef m = RefOf(model);
    if (!indexes || !m.fields) return 0;
    // Old contents go only once the story is found; on the early return above the caller's vector
    // is left as it was.
    indexes->clear();
    for (const Anchor& a : m.fields->anchors) {
      if (a.index >= start && a.index < end && m.db->GetClass(a.item) == kVariableInstanceBoss)
        indexes->push_back(a.index);
    }
    return int32(indexes->size());
  }
};

class XRefUtilsImpl final : public hostkernel::CompactUnknown<IXRefUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  // The checks run in order and the first failure is the answer, so a source with no valid
  // destination reports that even if it is also absent from the text. To be in the text, the
  // owning story must hold a mark with both this UID and the source kind.
  int32 CheckSource(const IQRUnknown* source, int32) const override {
    InterfacePtr<IXRefSource> s(source, kXRefSourceIID);
    if (!s) return kNoSource;
    if (!s->GetDestinationUID().IsValid()) return kNoDestination;
    IDataBase* db = ::GetDataBase(source);
    const StoryFields* f = StoryFieldsOf(db, StoryOfOwned(db, ::GetUID(source)));
    if (!f) return kNotInText;
    for (const Mark& mk : f->marks) {
      if (mk.item == ::GetUID(source) && mk.kind == MarkKind::kXRefSource) return kSourceFine;
    }
    return kNotInText;
  }
  // Appends to `out` without emptying it. Only a mark's start counts: with start 10 and length 5,
  // marks starting at 10 to 14 are found, but one starting at 8 and reaching to 12 is not.
  void GetSourcesInRange(const ITextModel* model, int32 start, int32 length, UIDList* out) const override {
    ModelRef m = RefOf(model);
    if (!out || !m.fields) return;
    out->SetDataBase(m.db);
    std::vector<std::pair<int32, UID>> found;
    for (const Mark& mk : m.fields->marks) {
      if (mk.kind == MarkKind::kXRefSource && mk.start >= start && mk.start < start + length)
        found.push_back({mk.start, mk.item});
    }
    // Marks are not taken to be in text order; the stable sort keeps sources that start at the
    // same index in the order of the story's list.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, uid] : found) out->Append(uid);
  }
};

class TrackedChangeUtilsImpl final : public hostkernel::CompactUnknown<ITrackedChangeUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 HasTrackedChanges(const UIDRef& story) const override {
    const StoryFields* f = StoryFieldsOf(story.GetDataBase(), story.GetUID());
    return f && !f->changes.empty() ? kTrue : kFalse;
  }
  void GetTrackedChanges(const UIDRef& story, std::vector<TrackedChangeInfo>* out) const override {
    if (!out) return;
    // Cleared before the look-up, so an unknown story gives an empty list rather than stale
    // entries.
    out->clear();
    const StoryFields* f = StoryFieldsOf(story.GetDataBase(), story.GetUID());
    if (!f) return;
    for (const ChangeRange& c : f->changes) out->push_back({c.kind, c.start, c.length, c.author, c.time});
    std::stable_sort(out->begin(), out->end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  }
};

class SpellingUtilsImpl final : public CQRUnknown<ISpellingUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  // Returns 1 as soon as one character in the range does not show, and 0 otherwise, including for
  // a position outside the text.
  int32 TestTextPosition(const ITextModel* model, int32 position, int32, int32 length) const override {
    ModelRef m = RefOf(model);
    if (!m.fields || position < 0 || size_t(position) >= m.fields->text.size()) return 0;
    // At least one character is tested and the end is cut to the text: in a text of 10, position 8
    // with length 5 tests 8 and 9, and with length 0 tests 8 alone.
    const int32 end = std::min(int32(m.fields->text.size()), position + std::max(length, 1));
    for (int32 i = position; i < end; ++i) {
      if (!IsShown(m, i)) return 1;
    }
    return 0;
  }
  // Outside the story's main thread the owner is the thread's own; in the main thread it is the
  // frame of the parcel holding the position, or invalid when no parcel holds it.
  UID GetTextOwnerUID(const ITextModel* model, int32 position) const override {
    ModelRef m = RefOf(model);
    const ThreadInfo* t = m.fields ? m.fields->ThreadAt(position) : nullptr;
    if (!t) return kInvalidUID;
    if (t->kind != ThreadKind::kStory) return t->owner;
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(m.db, m.story));
    if (!c || c->Threads().empty()) return kInvalidUID;
    const int32 p = c->Threads()[0].ParcelIndexAt(position);
    return p < 0 ? kInvalidUID : c->Threads()[0].parcels[size_t(p)].frame;
  }
  void IgnoreWord(const QRString& word) override {
    std::lock_guard<std::mutex> lock(fMutex);
    // The epoch changes only for a newly added word, not a repeated one. It changes with the
    // non-recursive mutex held, so nothing it calls may come back into this object's word methods.
    if (fIgnored.insert(word.Units()).second) ChangeSpellingEpoch();
  }
  bool16 IsIgnoredWord(const QRString& word) const override {
    std::lock_guard<std::mutex> lock(fMutex);
    return fIgnored.count(word.Units()) ? kTrue : kFalse;
  }

 private:
  // A character shows only if it is in a thread other than a note's, is not hidden, and has a
  // parcel in the composition; with no readable composition nothing counts as shown.
  static bool IsShown(const ModelRef& m, int32 index) {
    const ThreadInfo* t = m.fields->ThreadAt(index);
    if (!t || t->kind == ThreadKind::kNote) return false;
    if (IsHiddenText(m.db, m.story, index)) return false;
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(m.db, m.story));
    const ThreadLayout* l = c ? c->ThreadAt(index) : nullptr;
    return l && l->ParcelIndexAt(index) >= 0;
  }
  mutable std::mutex fMutex;
  std::set<std::u16string> fIgnored;
};

}  // namespace

// Text is hidden either by a tracked deletion or by a condition switched off. Whatever cannot be
// looked up on the way counts as not hidden.
bool IsHiddenText(IDataBase* db, UID story, int32 index) {
  const StoryFields* f = StoryFieldsOf(db, story);
  if (!f) return false;
  for (const ChangeRange& c : f->changes) {
    if (c.kind == 2 && index >= c.start && index < c.start + c.length) return true;  // deleted
  }
  auto table = AttributesOf(db, story);
  const int32 seg = table ? table->SegmentAt(index) : -1;
  if (seg < 0) return false;
  const AttrValue& v = table->Value(seg, kTextAttrConditions);
  // The attribute value is a variant, so get_if gives null when it holds something other than a
  // list of names.
  const auto* names = std::get_if<std::vector<std::string>>(&v);
  if (!names || names->empty()) return false;
  TextWorkspaceData* ws = WorkspaceTextData(db);
  if (!ws) return false;
  // Conditions are matched by name, and one invisible match is enough to hide the text even if its
  // other conditions are visible.
  for (UID c : ws->Read().conditions) {
    auto* cd = PeekData<ConditionData>(db, c, kConditionDataIID);
    if (cd && !cd->Read().visible && std::find(names->begin(), names->end(), cd->Read().name) != names->end())
      return true;
  }
  return false;
}

void AddTextUtilsDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  hostfont::SetAnchoredItemsLister(&ListAnchoredItems);
  add(MakeHostImplementation<VariableInstanceUtilsImpl>(kVariableInstanceUtilsImpl, "kVariableInstanceUtilsImpl"));
  add(MakeHostImplementation<XRefUtilsImpl>(kXRefUtilsImpl, "kXRefUtilsImpl"));
  add(MakeHostImplementation<TrackedChangeUtilsImpl>(kTrackedChangeUtilsImpl, "kTrackedChangeUtilsImpl"));
  add(MakeHostImplementation<SpellingUtilsImpl>(kSpellingUtilsImpl, "kSpellingUtilsImpl"));
}

}  // namespace hosttext

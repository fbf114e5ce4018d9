// Text frames and their parts: the frame's text (5837), its text content (51730) and its columns
// (399), with the geometry of the parts, which follows the frame's own.
#include <algorithm>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/IFrameText.h"
#include "host/IGeometry.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/ITransform.h"
#include "host/IParcelList.h"
#include "host/ITextColumn.h"
#include "host/ITextContent.h"
#include "host/ITextModel.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "text/TextBuilder.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// Works out the text, place and hierarchy of a frame's content and columns from the frame's data
// whenever they are asked for. A part begins at its TextPartData, which gives a frame and a column
// number; from the frame the code goes on to the story and, for text ranges and overset, to the
// composition. ColumnRect, PartBounds and ChildrenOfPart hold the rules that the interface classes
// share. Those classes declare no fields of their own, so a changed frame shows in the next call.
UID StoryOfFrame(IDataBase* db, UID frame) {
  auto* d = PeekData<hostdoc::ItemData>(db, frame, hostdoc::kItemDataIID);
  return d ? d->Read().story : kInvalidUID;
}

// The area of column `index` of the frame, in the frame's inner coordinates.
QRRect ColumnRect(IDataBase* db, UID frame, int32 index) {
  auto* item = PeekData<hostdoc::ItemData>(db, frame, hostdoc::kItemDataIID);
  auto* tf = PeekData<TextFrameData>(db, frame, kTextFrameDataIID);
  // Both records are needed: the bounds come from the page item, the column list from the text
  // frame data. An item that has only the first gets a default rectangle.
  if (!item || !tf) return QRRect();
  const QRRect b = item->Read().bounds;
  const FrameLayout l = LayoutOfFrame(db, frame);
  // At least 1, so a frame that lists no columns neither divides by zero nor counts a negative
  // number of gutters.
  const int32 n = std::max<int32>(1, int32(tf->Read().columnUIDs.size()));
  // Insets wider than the frame leave a width of 0, not a negative one that would turn the columns
  // inside out.
  const double inner = std::max(0.0, b.Width() - l.insets.left - l.insets.right);
  // A fixed column width wins and is not shrunk to fit the frame. Otherwise the columns share what
  // the gutters leave: 300 inner width with 3 columns and a gutter of 12 gives (300 - 24) / 3 =
  // 92.
  const double width = l.columnWidth ? *l.columnWidth : std::max(0.0, (inner - l.gutter * (n - 1)) / n);
  // With width 92 and gutter 12, column 2 starts 208 to the right of the left inset and ends at
  // 300. The index is not checked against the number of columns, so a larger one just gives a
  // rectangle further right.
  const double left = b.Left() + l.insets.left + index * (width + l.gutter);
  const double top = b.Top() + l.insets.top;
  // The bottom is held at or below the top, so insets taller than the frame give a height of 0.
  return QRRect(left, top, left + width, std::max(top, b.Bottom() - l.insets.bottom));
}

// This interface is added to the frame's own boss, so its UID is the frame's. The part classes
// below must instead read their frame from TextPartData.
class FrameTextImpl final : public hostkernel::CompactUnknown<IFrameText> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetTextModelUID() const override { return StoryOfFrame(::GetDataBase(this), ::GetUID(this)); }
  // Answers 0 for the first frame but also when there is no story or the frame is not in its list,
  // so 0 alone does not prove membership. The position counts every entry of the story's frames,
  // while the text frame calls of IFrameList skip entries without TextFrameData; the two numbers
  // can differ.
  int32 GetFrameIndex() const override {
    IDataBase* db = ::GetDataBase(this);
    const StoryFields* f = StoryFieldsOf(db, GetTextModelUID());
    if (!f) return 0;
    auto it = std::find(f->frames.begin(), f->frames.end(), ::GetUID(this));
    return it == f->frames.end() ? 0 : int32(it - f->frames.begin());
  }
};

// Null when the object has no TextPartData. Callers test it and fall back to an invalid UID, -1,
// or a default rectangle or matrix.
TextPartData* Part(const IQRUnknown* self) { return PeekData<TextPartData>(self, kTextPartDataIID); }

class TextContentImpl final : public hostkernel::CompactUnknown<ITextContent> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 IsOverset() const override {
    IDataBase* db = ::GetDataBase(this);
    const UID frame = GetTextFrameUID();
    const UID story = StoryOfFrame(db, frame);
    const StoryFields* f = StoryFieldsOf(db, story);
    if (!f) return kFalse;
    // Only the last frame of the thread overflows; the frames before it pass their text on.
    UID last;
    // The loop runs to the end on purpose, so last is the final entry that has TextFrameData.
    // Entries without it cannot show text and must not count as the end of the thread.
    for (UID fr : f->frames) {
      if (PeekData<TextFrameData>(db, fr, kTextFrameDataIID)) last = fr;
    }
    if (last != frame) return kFalse;
    // A story that has never been composed is composed here, so this query can be costly the first
    // time. Only the first thread is read, the story's own; overset text in a footnote or a cell
    // does not make the frame overset.
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(db, story));
    return c && !c->Threads().empty() && c->Threads()[0].oversetStart ? kTrue : kFalse;
  }
  IQRUnknown* QueryStoryThreadObject() const override {
    IDataBase* db = ::GetDataBase(this);
    const UID story = StoryOfFrame(db, GetTextFrameUID());
    // The parcel list comes from the story boss, which is the holder of its own thread. The
    // content has no parcel list of its own.
    return story.IsValid() ? db->Instantiate(story, kParcelListIID) : nullptr;
  }
  int32 GetTextStart() const override {
    int32 start = 0, span = 0;
    Extent(&start, &span);
    return start;
  }
  int32 GetTextSpan() const override {
    int32 start = 0, span = 0;
    Extent(&start, &span);
    return span;
  }
  ITextModel* QueryTextModel() const override {
    IDataBase* db = ::GetDataBase(this);
    const UID story = StoryOfFrame(db, GetTextFrameUID());
    return story.IsValid() ? static_cast<ITextModel*>(db->Instantiate(story, kTextModelIID)) : nullptr;
  }
  UID GetTextFrameUID() const override { return Part(this) ? Part(this)->Read().frame : kInvalidUID; }

 private:
  // The text of the frame's parcels; a frame nothing fitted into starts where the text it would
  // show begins (after the text of the frames before it).
  void Extent(int32* start, int32* span) const {
    IDataBase* db = ::GetDataBase(this);
    const UID frame = GetTextFrameUID();
    // Without a composition the callers' zeros stay in place, so start and span are both 0.
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(db, StoryOfFrame(db, frame)));
    if (c) c->FrameExtent(frame, start, span);
  }
};

class TextColumnImpl final : public hostkernel::CompactUnknown<ITextColumn> {
 public:
  using CompactUnknown::CompactUnknown;
  // The story is the holder of the thread that flows through the columns, so the story's UID is
  // the answer. It is invalid when the frame has no story.
  UID GetParcelListHolderUID() const override {
    IDataBase* db = ::GetDataBase(this);
    return StoryOfFrame(db, GetTextFrameUID());
  }
  // The key is the column's own UID and needs no composition. The parcel lists look keys up in the
  // composed layout, so a key obtained here may still be unknown there.
  ParcelKey GetParcelKey() const override { return ParcelKey(::GetUID(this).Get()); }
  UID GetTextFrameUID() const override { return Part(this) ? Part(this)->Read().frame : kInvalidUID; }
  int32 GetColumnIndex() const override { return Part(this) ? Part(this)->Read().column : -1; }
  QRRect GetColumnBounds() const override {
    return ColumnRect(::GetDataBase(this), GetTextFrameUID(), GetColumnIndex());
  }
};

// The parts of a frame lie where the frame is: its inner coordinates are theirs.
QRRect PartBounds(const IQRUnknown* self) {
  IDataBase* db = ::GetDataBase(self);
  const TextPartData* p = Part(self);
  if (!p) return QRRect();
  // A column takes its own area, with insets and gutters counted. The content falls through to the
  // frame's full bounds, from which the insets are not taken off.
  if (p->Read().column >= 0) return ColumnRect(db, p->Read().frame, p->Read().column);
  auto* item = PeekData<hostdoc::ItemData>(db, p->Read().frame, hostdoc::kItemDataIID);
  return item ? item->Read().bounds : QRRect();
}

class TextPartGeometryImpl final : public hostkernel::CompactUnknown<IGeometry> {
 public:
  using CompactUnknown::CompactUnknown;
  QRRect GetPathBoundingBox(const QRMatrix& m) const override { return m.Transform(PartBounds(this)); }
  // Equal to the path box: a part adds no stroke width.
  QRRect GetStrokeBoundingBox(const QRMatrix& m) const override { return m.Transform(PartBounds(this)); }
  QRMatrix GetInnerToPasteboardMatrix() const override {
    const TextPartData* p = Part(this);
    // The frame's matrix is used unchanged because a part has the frame's inner coordinates. This
    // has to agree with the identity that TextPartTransformImpl returns.
    return p ? hostdoc::InnerToPasteboard(::GetDataBase(this), p->Read().frame) : QRMatrix();
  }
};

// The columns below a frame's content (none below a column).
const std::vector<UID>& ChildrenOfPart(const IQRUnknown* self) {
  // Static because the function returns a reference, which has to outlive the call. In the other
  // case the reference is to the frame's stored list, so it should be used at once and not kept
  // across a change to the frame.
  static const std::vector<UID> kNone;
  const TextPartData* p = Part(self);
  if (!p || p->Read().column >= 0) return kNone;
  auto* tf = PeekData<TextFrameData>(::GetDataBase(self), p->Read().frame, kTextFrameDataIID);
  return tf ? tf->Read().columnUIDs : kNone;
}

// The parts answer their place in the hierarchy from their frame, which keeps the columns.
class TextPartRelatedImpl final : public hostkernel::CompactUnknown<IRelatedObjects> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetUID() const override { return ::GetUID(this); }
  UID GetParentUID() const override { return TextPartParent(::GetDataBase(this), ::GetUID(this)); }
  IQRUnknown* QueryParent(IID iid) const override { return ::GetDataBase(this)->Instantiate(GetParentUID(), iid); }
  int32 GetChildCount() const override { return int32(ChildrenOfPart(this).size()); }
  UID GetChildUID(int32 i) const override {
    const std::vector<UID>& kids = ChildrenOfPart(this);
    // The negative test comes first, since a negative index cast to size_t would become a very
    // large number. The same pattern guards the other indexed getters.
    return i >= 0 && size_t(i) < kids.size() ? kids[size_t(i)] : kInvalidUID;
  }
  IQRUnknown* QueryChild(int32 i, IID iid) const override {
    const UID c = GetChildUID(i);
    return c.IsValid() ? ::GetDataBase(this)->Instantiate(c, iid) : nullptr;
  }
  UID GetSpreadUID() const override { return hostdoc::SpreadOf(::GetDataBase(this), ::GetUID(this)); }
  UID GetLayerUID() const override { return hostdoc::LayerOf(::GetDataBase(this), ::GetUID(this)); }
  // A part answers this for itself and does not pass the question on to its frame.
  IQRUnknown* QueryDrawingOwner(IID iid) const override { return QueryInterface(iid); }
  UIDList GetDescendants(IID iid, int32 flags) const override {
    IDataBase* db = ::GetDataBase(this);
    UIDList out(db);
    // Only flags of 0 are served; other values give an empty list. Going through the direct
    // children is enough for the full depth, because a column has no children.
    if (flags != 0) return out;
    for (UID c : ChildrenOfPart(this)) {
      // The object is made only to see whether it offers the interface. The temporary InterfacePtr
      // releases it straight after the test, and the list receives just the UID.
      if (InterfacePtr<IQRUnknown>(db->Instantiate(c, iid))) out.Append(c);
    }
    return out;
  }
};

class TextPartTransformImpl final : public hostkernel::CompactUnknown<ITransform> {
 public:
  using CompactUnknown::CompactUnknown;
  // Identity, so going up from a column to the content and on to the frame moves nothing. An
  // offset added here would count the position twice, since ColumnRect already includes it.
  QRMatrix GetInnerToParentMatrix() const override { return QRMatrix(); }
};

class TextPartPageItemImpl final : public hostkernel::CompactUnknown<IPageItem> {
 public:
  using CompactUnknown::CompactUnknown;
  // The unnamed last argument has no effect: a part has one rectangle whatever bounds are asked
  // for.
  QRRect GetBounds(const QRMatrix& m, int32) const override { return m.Transform(PartBounds(this)); }
  // The frame draws its text; its parts draw nothing of their own.
  void Draw(const QRMatrix&, ICallback*, int32) override {}
};

}  // namespace

// Registers the code only. The classes and the add-in that give these implementations to objects
// are in TextDefinitions.cpp, so a new implementation needs an entry in both places.
void AddTextFrameDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<FrameTextImpl>(kFrameTextImpl, "kFrameTextImpl"));
  add(MakeHostImplementation<TextContentImpl>(kTextContentImpl, "kTextContentImpl"));
  add(MakeHostImplementation<TextColumnImpl>(kTextColumnImpl, "kTextColumnImpl"));
  add(MakeHostImplementation<TextPartGeometryImpl>(kTextPartGeometryImpl, "kTextPartGeometryImpl"));
  add(MakeHostImplementation<TextPartPageItemImpl>(kTextPartPageItemImpl, "kTextPartPageItemImpl"));
  add(MakeHostImplementation<TextPartRelatedImpl>(kTextPartRelatedImpl, "kTextPartRelatedImpl"));
  add(MakeHostImplementation<TextPartTransformImpl>(kTextPartTransformImpl, "kTextPartTransformImpl"));
}

}  // namespace hosttext

// Inlines (kInlineBoss): page items anchored in a story's text, set in the line at their placeholder
// like a large character, the bottom of the item on the baseline. The inline holds the item (its
// child in the hierarchy) and has no parent of its own: where it stands comes from the composition,
// through IAnchoredItemPosition (596) and the document model's inline hooks.
#include <optional>
#include <vector>

#include "document/DocumentData.h"
#include "document/DocumentDrawing.h"
#include "document/DocumentModel.h"
#include "host/IAnchoredItemPosition.h"
#include "host/IGeometry.h"
#include "host/IOwnedItem.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/ITextModel.h"
#include "host/ITransform.h"
#include "host/InterfacePtr.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/StoryComposition.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// Null when there is no database or the object has no inline data, so callers can pass any UID and
// test the result.
const InlineFields* FieldsOf(IDataBase* db, UID in) {
  auto* d = db ? PeekData<InlineData>(db, in, kInlineDataIID) : nullptr;
  return d ? &d->Read() : nullptr;
}

// Finds where an inline stands now: from its fields to the story, from the story to the anchor's
// text index, from there to the composed run, and from the run's parcel to the frame. A break
// anywhere in that chain gives no placement. Nothing is stored, so each call follows the current
// composition and the answer can change when the text is composed anew.
std::optional<hostdoc::InlinePlacement> Place(IDataBase* db, UID in) {
  const InlineFields* f = FieldsOf(db, in);
  const StoryFields* story = f ? StoryFieldsOf(db, f->story) : nullptr;
  const Anchor* anchor = story ? story->AnchorOf(in) : nullptr;
  // An anchor in hidden text has no place in the layout, so the inline counts as unplaced there.
  if (!anchor || IsHiddenText(db, f->story, anchor->index)) return std::nullopt;
  InterfacePtr<IStoryComposition> c(QueryReadableComposition(db, f->story));
  if (!c || c->Threads().empty() || !c->Threads()[0].composition) return std::nullopt;
  // Only the first thread's layout is searched; an anchor that is not set in it yields no
  // placement.
  const ThreadLayout& own = c->Threads()[0];
  const Composition::RunPlace at = own.composition->RunAt(anchor->index);
  if (at.run < 0) return std::nullopt;
  const Line& line = own.composition->parcels[size_t(at.parcel)].lines[size_t(at.line)];
  const Run& run = line.runs[size_t(at.run)];
  // The run found must be the placeholder's own: an inline object starting exactly at the anchor.
  // A text run that merely covers the index would give an origin that has nothing to do with the
  // item.
  if (run.kind != RunKind::kInlineObject || run.start != anchor->index) return std::nullopt;
  const ParcelInfo* parcel = nullptr;
  // Parcels are matched by their stored index, not by their position in the vector, so the list
  // need not be in parcel order or complete.
  for (const ParcelInfo& p : own.parcels) {
    if (p.index == at.parcel) parcel = &p;
  }
  if (!parcel || !parcel->frame.IsValid()) return std::nullopt;
  // The item's bottom left on the run's origin at the baseline.
  const QRRect b = InlineItemBounds(db, in);
  // For example, run.x 30 with dx 10 gives x = 40, and baseline 100 with dy 20 and a shift of 5
  // gives 115. With bounds whose left is 3 and bottom is 50, the matrix moves by 37 and 65, which
  // takes the item's bottom left corner from (3, 50) to (40, 115). It only moves; scaling and
  // rotation stay in the item's own transform.
  const double x = run.x + parcel->dx, baseline = line.baseline + parcel->dy - run.baselineShift;
  return hostdoc::InlinePlacement{parcel->frame, QRMatrix(1, 0, 0, 1, x - b.Left(), baseline - b.Bottom())};
}

// Answers the inlines set in this one frame, in the order of the story's anchors. The database
// must not be null.
std::vector<UID> InlinesIn(IDataBase* db, UID frame) {
  std::vector<UID> out;
  auto* item = PeekData<hostdoc::ItemData>(db, frame, hostdoc::kItemDataIID);
  const StoryFields* story = item ? StoryFieldsOf(db, item->Read().story) : nullptr;
  if (!story) return out;
  for (const Anchor& a : story->anchors) {
    // Anchors can hold objects of other classes, which have no inline fields and are passed over.
    if (db->GetClass(a.item) != kInlineBoss) continue;
    const std::optional<hostdoc::InlinePlacement> at = Place(db, a.item);
    // A story can run through several frames, so an anchor in the frame's story may stand in
    // another one; only the placement tells. Unplaced inlines belong to no frame's list.
    if (at && at->frame == frame) out.push_back(a.item);
  }
  return out;
}

UID ChildOf(const IQRUnknown* self) {
  const InlineFields* f = FieldsOf(::GetDataBase(self), ::GetUID(self));
  return f ? f->item : kInvalidUID;
}

class AnchoredItemPositionImpl final : public hostkernel::CompactUnknown<IAnchoredItemPosition> {
 public:
  using CompactUnknown::CompactUnknown;
  ITextModel* QueryTextModel() const override {
    const InlineFields* f = FieldsOf(::GetDataBase(this), ::GetUID(this));
    return f ? static_cast<ITextModel*>(::GetDataBase(this)->Instantiate(f->story, kTextModelIID)) : nullptr;
  }
  // Comes from the story's anchors and not from the composition, so it is known even while the
  // inline has no frame. Without an anchor the answer is -1.
  int32 GetTextIndex() const override {
    const InlineFields* f = FieldsOf(::GetDataBase(this), ::GetUID(this));
    const StoryFields* story = f ? StoryFieldsOf(::GetDataBase(this), f->story) : nullptr;
    const Anchor* a = story ? story->AnchorOf(::GetUID(this)) : nullptr;
    return a ? a->index : -1;
  }
  UID GetFrameUID() const override {
    const std::optional<hostdoc::InlinePlacement> at = Place(::GetDataBase(this), ::GetUID(this));
    return at ? at->frame : kInvalidUID;
  }
  // The parent meant here is the frame that currently sets the inline. InlineHierarchyImpl, by
  // contrast, reports no parent, so code that climbs the hierarchy stops at the inline and has to
  // come here to get further.
  IQRUnknown* QueryParentObject(IID iid) const override {
    const UID frame = GetFrameUID();
    return frame.IsValid() ? ::GetDataBase(this)->Instantiate(frame, iid) : nullptr;
  }
};

class InlineHierarchyImpl final : public hostkernel::CompactUnknown<IRelatedObjects> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetUID() const override { return ::GetUID(this); }
  UID GetParentUID() const override { return kInvalidUID; }
  IQRUnknown* QueryParent(IID) const override { return nullptr; }
  // An inline has one child at most, so 0 is the only valid index in GetChildUID and QueryChild.
  int32 GetChildCount() const override { return ChildOf(this).IsValid() ? 1 : 0; }
  UID GetChildUID(int32 i) const override { return i == 0 ? ChildOf(this) : kInvalidUID; }
  IQRUnknown* QueryChild(int32 i, IID iid) const override {
    const UID c = GetChildUID(i);
    return c.IsValid() ? ::GetDataBase(this)->Instantiate(c, iid) : nullptr;
  }
  UID GetSpreadUID() const override { return hostdoc::SpreadOf(::GetDataBase(this), ::GetUID(this)); }
  UID GetLayerUID() const override { return hostdoc::LayerOf(::GetDataBase(this), ::GetUID(this)); }
  IQRUnknown* QueryDrawingOwner(IID iid) const override { return QueryInterface(iid); }
  // Walks depth first with a stack of its own and lists a parent before its children. The inline
  // itself is not in the result. Any flags other than 0 give an empty list.
  UIDList GetDescendants(IID iid, int32 flags) const override {
    IDataBase* db = ::GetDataBase(this);
    UIDList out(db);
    if (flags != 0) return out;
    std::vector<UID> todo{ChildOf(this)};
    while (!todo.empty()) {
      const UID u = todo.back();
      todo.pop_back();
      if (!u.IsValid()) continue;
      // An item without the asked interface is left out of the list, but its children are still
      // visited.
      if (InterfacePtr<IQRUnknown>(db->Instantiate(u, iid))) out.Append(u);
      if (auto* d = PeekData<hostdoc::ItemData>(db, u, hostdoc::kItemDataIID)) {
        const auto& kids = d->Read().children;
        // Pushed in reverse because the stack is taken from its end: children A, B go in as B, A,
        // so A and all beneath it are listed before B.
        todo.insert(todo.end(), kids.rbegin(), kids.rend());
      }
    }
    return out;
  }
};

// The child's bounds in the inline's space, of a kind (IPageItem::kPathBounds or kStrokeBounds).
QRRect ChildBounds(const IQRUnknown* self, const QRMatrix& m, int32 kind) {
  IDataBase* db = ::GetDataBase(self);
  const UID child = ChildOf(self);
  auto* d = PeekData<hostdoc::ItemData>(db, child, hostdoc::kItemDataIID);
  InterfacePtr<IPageItem> item(static_cast<IPageItem*>(db->Instantiate(child, kPageItemIID)));
  // The child's transform comes first and m second: its coordinates go to the inline's space and
  // from there to the caller's. A missing child gives a default rectangle.
  return d && item ? item->GetBounds(d->Read().transform.Then(m), kind) : QRRect();
}

class InlineGeometryImpl final : public hostkernel::CompactUnknown<IGeometry> {
 public:
  using CompactUnknown::CompactUnknown;
  QRRect GetPathBoundingBox(const QRMatrix& m) const override {
    return ChildBounds(this, m, IPageItem::kPathBounds);
  }
  QRRect GetStrokeBoundingBox(const QRMatrix& m) const override {
    return ChildBounds(this, m, IPageItem::kStrokeBounds);
  }
  QRMatrix GetInnerToPasteboardMatrix() const override {
    return hostdoc::InnerToPasteboard(::GetDataBase(this), ::GetUID(this));
  }
};

class InlineTransformImpl final : public hostkernel::CompactUnknown<ITransform> {
 public:
  using CompactUnknown::CompactUnknown;
  // To the frame that sets it.
  QRMatrix GetInnerToParentMatrix() const override {
    const std::optional<hostdoc::InlinePlacement> at = Place(::GetDataBase(this), ::GetUID(this));
    // An inline that is not placed gets a default matrix, so callers that must tell the two cases
    // apart should ask GetFrameUID.
    return at ? at->toFrame : QRMatrix();
  }
};

class InlinePageItemImpl final : public hostkernel::CompactUnknown<IPageItem> {
 public:
  using CompactUnknown::CompactUnknown;
  QRRect GetBounds(const QRMatrix& m, int32 kind) const override { return ChildBounds(this, m, kind); }
  void Draw(const QRMatrix& toDrawing, ICallback* cb, int32 flags) override {
    IDataBase* db = ::GetDataBase(this);
    // With no callback or no child there is nothing to draw, and the call simply returns.
    if (!cb || !ChildOf(this).IsValid()) return;
    hostdoc::DrawItem(db, ChildOf(this), hostdoc::InnerToPasteboard(db, ::GetUID(this)).Then(toDrawing), cb,
                      flags, nullptr);
  }
};

}  // namespace

// The child's bounds taken through its transform into the inline's space. Place measures from the
// left and bottom of this rectangle, so a change here shifts each inline against its baseline.
QRRect InlineItemBounds(IDataBase* db, UID in) {
  const InlineFields* f = FieldsOf(db, in);
  auto* d = f ? PeekData<hostdoc::ItemData>(db, f->item, hostdoc::kItemDataIID) : nullptr;
  return d ? d->Read().transform.Transform(d->Read().bounds) : QRRect();
}

void AddInlineDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<InlineData>(kInlineDataImpl, "kInlineDataImpl"));
  add(MakeHostImplementation<AnchoredItemPositionImpl>(kAnchoredItemPositionImpl,
                                                       "kAnchoredItemPositionImpl"));
  add(MakeHostImplementation<InlineHierarchyImpl>(kInlineHierarchyImpl, "kInlineHierarchyImpl"));
  add(MakeHostImplementation<InlineGeometryImpl>(kInlineGeometryImpl, "kInlineGeometryImpl"));
  add(MakeHostImplementation<InlineTransformImpl>(kInlineTransformImpl, "kInlineTransformImpl"));
  add(MakeHostImplementation<InlinePageItemImpl>(kInlinePageItemImpl, "kInlinePageItemImpl"));
  // All these interfaces sit on one class and thus share one UID; by it each implementation
  // reaches the same InlineData through FieldsOf.
  set.classes.push_back({kInlineBoss,
                         "kInlineBoss",
                         {},
                         {{kInlineDataIID, kInlineDataImpl},
                          {kAnchoredItemPositionIID, kAnchoredItemPositionImpl},
                          {kRelatedObjectsIID, kInlineHierarchyImpl},
                          {kGeometryIID, kInlineGeometryImpl},
                          {kTransformIID, kInlineTransformImpl},
                          {kPageItemIID, kInlinePageItemImpl},
                          {kOwnedItemIID, kOwnedItemImpl}}});
  // Place and InlinesIn are local to this namespace; handing over their addresses is how the
  // document model reaches them. This must have run before the model can locate an inline or list
  // those of a frame.
  hostdoc::SetInlineHooks(&Place, &InlinesIn);
}

}  // namespace hosttext

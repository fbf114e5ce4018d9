// Interactive elements of page items as the document file gives them: animation (132403), the media
// an item plays (81943, on every page item) and whether its format is a legacy one (81927).
#include "document/DocumentData.h"
#include "host/DocumentIDs.h"
#include "host/HostIDs.h"
#include "host/IAnimationUtils.h"
#include "host/ILegacyMediaUtils.h"
#include "host/IMediaContent.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// Three read-only answers about page items, all drawn from the same stored item fields through
// Item(). Two sit on the utilities boss and are given the item as a reference; the media content
// sits on the item classes themselves and finds the item from its own object. An item without
// stored data gives the negative answer in each, not an error.
constexpr ImplementationID kAnimationUtilsImpl{3802};
constexpr ImplementationID kMediaContentImpl{3803};
constexpr ImplementationID kLegacyMediaUtilsImpl{3804};

// Null when the object has no item data. The result points into that data, so use it at once and
// do not keep it.
const ItemFields* Item(const UIDRef& r) {
  auto* d = PeekData<ItemData>(r.GetDataBase(), r.GetUID(), kItemDataIID);
  return d ? &d->Read() : nullptr;
}

class AnimationUtilsImpl : public hostkernel::CompactUnknown<IAnimationUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 IsAnimated(const UIDRef& r) const override {
    return Item(r) && (Item(r)->interactive & kAnimatedFlag) ? kTrue : kFalse;
  }
};

class MediaContentImpl : public hostkernel::CompactUnknown<IMediaContent> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetMediaKind() const override {
    // The item is the object this interface belongs to, so its own reference leads to the fields.
    const ItemFields* f = Item(::GetUIDRef(this));
    return f ? f->mediaKind : kNoMedia;
  }
};

class LegacyMediaUtilsImpl : public hostkernel::CompactUnknown<ILegacyMediaUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 IsLegacyMedia(const UIDRef& r) const override {
    const ItemFields* f = Item(r);
    // The flag counts only together with a media kind: kind 0 with the flag set gives kTrue, kind
    // -1 with the same flag gives kFalse.
    return f && f->mediaKind >= 0 && (f->interactive & kLegacyMediaFlag) ? kTrue : kFalse;
  }
};

void DefineInteractiveItems(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<AnimationUtilsImpl>(kAnimationUtilsImpl, "kAnimationUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<MediaContentImpl>(kMediaContentImpl, "kMediaContentImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<LegacyMediaUtilsImpl>(kLegacyMediaUtilsImpl, "kLegacyMediaUtilsImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss),
                        {{kAnimationUtilsIID, kAnimationUtilsImpl}, {kLegacyMediaUtilsIID, kLegacyMediaUtilsImpl}}});
  // A page item class left out of this list gets no media interface from here.
  for (ClassID cls : {kSplineItemBoss, kGroupItemBoss, kTextFrameBoss, kImageItemBoss, kPDFItemBoss, kEPSItemBoss})
    set.addIns.push_back({hostkernel::ClassRef(cls), {{kMediaContentIID, kMediaContentImpl}}});
}

const hostkernel::HostDefinitions gInteractiveItemsDefinitions{"document-interactive", &DefineInteractiveItems};

}  // namespace
}  // namespace hostdoc

// The owner of an object in the layout and the spread layer it lies on (utilities boss).
#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/ErrorCode.h"
#include "host/HostIDs.h"
#include "host/IOwnerUtils.h"
#include "host/IRelatedObjects.h"
#include "kernel/Kernel.h"
#include "text/TextBuilder.h"

namespace hostdoc {
namespace {

// Two lookups through the layout: from an object to the layout object that owns it, and from an
// object up its parents to a spread layer. Both read the stored item fields and keep no state.
// They fail differently: the owner lookup just returns kInvalidUID, while the layer lookup also
// sets the global error code.
constexpr ImplementationID kOwnerUtilsImpl{70552};
constexpr ImplementationID kLayerUtilsImpl{70553};
// Deeper than any item tree a file may hold (64 levels), so a damaged chain still ends.
constexpr int kMaxChain = 256;

// Classes that count as their own owner. A class missing here, other than the story, has no owner.
bool IsLayoutClass(ClassID cls) {
  return cls == kSpreadBoss || cls == kMasterSpreadBoss || cls == kPageBoss || cls == kSpreadLayerBoss ||
         cls == kGroupItemBoss || cls == kTextFrameBoss || cls == kImageItemBoss ||
         cls == kPDFItemBoss || cls == kEPSItemBoss || cls == kSplineItemBoss;
}

class OwnerUtils : public hostkernel::CompactUnknown<IOwnerUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetOwnerUID(IDataBase* db, UID uid) const override {
    if (!db || !uid.IsValid() || !db->IsValidUID(uid)) return kInvalidUID;
    const ClassID cls = db->GetClass(uid);
    if (IsLayoutClass(cls)) return uid;
    if (cls != kStoryBoss) return kInvalidUID;
    // A story does not lead to its frame here, so the text frames are searched for one that names
    // it. With several frames on one story, the first in the database's order is the answer; the
    // cost grows with the number of text frames.
    for (UID frame : db->GetUIDsOfClass(kTextFrameBoss)) {
      auto* d = PeekData<ItemData>(db, frame, kItemDataIID);
      if (d && d->Read().story == uid) return frame;
    }
    return kInvalidUID;
  }
};

class LayerUtils : public hostkernel::CompactUnknown<ILayerUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetLayerUID(const IRelatedObjects* object) const override {
    IDataBase* db = ::GetDataBase(object);
    UID at = object ? object->GetUID() : kInvalidUID;
    // The start object is tested too, so a spread layer answers itself. Parents that form a loop
    // stop after 256 steps and end as a failure.
    for (int guard = 0; db && at.IsValid() && guard < kMaxChain; ++guard) {
      if (db->GetClass(at) == kSpreadLayerBoss) return at;
      auto* d = PeekData<ItemData>(db, at, kItemDataIID);
      // Objects without item data are taken as parts of text and climb by the text's own parent
      // lookup.
      at = d ? d->Read().parent : hosttext::TextPartParent(db, at);
    }
    ErrorUtils::QRSetGlobalErrorCode(kFailure);
    return kInvalidUID;
  }
};

void DefineOwnerUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<OwnerUtils>(kOwnerUtilsImpl, "kOwnerUtilsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<LayerUtils>(kLayerUtilsImpl, "kLayerUtilsImpl"));
  set.addIns.push_back(
      {hostkernel::ClassRef(kUtilsBoss), {{kOwnerUtilsIID, kOwnerUtilsImpl}, {kLayerUtilsIID, kLayerUtilsImpl}}});
}

const hostkernel::HostDefinitions gOwnerUtilsDefinitions{"document-owners", &DefineOwnerUtils};

}  // namespace
}  // namespace hostdoc

// The parent utility (11333), which walks on through an inline to the text frame that sets it, and
// the marker (83215) of items whose content lays itself out (text frames).
#include "host/DocumentIDs.h"
#include "host/HostIDs.h"
#include "host/IAnchoredItemPosition.h"
#include "host/IContentExemptMarker.h"
#include "host/IHierarchyUtils.h"
#include "host/IRelatedObjects.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// Two stateless implementations are hung on existing classes: a parent lookup on the utilities
// boss, which takes the object to ask about as its argument, and a marker on the text frame boss.
// DefineHierarchyUtils lists both with their IDs, and the definitions object at the end names that
// function.
constexpr ImplementationID kHierarchyUtilsImpl{3805};
constexpr ImplementationID kContentExemptMarkerImpl{3806};

class HierarchyUtilsImpl : public hostkernel::CompactUnknown<IHierarchyUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  IRelatedObjects* QueryParent(const IRelatedObjects* object) const override {
    if (!object) return nullptr;
    // The object's own parent wins; the inline position is asked only when there is none. The
    // pointer is handed on as received, so any reference that comes with it passes to the caller.
    if (auto* parent = static_cast<IRelatedObjects*>(object->QueryParent(kRelatedObjectsIID))) return parent;
    InterfacePtr<IAnchoredItemPosition> inlinePosition(object, kAnchoredItemPositionIID);
    if (!inlinePosition) return nullptr;
    return static_cast<IRelatedObjects*>(inlinePosition->QueryParentObject(kRelatedObjectsIID));
  }
};

// Adds no methods or data: finding the interface on a class is the whole answer.
class ContentExemptMarkerImpl : public hostkernel::CompactUnknown<IContentExemptMarker> {
 public:
  using CompactUnknown::CompactUnknown;
};

void DefineHierarchyUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<HierarchyUtilsImpl>(kHierarchyUtilsImpl, "kHierarchyUtilsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<ContentExemptMarkerImpl>(
      kContentExemptMarkerImpl, "kContentExemptMarkerImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kHierarchyUtilsIID, kHierarchyUtilsImpl}}});
  set.addIns.push_back({hostkernel::ClassRef(kTextFrameBoss), {{kContentExemptMarkerIID, kContentExemptMarkerImpl}}});
}

const hostkernel::HostDefinitions gHierarchyUtilsDefinitions{"document-hierarchy", &DefineHierarchyUtils};

}  // namespace
}  // namespace hostdoc

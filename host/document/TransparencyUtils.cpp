// Transparency questions about page items: their opacity, transparency of their own beyond it (a
// blend mode, or a placed PDF that holds transparency), and the checker of any transparency.
#include "document/DocumentData.h"
#include "host/DocumentIDs.h"
#include "host/HostIDs.h"
#include "host/IGraphicStyle.h"
#include "host/ILinkUtils.h"
#include "host/IPageItem.h"
#include "host/ITransparencyChecker.h"
#include "host/ITransparencyUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "placed/PlacedFacts.h"

namespace hostdoc {
namespace {

// Each ID is used twice in DefineTransparencyUtils, once for the implementation and once for the
// add-in that ties an interface to it, so both places must name the same constant.
constexpr ImplementationID kTransparencyUtilsImpl{70572};
constexpr ImplementationID kNonOpacityTestImpl{70573};
constexpr ImplementationID kTransparencyCheckerImpl{3807};
constexpr ImplementationID kTransparencyCheckerUtilsImpl{3808};

class TransparencyUtils : public hostkernel::CompactUnknown<ITransparencyUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  // On kFalse *percent is left as it was, so callers must test the result before reading it.
  // kFalse means that the item yields no graphic style or that no place for the value was given.
  bool16 GetOpacity(const UIDRef& item, QRReal* percent) const override {
    InterfacePtr<IGraphicStyle> style(static_cast<IGraphicStyle*>(item.Instantiate(kGraphicStyleIID)));
    if (!style || !percent) return kFalse;
    *percent = style->GetOpacity();
    return kTrue;
  }
};

// Answers 1 or 0 and leaves opacity out on purpose: an item at 50 percent with normal blending and
// no linked file gives 0 here. TransparencyChecker adds the opacity part.
class NonOpacityTest : public hostkernel::CompactUnknown<INonOpacityTest> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 TestItem(const IPageItem* item, int32, int32) const override {
    InterfacePtr<IGraphicStyle> style(item, kGraphicStyleIID);
    // The blend mode is tested first because it needs no file lookup; the link and the facts of
    // its file are read only when it settles nothing.
    if (style && style->GetBlendMode() != IGraphicStyle::kNormal) return 1;
    // Placed content brings its own transparency only from its file.
    const UIDRef ref = ::GetUIDRef(item);
    InterfacePtr<ILinkUtils> links(UtilsBoss::QueryUtils<ILinkUtils>());
    QLFile file;
    if (!links || ref.IsNull() || !links->GetLinkedFile(ref, &file)) return 0;
    std::shared_ptr<const hostplaced::PlacedFileFacts> facts = hostplaced::PlacedFileCache::Shared().Facts(file.GetPath());
    // The facts, their pdf part and its transparency flag must all be present for a 1, so a file
    // without known facts counts as having no transparency.
    return facts && facts->pdf && facts->pdf->transparency ? 1 : 0;
  }
};

// Opacity below 100 percent, or what the non-opacity test finds.
class TransparencyChecker : public hostkernel::CompactUnknown<ITransparencyChecker> {
 public:
  using CompactUnknown::CompactUnknown;
  // The cheaper opacity test comes first. At 99 percent the answer is 1 at once; at 100 percent
  // the item goes on to the non-opacity test, where a blend mode can still make it 1.
  int32 TestItem(const IPageItem* item, int32 a, int32 b) const override {
    InterfacePtr<IGraphicStyle> style(item, kGraphicStyleIID);
    if (style && style->GetOpacity() < 100) return 1;
    // The test is queried from the object this checker sits on, which works because both are added
    // to kDocBoss. Without that test only opacity would count.
    InterfacePtr<INonOpacityTest> others(this, kNonOpacityTestIID);
    return others && item ? others->TestItem(item, a, b) : 0;
  }
};

class TransparencyCheckerUtils : public hostkernel::CompactUnknown<ITransparencyCheckerUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  // The checker is an add-in of kDocBoss, not of the utilities boss, so it is fetched from the
  // object at the database's root UID.
  ITransparencyChecker* QueryChecker(IDataBase* db) const override {
    if (!db) return nullptr;
    return static_cast<ITransparencyChecker*>(db->Instantiate(db->GetRootUID(), kTransparencyCheckerIID));
  }
};

void DefineTransparencyUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TransparencyUtils>(kTransparencyUtilsImpl, "kTransparencyUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<NonOpacityTest>(kNonOpacityTestImpl, "kNonOpacityTestImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kTransparencyUtilsIID, kTransparencyUtilsImpl}}});
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TransparencyChecker>(kTransparencyCheckerImpl, "kTransparencyCheckerImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<TransparencyCheckerUtils>(
      kTransparencyCheckerUtilsImpl, "kTransparencyCheckerUtilsImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kDocBoss),
                        {{kNonOpacityTestIID, kNonOpacityTestImpl}, {kTransparencyCheckerIID, kTransparencyCheckerImpl}}});
  set.addIns.push_back(
      {hostkernel::ClassRef(kUtilsBoss), {{kTransparencyCheckerUtilsIID, kTransparencyCheckerUtilsImpl}}});
}

const hostkernel::HostDefinitions gTransparencyDefinitions{"document-transparency", &DefineTransparencyUtils};

}  // namespace
}  // namespace hostdoc

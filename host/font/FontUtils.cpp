// Font utilities asked of the utilities boss.
#include "font/FontIDs.h"
#include "host/HostIDs.h"
#include "host/IFontUtils.h"
#include "host/IQRFont.h"
#include "kernel/Kernel.h"

namespace hostfont {

namespace {

// Answers whether a font technology calls for a permission test: yes for TrueType and the three
// OpenType kinds, no for other values. The interface is added to kUtilsBoss as an add-in, so no
// boss of its own is defined here.
class FontUtils final : public CQRUnknown<IFontUtils> {
 public:
  explicit FontUtils(IQRBoss* boss) : CQRUnknown(boss) {}
  bool16 NeedsPermissionTest(int8 technology) const override {
    switch (technology) {
      case IQRFont::kTechTrueType:
      case IQRFont::kTechOpenTypeType1:
      case IQRFont::kTechOpenTypeCID:
      case IQRFont::kTechOpenTypeTrueType:
        return kTrue;
      // A technology without a case above is answered with kFalse, so a new one that needs the
      // test has to be listed.
      default:
        return kFalse;
    }
  }
};

}  // namespace

void AddFontUtilsDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FontUtils>(kFontUtilsImpl, "kFontUtilsImpl"));
  set.addIns.push_back({kUtilsBoss, {{IFontUtils::kDefaultIID, kFontUtilsImpl}}});
}

}  // namespace hostfont

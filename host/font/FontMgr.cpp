// The font manager and text utilities on the utilities boss: may a font be copied, is a style the
// regular one, and which items are anchored in a range of text.
#include "font/FontMgr.h"

#include <mutex>

#include "font/FontCatalog.h"
#include "font/FontIDs.h"
#include "host/HostIDs.h"
#include "host/IFontMgr.h"
#include "kernel/Kernel.h"

namespace hostfont {

namespace {

std::mutex& ListerLock() {
  static std::mutex lock;
  return lock;
}
AnchoredItemsLister& Lister() {
  static AnchoredItemsLister lister;
  return lister;
}

class FontMgr final : public CQRUnknown<IFontMgr> {
 public:
  explicit FontMgr(IQRBoss* boss) : CQRUnknown(boss) {}

  bool16 MayCopyFont(const IQRFont* font) const override {
    if (!font || font->GetStatus() != IQRFont::kFontInstalled) return kFalse;
    return font->ForbidsCopy() ? kFalse : kTrue;
  }

  bool16 IsRegularStyle(const QRString& style) const override {
    return IsRegularStyleName(style.GetUTF8String()) ? kTrue : kFalse;
  }

  void GetAnchoredItems(const ITextModel* model, int32 start, int32 length, UIDList* out,
                        int32) const override {
    if (!model || !out || length <= 0 || start < 0) return;
    AnchoredItemsLister lister;
    {
      std::lock_guard<std::mutex> guard(ListerLock());
      lister = Lister();
    }
    if (lister) lister(model, start, length, out);
  }
};

}  // namespace

void SetAnchoredItemsLister(AnchoredItemsLister lister) {
  std::lock_guard<std::mutex> guard(ListerLock());
  Lister() = std::move(lister);
}

void AddFontMgrDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<FontMgr>(kFontMgrImpl, "kFontMgrImpl"));
  set.addIns.push_back({kUtilsBoss, {{IFontMgr::kDefaultIID, kFontMgrImpl}}});
}

}  // namespace hostfont

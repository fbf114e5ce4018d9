// Font questions asked of the session, a document and its workspace: lookups by name, the fonts a
// document uses, and the ones it declares not installed.
#include "font/Font.h"
#include "font/FontCatalog.h"
#include "font/FontFamily.h"
#include "font/FontIDs.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocFontList.h"
#include "host/IDocFontUsage.h"
#include "host/IMissingFontList.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace hostfont {

void AddFontUtilsDefinitions(hostkernel::DefinitionSet& set);

namespace {

IDataBase* DataBaseOf(const IQRBoss* boss) { return boss ? boss->GetDataBase() : nullptr; }

InterfacePtr<IFontFamily> FamilyAt(IDataBase* db, UID uid) {
  return InterfacePtr<IFontFamily>(static_cast<IFontFamily*>(db->Instantiate(uid, IFontFamily::kDefaultIID)));
}

class DocFontUsage final : public CQRUnknown<IDocFontUsage> {
 public:
  explicit DocFontUsage(IQRBoss* boss) : CQRUnknown(boss) {}

  IQRFont* QueryFont(const QRString& name, const QRString* style, uint32, const QRReal*,
                     int32) const override {
    std::string n = name.GetUTF8String();
    if (n.empty()) return nullptr;
    std::string family = n, face;
    if (style && !style->IsEmpty()) {
      face = style->GetUTF8String();
    } else if (std::optional<DocumentFontSpec> found = FindDeclaredFace(n)) {
      family = found->family;
      face = found->style;
    }
    return MakeFont(family, face, IsFontDeclaredInstalled(family, face));
  }

  bool16 IsFontUsed(const IQRFont* font) const override {
    if (!font) return kFalse;
    return IsFontDeclared(DataBaseOf(GetBoss()), font->GetFamilyName().GetUTF8String(),
                          font->GetStyleName().GetUTF8String())
               ? kTrue
               : kFalse;
  }
};

class MissingFontList final : public CQRUnknown<IMissingFontList> {
 public:
  explicit MissingFontList(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetMissingFontCount(int32) const override { return int32(Missing().size()); }

  bool16 GetMissingFont(int32 index, QRString* family, QRString* style) const override {
    std::vector<DocumentFontSpec> missing = Missing();
    if (index < 0 || size_t(index) >= missing.size()) return kFalse;
    if (family) *family = QRString(missing[size_t(index)].family);
    if (style) *style = QRString(missing[size_t(index)].style);
    return kTrue;
  }

 private:
  // Read from the document's families each time, so an undone change shows at once.
  std::vector<DocumentFontSpec> Missing() const {
    std::vector<DocumentFontSpec> out;
    for (DocumentFontSpec& f : DescribeDocumentFonts(DataBaseOf(GetBoss())))
      if (!f.installed) out.push_back(std::move(f));
    return out;
  }
};

class DocFontList final : public CQRUnknown<IDocFontList> {
 public:
  explicit DocFontList(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetFamilyCount() const override { return int32(FamilyUIDs(DataBaseOf(GetBoss())).size()); }

  UID GetNthFamilyUID(int32 index) const override {
    std::vector<UID> uids = FamilyUIDs(DataBaseOf(GetBoss()));
    return index >= 0 && size_t(index) < uids.size() ? uids[size_t(index)] : kInvalidUID;
  }

  UID FindFamilyUID(const QRString& familyName) const override {
    IDataBase* db = DataBaseOf(GetBoss());
    std::string want = familyName.GetUTF8String();
    for (UID uid : FamilyUIDs(db)) {
      InterfacePtr<IFontFamily> family = FamilyAt(db, uid);
      if (family && family->GetFamilyName().GetUTF8String() == want) return uid;
    }
    return kInvalidUID;
  }

  UID GetFontFamilyUID(const IQRFont* font) const override {
    return font ? FindFamilyUID(font->GetFamilyName()) : kInvalidUID;
  }
};

void DefineFontClasses(hostkernel::DefinitionSet& set) {
  // Declarations belong to the documents of one session.
  ResetDeclaredFonts();
  set.implementations.push_back(hostkernel::MakeHostImplementation<Font>(kFontImpl, "kFontImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FontFamily>(kFontFamilyImpl, "kFontFamilyImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocFontUsage>(kDocFontUsageImpl, "kDocFontUsageImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<MissingFontList>(kMissingFontListImpl, "kMissingFontListImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocFontList>(kDocFontListImpl, "kDocFontListImpl"));

  set.classes.push_back({kFontBoss, "kFontBoss", {}, {{IQRFont::kDefaultIID, kFontImpl}}});
  set.classes.push_back(
      {kFontFamilyBoss, "kFontFamilyBoss", {}, {{IFontFamily::kDefaultIID, kFontFamilyImpl}}});
  set.addIns.push_back({kSessionBoss, {{IDocFontUsage::kDefaultIID, kDocFontUsageImpl}}});
  set.addIns.push_back({kDocBoss,
                        {{IDocFontUsage::kDefaultIID, kDocFontUsageImpl},
                         {IMissingFontList::kDefaultIID, kMissingFontListImpl}}});
  set.addIns.push_back({kDocWorkspaceBoss, {{IDocFontList::kDefaultIID, kDocFontListImpl}}});
  AddFontUtilsDefinitions(set);
}

const hostkernel::HostDefinitions gFontDefinitions{"font", &DefineFontClasses};

}  // namespace
}  // namespace hostfont

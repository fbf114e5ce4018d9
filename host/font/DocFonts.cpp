// Font questions asked of the session, a document and its workspace: look-ups by name, the fonts a
// document uses, and the ones that are not installed as it names them.
#include "database/DataBase.h"
#include "font/Font.h"
#include "font/FontCatalog.h"
#include "font/FontFamily.h"
#include "font/FontIDs.h"
#include "font/FontModel.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocFontList.h"
#include "host/IDocFontUsage.h"
#include "host/IMissingFontList.h"
#include "host/InterfacePtr.h"
#include "host/Locale.h"
#include "kernel/Kernel.h"

namespace hostfont {

void AddFontUtilsDefinitions(hostkernel::DefinitionSet& set);
void AddFontMgrDefinitions(hostkernel::DefinitionSet& set);
void AddCharNameDefinitions(hostkernel::DefinitionSet& set);
void AddFontReferenceDefinitions(hostkernel::DefinitionSet& set);

namespace {

// The user interface's font (a family fonts-dejavu-core installs).
constexpr const char* kUIFontName = "DejaVu Sans";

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
    // On a document, its own faces (with its marks) first; on the session, any open document's.
    IDataBase* db = DataBaseOf(GetBoss());
    if (style && !style->IsEmpty()) return MakeFont(LookUp(db, {n, style->GetUTF8String(), false}));
    if (std::optional<DocumentFontSpec> found = FindDeclaredFace(db, n))
      return MakeFont(LookUp(db, {found->family, found->style, false}));
    return MakeFont(FindFontByName(n));
  }

  // The user interface of this host is set in the Roman script system only.
  std::string GetUIFontName(int32 scriptSystem) const override {
    return scriptSystem == kRomanScript ? std::string(kUIFontName) : std::string();
  }

  bool16 IsFontUsed(const IQRFont* font) const override {
    if (!font) return kFalse;
    return IsFontDeclared(DataBaseOf(GetBoss()), font->GetFamilyName().GetUTF8String(),
                          font->GetStyleName().GetUTF8String())
               ? kTrue
               : kFalse;
  }

 private:
  // A face the document lists keeps its mark; the session answers the installed fonts.
  static FontLookup LookUp(IDataBase* db, DocumentFontSpec spec) {
    if (db) {
      for (const DocumentFontSpec& listed : DescribeDocumentFonts(db))
        if (listed.family == spec.family && SameStyle(listed.style, spec.style))
          return LookUpDocumentFont(listed);
    }
    return LookUpDocumentFont(spec);
  }
};

class MissingFontList final : public CQRUnknown<IMissingFontList> {
 public:
  explicit MissingFontList(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetMissingFontCount(int32 kind) const override {
    int32 count = 0;
    for (const DocumentFont& f : Missing())
      if (kind == 0 || (f.lookup.status & kind) != 0) ++count;
    return count;
  }

  bool16 GetMissingFont(int32 index, UID* family, QRString* style, int32* status,
                        QRString* reason) const override {
    const std::vector<DocumentFont>& missing = Missing();
    if (index < 0 || size_t(index) >= missing.size()) return kFalse;
    const DocumentFont& f = missing[size_t(index)];
    if (family) *family = f.familyUID;
    if (style) *style = QRString(f.spec.style);
    if (status) *status = f.lookup.status;
    if (reason) *reason = QRString(f.lookup.reason);
    return kTrue;
  }

 private:
  // The answer depends only on the document's font families and on the installed fonts, so it is
  // kept until one of them changes (any edit, undo, redo or rollback of a family moves its class's
  // stamp; an added font folder moves the font list's generation).
  const std::vector<DocumentFont>& Missing() const {
    IDataBase* db = DataBaseOf(GetBoss());
    auto* host = dynamic_cast<hostdb::DataBase*>(db);
    const uint64 fonts = FontListGeneration();
    if (host && fKnown && fFamiliesStamp == host->GetClassChangeStamp(kFontFamilyBoss) && fFontList == fonts)
      return fMissing;
    fMissing.clear();
    for (DocumentFont& f : DocumentFonts(db))
      if (!f.lookup.IsInstalled()) fMissing.push_back(std::move(f));
    // Reading the families (objects made from their stored bytes) is no change of theirs: the answer
    // holds for the stamp after it.
    fKnown = host != nullptr;
    fFamiliesStamp = host ? host->GetClassChangeStamp(kFontFamilyBoss) : 0;
    fFontList = fonts;
    return fMissing;
  }

  mutable std::vector<DocumentFont> fMissing;
  mutable bool fKnown = false;
  mutable uint64 fFamiliesStamp = 0;
  mutable uint64 fFontList = 0;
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
  AddFontMgrDefinitions(set);
  AddCharNameDefinitions(set);
  AddFontReferenceDefinitions(set);
}

const hostkernel::HostDefinitions gFontDefinitions{"font", &DefineFontClasses};

}  // namespace
}  // namespace hostfont

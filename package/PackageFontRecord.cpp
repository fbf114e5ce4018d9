// Font records of the package inventory: how each fill reads the host's font, whether a font's files
// are complete, and which files a package copies.
#include "package/PackageFontRecord.h"

#include <filesystem>

#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IDocLinkQuery.h"
#include "host/IFontFamily.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/IQRFont.h"
#include "host/InterfacePtr.h"
#include "host/Locale.h"
#include "host/Session.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"
#include "package/PackageStrings.h"

namespace package {
namespace {

// The look-up arguments every name and family look-up of the inventory passes.
constexpr uint32 kLookupScriptFlags = 0x40000000;
constexpr QRReal kLookupFuzz = 0.7;
// The script value and language code for which a font's alternative full name is the one shown.
constexpr uint32 kRomanScriptValue = 1;
constexpr uint16 kAlternativeNameLanguage = 5;
// Format values (IQRFont::GetFontType) whose fonts are always complete.
constexpr int32 kCompositeFormat = 3;
constexpr int32 kOpenTypeCFFFormat = 5;

// The pointer returned takes over the reference QueryFace hands out. It is empty when the family
// object or the face cannot be had, so callers test it.
InterfacePtr<IQRFont> FaceOfFamily(const UIDRef& family, const QRString& style) {
  InterfacePtr<IFontFamily> f(static_cast<IFontFamily*>(family.Instantiate(kFontFamilyIID)));
  return InterfacePtr<IQRFont>(f ? f->QueryFace(style, nullptr, &kLookupFuzz) : nullptr);
}

bool IsInstalled(const IQRFont* font) { return font && font->GetStatus() == IQRFont::kFontInstalled; }

bool HasExtension(const QLFile& file, const char* ext) {
  QRString e(std::string_view(file.GetPath().extension().string()));
  return e.Compare(false, QRString(std::string_view(ext))) == 0;
}

std::vector<QLFile> FilesOf(const IQRFont* font) {
  std::vector<QLFile> files;
  if (font) font->GetFontFiles(&files);
  return files;
}

bool AllExist(const std::vector<QLFile>& files) {
  for (const QLFile& f : files)
    if (!FileExists(f)) return false;
  return true;
}

// Two files, one of each extension, both there.
bool IsPair(const std::vector<QLFile>& files, const char* a, const char* b) {
  // Exactly two entries are required: a .pfb listed alone fails, and so does a pair listed with a
  // third file. Their order does not matter.
  if (files.size() != 2) return false;
  const bool ordered = HasExtension(files[0], a) && HasExtension(files[1], b);
  const bool swapped = HasExtension(files[0], b) && HasExtension(files[1], a);
  return (ordered || swapped) && AllExist(files);
}

}  // namespace

uint32 HostFontTypeCode(int32 technology) {
  switch (technology) {
    case IQRFont::kTechType1:
      return 1;
    case IQRFont::kTechTrueType:
      return 0;
    case IQRFont::kTechCID:
      return 3;
    case IQRFont::kTechComposite:
      return 8;
    case IQRFont::kTechOCF:
      return 9;
    case IQRFont::kTechOCFComposite:
      return 4;
    case IQRFont::kTechOpenTypeType1:
      return 5;
    case IQRFont::kTechOpenTypeCID:
      return 7;
    case IQRFont::kTechOpenTypeTrueType:
      return 6;
    default:
      return kFontTypeUnknown;
  }
}

uint32 PDFFontTypeCode(const QRString& typeText) {
  const std::string t = typeText.GetUTF8String();
  if (t == "Type1" || t == "MMType1") return kFontTypeType1;
  if (t == "TrueType") return kFontTypeTrueType;
  if (t == "CIDFontType0") return kFontTypePDFCIDType0;
  if (t == "CIDFontType2") return kFontTypePDFCIDType2;
  return kFontTypeUnknown;
}

IQRFont* QueryFontByName(const QRString& name) {
  if (name.IsEmpty()) return nullptr;
  InterfacePtr<IDocFontUsage> fonts(GetExecutionContextSession(), kDocFontUsageIID);
  return fonts ? fonts->QueryFont(name, nullptr, kLookupScriptFlags, &kLookupFuzz, 0) : nullptr;
}

// Stores family and style before the look-up, so that FindRecordByFamily can find the record even
// when no face turns up. In that case a new record keeps its defaults: status 1 (missing), type 10
// and empty names.
void PackageFontRecord::FillFromFamily(const UIDRef& family, const QRString& styleName) {
  fFamilyRef = family;
  fStyleName = styleName;
  const uint16 language = WLocaleSetting::GetLocale().GetLanguage();
  InterfacePtr<IQRFont> font = FaceOfFamily(family, styleName);
  if (!font) return;
  fScriptValue = font->GetScriptValue();
  fStatus = IsInstalled(font) ? kFontInstalled : kFontMissing;
  if (IsInstalled(font)) {
    fVersionText = Translated(kVuFontVerDefVal);
    // IsFontComplete below reads both fStatus and fName, so the two must be set before it is
    // called.
    fName = font->GetFontName(IQRFont::kNativeName);
    fType = HostFontTypeCode(font->GetTechnology());
    if (fScriptValue == kRomanScriptValue)
      fFullName = language == kAlternativeNameLanguage ? font->GetAltFullName() : fName;
    else
      fFullName = font->GetFullName();
    fEmbeddable = kTrue;
    std::vector<int32> permissions;
    font->GetPermissions(&permissions);
    // Embedding starts as allowed and one forbidding entry is enough to withdraw it; no later
    // entry restores it.
    for (int32 entry : permissions) {
      if (fontnum::IsEmbeddingForbidden(entry)) fEmbeddable = kFalse;
      if (font->IsSubscriptionFont()) {
        fEmbeddable = kFalse;
        fStatus = kFontSubscribed;
      }
    }
    // IsFontComplete judges files only while fStatus is kFontInstalled. A record that the loop
    // above turned into kFontSubscribed therefore passes as complete and keeps status 5.
    if (!IsFontComplete(font)) {
      fStatus = kFontIncomplete;
      IDataBase* db = fFamilyRef.GetDataBase();
      InterfacePtr<IDocFontUsage> usage(db ? static_cast<IDocFontUsage*>(db->Instantiate(db->GetRootUID(), kDocFontUsageIID))
                                           : nullptr);
      // The document's own font usage decides the flag: an incomplete font that the document does
      // not use gets status 3 but no flag. Without a database the flag is false.
      fIncompleteFlag = usage ? usage->IsFontUsed(font) : kFalse;
    }
    return;
  }
  InterfacePtr<IFontFamily> f(static_cast<IFontFamily*>(family.Instantiate(kFontFamilyIID)));
  fName = f ? f->GetFaceName(styleName) : QRString();
  fType = kFontTypeUnknown;
  if (language != kAlternativeNameLanguage && fScriptValue == kRomanScriptValue) {
    if (f) f->GetFontName(styleName, &fFullName);
  } else {
    fFullName = f ? f->GetFamilyName() : QRString();
    fFullName.Translate();
  }
  // A font that is not installed stays embeddable, so PreflightData, which counts a record as
  // protected when this is false, does not count it there.
  fEmbeddable = kTrue;
  fVersionText = Translated(kVuEmptyText);
}

// The invalid UID marks a record without a family. The database is kept because the first-use
// page, layer and link are looked up through it.
void PackageFontRecord::FillEmbedded(IDataBase* db, const QRString& name) {
  fFamilyRef = UIDRef(db, kInvalidUID);
  fName = name;
  fType = kFontTypeUnknown;
  fStatus = kFontSuppliedInGraphic;
  fFullName = Translated(kVuNotAvail);
  fVersionText = Translated(kVuNotAvail);
}

// Shared end of the two look-ups by name. fFamilyRef must already hold the database, since the
// usage query for an incomplete font starts from it, and font must not be null. Embedding
// permissions are not read here, so fEmbeddable keeps its value.
void PackageFontRecord::FillInstalled(const IQRFont* font, const QRString& versionText) {
  fStatus = kFontInstalled;
  fVersionText = versionText;
  fName = font->GetFontName(IQRFont::kNativeName);
  fType = HostFontTypeCode(font->GetTechnology());
  fFullName = font->GetFullName();
  if (!IsFontComplete(font)) {
    fStatus = kFontIncomplete;
    IDataBase* db = fFamilyRef.GetDataBase();
    InterfacePtr<IDocFontUsage> usage(db ? static_cast<IDocFontUsage*>(db->Instantiate(db->GetRootUID(), kDocFontUsageIID))
                                         : nullptr);
    fIncompleteFlag = usage ? usage->IsFontUsed(font) : kFalse;
  }
}

// Three outcomes: no font object leaves a new record at its defaults with an empty name; a font
// that is not installed is stored as missing under the name asked for; an installed one takes its
// own native name, type and full name through FillInstalled.
void PackageFontRecord::FillFromInstalledName(IDataBase* db, const QRString& name) {
  fFamilyRef = UIDRef(db, kInvalidUID);
  InterfacePtr<IQRFont> font(QueryFontByName(name));
  if (!font) return;
  if (!IsInstalled(font)) {
    fStatus = kFontMissing;
    fName = name;
    fType = kFontTypeType1;
    fFullName = Translated(kVuNotAvail);
    fVersionText = Translated(kVuEmptyText);
    return;
  }
  FillInstalled(font, Translated(kVuNotAvail));
}

void PackageFontRecord::FillFromPDFEmbedded(IDataBase* db, const QRString& name, const QRString& typeText) {
  fName = name;
  fFamilyRef = UIDRef(db, kInvalidUID);
  fType = PDFFontTypeCode(typeText);
  fStatus = kFontEmbeddedInPDF;
  fVersionText = Translated(kVuNotAvail);
  fFullName = Translated(kVuNotAvail);
}

// The PDF's type text serves only for a font that is not installed. An installed one is typed by
// its host technology, so a "TrueType" text can end as type 6 when the installed font is OpenType
// TrueType.
void PackageFontRecord::FillFromPDFName(IDataBase* db, const QRString& name, const QRString& typeText) {
  InterfacePtr<IQRFont> font(QueryFontByName(name));
  fFamilyRef = UIDRef(db, kInvalidUID);
  if (!font) return;
  if (!IsInstalled(font)) {
    fStatus = kFontMissing;
    fName = name;
    fType = PDFFontTypeCode(typeText);
    fFullName = Translated(kVuNotAvail);
    fVersionText = Translated(kVuEmptyText);
    return;
  }
  FillInstalled(font, Translated(kVuNotAvail));
}

// The first-use item is not copied, yet the family brings the other record's database with it. Set
// the item afterwards to one of that database, because page and visibility are looked up with the
// two together.
void PackageFontRecord::CopyFrom(const PackageFontRecord& other) {
  fType = other.fType;
  fStatus = other.fStatus;
  fEmbeddable = other.fEmbeddable;
  fName = other.fName;
  fFullName = other.fFullName;
  fStyleName = other.fStyleName;
  fFamilyRef = other.fFamilyRef;
  fFirstUseDocName = other.fFirstUseDocName;
  fIncompleteFlag = other.fIncompleteFlag;
}

// Order matters: both values are asked for while the database is still held and fDetached is still
// false. With the flag set first the getters would answer the kept defaults; with the family
// cleared first they would have no document to ask.
void PackageFontRecord::DetachFromDocument() {
  if (fDetached) return;
  fKeptFirstUsePage = fFirstUseItem.IsValid() ? GetFirstUsePage() : kInvalidUID;
  fKeptFirstUseVisible = IsFirstUseVisible();
  fFamilyRef = UIDRef();
  fDetached = kTrue;
}

UID PackageFontRecord::GetFirstUsePage() const {
  if (fDetached) return fKeptFirstUsePage;
  UID page;
  return GetItemPageUID(&page, fFamilyRef.GetDataBase(), fFirstUseItem);
}

bool16 PackageFontRecord::IsFirstUseVisible() const {
  if (fDetached) return fKeptFirstUseVisible;
  if (!fFirstUseItem.IsValid()) return kFalse;
  InterfacePtr<IVeluUtils> utils(UtilsBoss::QueryUtils<IVeluUtils>());
  return utils && utils->IsItemOnVisibleLayer(fFamilyRef.GetDataBase(), fFirstUseItem) ? kTrue : kFalse;
}

// Goes from the document root's link query to the item's first link, then to its resource and
// name. After DetachFromDocument there is no database and out stays untouched, so ask for the name
// before detaching.
void PackageFontRecord::GetFirstUseLinkName(QRString* out) const {
  IDataBase* db = fFamilyRef.GetDataBase();
  if (!out || !db || !fFirstUseItem.IsValid()) return;
  InterfacePtr<IDocLinkQuery> links(static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
  if (!links) return;
  const UIDList itemLinks = links->GetItemLinks(fFirstUseItem);
  InterfacePtr<ILink> link(itemLinks.IsEmpty() ? nullptr : static_cast<ILink*>(db->Instantiate(itemLinks.At(0), kLinkIID)));
  InterfacePtr<ILinkResource> res(link ? static_cast<ILinkResource*>(db->Instantiate(link->GetResourceUID(), kLinkResourceIID))
                                       : nullptr);
  if (res) *out = QRString(res->GetName(kFalse));
}

std::vector<QLFile> PackageFontRecord::GetPackageFiles() const {
  if (fStatus == kFontMissing || fStatus == kFontSuppliedInGraphic || fStatus == kFontEmbeddedInPDF) return {};
  // A detached record has no family UID and goes by name. forget() gives up the inner pointer's
  // reference so that the new pointer owns it.
  InterfacePtr<IQRFont> font(fFamilyRef.GetUID().IsValid() ? FaceOfFamily(fFamilyRef, fStyleName).forget()
                                                           : QueryFontByName(fName));
  std::vector<QLFile> files = FilesOf(font);
  // An installed face that lists no files gets a second look-up by name, but the files found that
  // way are taken only when the technology is the same.
  if (files.empty() && fStatus == kFontInstalled && font) {
    InterfacePtr<IQRFont> byName(QueryFontByName(fName));
    if (IsInstalled(byName) && HostFontTypeCode(byName->GetTechnology()) == HostFontTypeCode(font->GetTechnology()) &&
        byName->GetTechnology() == font->GetTechnology())
      files = FilesOf(byName);
  }
  return files;
}

// Works on fStatus and fName as they stand at the call, so a fill sets them first. With a status
// other than installed, or with no files known, the answer is kTrue.
bool16 PackageFontRecord::IsFontComplete(const IQRFont* font) const {
  if (!font) return kTrue;
  std::vector<QLFile> files = FilesOf(font);
  if (files.empty() && fStatus == kFontInstalled) {
    InterfacePtr<IQRFont> again(QueryFontByName(fName));
    if (IsInstalled(again) && HostFontTypeCode(again->GetTechnology()) == HostFontTypeCode(font->GetTechnology()) &&
        again->GetTechnology() == font->GetTechnology() && again->GetPostScriptName() == font->GetPostScriptName())
      files = FilesOf(again);
  }
  bool complete = true;
  if (fStatus == kFontInstalled && !files.empty()) {
    switch (font->GetTechnology()) {
      case IQRFont::kTechTrueType:
      case IQRFont::kTechCID:
      case IQRFont::kTechComposite:
      case IQRFont::kTechOCF:
        complete = AllExist(files);
        break;
      case IQRFont::kTechType1:
        // The pair depends on the design axes. With 0 axes a list of one .pfb fails and the fill
        // sets status 3; with 2 axes .mmm and .pfb are expected instead.
        if (!font->HasSelfContainedFiles())
          complete = font->GetNumDesignAxes() > 0 ? IsPair(files, ".mmm", ".pfb") : IsPair(files, ".pfb", ".pfm");
        else
          complete = AllExist(files);
        break;
      default:
        break;
    }
  }
  // Comes last so that these two formats overrule a failed file test above.
  const int32 format = font->GetFontType();
  if (format == kCompositeFormat || format == kOpenTypeCFFFormat) complete = true;
  return complete ? kTrue : kFalse;
}

}  // namespace package

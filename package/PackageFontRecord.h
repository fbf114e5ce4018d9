// One font a document uses, as the package inventory records it: its names, type, status, whether
// it may be embedded, where it is first used, and how its files are found.
#pragma once

#include <vector>

#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"

class IDataBase;
class IQRFont;

namespace package {

// Type numbers (what the reports print): 0 TrueType, 1 Type 1, 2 OpenType, 3 CID, 4 and 9 OCF,
// 5 OpenType Type 1, 6 OpenType TrueType, 7 OpenType CID, 8 composite, 10 and above unknown (11
// and 12 for CID fonts of placed PDFs).
enum FontType : uint32 {
  kFontTypeTrueType = 0,
  kFontTypeType1 = 1,
  kFontTypeCID = 3,
  kFontTypeComposite = 8,
  kFontTypeUnknown = 10,
  kFontTypePDFCIDType0 = 11,
  kFontTypePDFCIDType2 = 12,
};
// Status numbers.
enum FontStatus : uint32 {
  kFontInstalled = 0,
  kFontMissing = 1,
  kFontSuppliedInGraphic = 2,
  kFontIncomplete = 3,
  kFontEmbeddedInPDF = 4,
  kFontSubscribed = 5,
};
// The script value of a record not filled from a family.
inline constexpr uint32 kNoScriptValue = 0x40000000;

// The type number of a host font technology (IQRFont::Technology); 10 for any other value.
uint32 HostFontTypeCode(int32 technology);
// A type text of a PDF font: "Type1" and "MMType1" give 1, "TrueType" 0, "CIDFontType0" 11,
// "CIDFontType2" 12, anything else 10; texts are compared whole.
uint32 PDFFontTypeCode(const QRString& typeText);

// A font looked up by name in the session's font manager (the form every look-up here uses); nil
// for an empty name.
IQRFont* QueryFontByName(const QRString& name);

class PackageFontRecord {
 public:
  PackageFontRecord() = default;

  // Fills: each stores the family (or the database with an invalid UID) as the record's family.
  void FillFromFamily(const UIDRef& family, const QRString& styleName);
  void FillEmbedded(IDataBase* db, const QRString& name);
  void FillFromInstalledName(IDataBase* db, const QRString& name);
  // Fonts of placed PDFs: embedded in the PDF, or looked up on the system by name.
  void FillFromPDFEmbedded(IDataBase* db, const QRString& name, const QRString& typeText);
  void FillFromPDFName(IDataBase* db, const QRString& name, const QRString& typeText);

  void SetFirstUseItem(UID item) { fFirstUseItem = item; }
  void SetFirstUseDocName(const QRString& name) { fFirstUseDocName = name; }
  void SetComponentNames(const QRString& names) { fComponentNames = names; }
  void SetKeyName(const QRString& name) { fKeyName = name; }
  void AddFiles(const std::vector<QLFile>& files) { fFiles.insert(fFiles.end(), files.begin(), files.end()); }
  // Copies type, status, embeddable, name, full name, style name, family, first-use document name
  // and the incomplete flag; the rest keep their values.
  void CopyFrom(const PackageFontRecord& other);
  // Keeps the first use's page and visibility as they are now and lets go of the document's
  // database (the family keeps no database), so that the record outlives its document: afterwards
  // nothing is asked of the document, and the files are looked up by name.
  void DetachFromDocument();

  const QRString& GetKeyName() const { return fKeyName; }
  uint32 GetType() const { return fType; }
  uint32 GetStatus() const { return fStatus; }
  const QRString& GetName() const { return fName; }
  const QRString& GetFullName() const { return fFullName; }
  const QRString& GetStyleName() const { return fStyleName; }
  const QRString& GetVersionText() const { return fVersionText; }
  const QRString& GetFirstUseDocName() const { return fFirstUseDocName; }
  const QRString& GetComponentNames() const { return fComponentNames; }
  bool16 IsEmbeddable() const { return fEmbeddable; }
  const UIDRef& GetFamilyRef() const { return fFamilyRef; }
  UID GetFirstUseItem() const { return fFirstUseItem; }
  uint32 GetScriptValue() const { return fScriptValue; }
  bool16 GetIncompleteFlag() const { return fIncompleteFlag; }
  bool16 IsMissing() const { return fStatus == kFontMissing ? kTrue : kFalse; }
  // Copies of the files the book inventory added.
  const std::vector<QLFile>& GetFiles() const { return fFiles; }
  // The page of the first use; kInvalidUID without one.
  UID GetFirstUsePage() const;
  // The first use is known and lies on a shown layer (IVeluUtils::IsItemOnVisibleLayer).
  bool16 IsFirstUseVisible() const;
  // The name of the first-use item's first link; `out` untouched when there is none.
  void GetFirstUseLinkName(QRString* out) const;
  // The files to copy for the font: none for a missing font or one supplied in a graphic or a PDF;
  // else the font's files, looked up afresh.
  std::vector<QLFile> GetPackageFiles() const;

  // Whether every file of the font is there: a Type 1 font not of a fixed form needs its outline and
  // metrics files (.pfb and .pfm, or .mmm and .pfb for a multiple-master font), others every file
  // they list. Used by the fills.
  bool16 IsFontComplete(const IQRFont* font) const;

 private:
  void FillInstalled(const IQRFont* font, const QRString& versionKey);

  QRString fKeyName;
  uint32 fType = kFontTypeUnknown;
  uint32 fStatus = kFontMissing;
  QRString fName, fFullName, fStyleName, fVersionText, fFirstUseDocName, fComponentNames;
  bool16 fEmbeddable = kTrue;
  UIDRef fFamilyRef;
  UID fFirstUseItem = kInvalidUID;
  uint32 fScriptValue = kNoScriptValue;
  bool16 fIncompleteFlag = kFalse;
  std::vector<QLFile> fFiles;
  bool16 fDetached = kFalse;
  UID fKeptFirstUsePage = kInvalidUID;
  bool16 fKeptFirstUseVisible = kFalse;
};

}  // namespace package

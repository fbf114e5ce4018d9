// The read side of a document's package-time inventory: sorted and filtered font, link and ink
// lists, descriptors, counts, the plug-ins the document records and the non-opaque objects summary.
// Its switches are the document-inventory options of the session's package options (IVeluPrefs).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/ZorpVector.h"
#include "package/PackageIDs.h"

class IDocument;
class IICCProfileDesc;
class IInkDesc;
class ILinkDesc;
class QLFile;

namespace package {
class PackageFontRecord;
}

// Made with CreateObject(kVeluPreflightBoss, kVeluPreflightIID) and bound with Init on the thread
// that then uses its filters. While the inventory is not preflighted the list, create and count
// operations give their empty answer (nil, or false with nothing written).
class IVeluPreflight : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluPreflightIID;

  using FontList = ZorpVector<package::PackageFontRecord*>;
  using LinkList = ZorpVector<ILinkDesc*>;
  using InkList = ZorpVector<IInkDesc*>;

  // Binds the document (no reference is kept), sets the calling thread's hidden-layers flag from
  // it and composes its text; answers IsPreflighted.
  virtual bool16 Init(IDocument* document) = 0;
  virtual IDocument* GetDocument() = 0;
  virtual void Preflight() = 0;
  virtual bool16 IsPreflighted() = 0;
  virtual void Clear() = 0;
  virtual void MarkPreflighted() = 0;
  virtual void ClearFontRecords() = 0;
  virtual bool16 HasHiddenLayers() = 0;
  virtual bool16 GetIncludeHidden() = 0;
  virtual void SetIncludeHidden(bool16 on) = 0;
  // Inserts at the front of `ids` each plug-in the document records that the session lacks, so the
  // result is in reverse order of the document's list.
  virtual void GetPluginList(ZorpVector<uint32>* ids) = 0;
  virtual void DoNothing() = 0;
  // A new list of one reference per descriptor (the caller releases each and deletes the list),
  // sorted by link name and then complete name; links of equal names keep page order. Nil when not
  // preflighted or without links.
  virtual LinkList* GetSortedLinkList() = 0;
  virtual ILinkDesc* CreateLinkDesc(uint32 index) = 0;
  virtual int32 GetLinkCount() = 0;
  virtual bool16 GetLinksOK() = 0;
  virtual bool16 GetLinksProblemsOnly() = 0;
  virtual void SetLinksProblemsOnly(bool16 on) = 0;
  // Counts over the links the include-hidden switch admits (whatever the problems-only switch says);
  // reading them changes no option.
  virtual bool16 GetLinkCounts(bool16* allOk, uint32* linked, uint32* missing, uint32* outOfDate,
                               uint32* inaccessible, uint32* embedded, uint32* usingRgb, uint32* ospMissing,
                               uint32* layerOverrides) = 0;
  // Appends the translated "non-opaque objects" summary and the pages that hold them; always true.
  virtual bool16 GetTransparencySummary(QRString* text) = 0;
  // A new list of the records (the caller deletes the list only), sorted: records whose fonts need
  // no permission test first, then by name; equal records keep walk order. Nil when not preflighted
  // or without records.
  virtual FontList* GetFontList() = 0;
  virtual package::PackageFontRecord* GetFontRecord(uint32 index) = 0;
  virtual uint32 GetFontRecordCount() = 0;
  virtual bool16 GetFontsOK() = 0;
  virtual bool16 GetFontsProblemsOnly() = 0;
  virtual void SetFontsProblemsOnly(bool16 on) = 0;
  // The stored counts with include-hidden on; else counted over the fonts first used on shown
  // layers (whatever the problems-only switch says). Reading them changes no option.
  virtual bool16 GetFontCounts(bool16* allOk, uint32* total, uint32* missing, uint32* embedded, uint32* incomplete,
                               uint32* protectedFonts, uint32* flaggedIncomplete) = 0;
  // Sorted by name; inks of equal names keep the inventory's order.
  virtual InkList* GetSortedInkList() = 0;
  virtual IInkDesc* CreateInkDesc(uint32 index) = 0;
  virtual int32 GetInkCount() = 0;
  virtual bool16 GetInksOK() = 0;
  virtual bool16 GetInkCounts(bool16* inksOk, uint32* processInks, uint32* spotInks, uint32* duplicateSpots,
                              uint32* colourState) = 0;
  virtual IICCProfileDesc* CreateProfileDesc(uint32 index) = 0;
  virtual bool16 IsAllClean() = 0;

  // The record's own fields.
  virtual uint32 GetRecordStatus(package::PackageFontRecord* r) = 0;
  virtual bool16 GetRecordEmbeddable(package::PackageFontRecord* r) = 0;
  virtual void GetRecordStyleName(package::PackageFontRecord* r, QRString* out) = 0;
  virtual void GetRecordName(package::PackageFontRecord* r, QRString* out) = 0;
  virtual uint32 GetRecordScriptValue(package::PackageFontRecord* r) = 0;
  virtual void GetRecordFullName(package::PackageFontRecord* r, QRString* out) = 0;
  virtual void GetRecordFontRef(package::PackageFontRecord* r, UIDRef* out) = 0;
  // A new array of the files to copy (the caller deletes it) and their count; nil and 0 for none.
  virtual void GetRecordPackageFiles(package::PackageFontRecord* r, QLFile** files, int32* count) = 0;
  virtual void GetRecordFirstUseDocName(package::PackageFontRecord* r, QRString* out) = 0;
  virtual UID GetRecordFirstUsePage(package::PackageFontRecord* r) = 0;
  virtual UID GetRecordFirstUseItem(package::PackageFontRecord* r) = 0;
  // The family and style text of the font.
  virtual void GetRecordFamilyName(package::PackageFontRecord* r, QRString* out) = 0;
  virtual uint32 GetRecordFontType(package::PackageFontRecord* r) = 0;

 protected:
  ~IVeluPreflight() = default;
};

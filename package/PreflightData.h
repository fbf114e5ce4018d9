// The document inventory: its fields, the walk that fills them (Preflight), and the record look-ups
// the walk and the fonts of placed PDFs use. One per document boss.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "package/IPreflightData.h"
#include "package/PackageFontRecord.h"

class IDocument;
class IQRFont;

namespace package {

// The state of the document's two source profiles (colourState).
enum ColourState : uint32 {
  kColourInOrder = 1,
  kColourFirstNotInOrder = 2,
  kColourSecondNotInOrder = 3,
  kColourNeitherInOrder = 4,
};
// An ink's state: used by visible content, by hidden content only, or (past the end) unknown.
inline constexpr uint32 kInkHiddenOnly = 0;
inline constexpr uint32 kInkVisible = 1;
inline constexpr uint32 kInkStateUnknown = 2;

class PreflightData : public PackageUnknown<IPreflightData> {
 public:
  explicit PreflightData(IQRBoss* boss);
  ~PreflightData();

  // The walk: four passes under one progress bar. On cancellation the host's global error code is
  // set to kCancel and `preflighted` stays false; what the passes recorded before stays.
  void Preflight();
  void Clear();
  // Deletes the font records, last first; flags, counters and lists stay.
  void ClearFontRecords();
  // Records the fonts of one placed PDF (a PDF item of this document).
  void PreflightPDFFonts(const UIDRef& item);

  bool16 IsPreflighted() const { return fPreflighted; }
  void SetPreflighted() { fPreflighted = kTrue; }
  void SetPreflightedFlag(bool16 value) { fPreflighted = value ? kTrue : kFalse; }
  bool16 GetFontsOK() const { return fFontsOk; }
  bool16 GetLinksOK() const { return fLinksOk; }
  bool16 GetColourOK() const { return fColourOk; }
  bool16 GetRecordsAdded() const { return fRecordsAdded; }
  uint32 GetFontRecordCount() const { return uint32(fFontRecords.size()); }
  // Nil at or past the end.
  PackageFontRecord* GetFontRecord(uint32 index) const;
  uint32 GetTotalFonts() const { return fTotalFonts; }
  uint32 GetMissingFonts() const { return fMissingFonts; }
  uint32 GetEmbeddedFonts() const { return fEmbeddedFonts; }
  uint32 GetIncompleteFonts() const { return fIncompleteFonts; }
  uint32 GetProtectedFonts() const { return fProtectedFonts; }
  uint32 GetFlaggedIncompleteFonts() const { return fFlaggedIncompleteFonts; }
  int32 GetLinkCount() const { return fLinks.Length(); }
  // The null ref past the end.
  UIDRef GetLinkRef(int32 index) const;
  uint32 GetLinkStateA() const { return fLinkStateA; }
  uint32 GetLinkStateZero() const { return fLinkStateZero; }
  uint32 GetLinkStateFour() const { return fLinkStateFour; }
  const UIDList& GetEmbeddedItems() const { return fEmbeddedItems; }
  uint32 GetRGBImages() const { return fRGBImages; }
  uint32 GetMissingImageProfiles() const { return fMissingImageProfiles; }
  int32 GetInkCount() const { return fInks.Length(); }
  // Database nil and UID invalid past the end.
  UIDRef GetInkRef(int32 index) const;
  // kInkStateUnknown past the end.
  uint32 GetInkState(int32 index) const;
  uint32 GetProcessInks() const { return fProcessInks; }
  uint32 GetSpotInks() const { return fSpotInks; }
  uint32 GetDuplicateSpots() const { return fDuplicateSpots; }
  uint32 GetColourState() const { return fColourState; }

  // The first record of that name and status (a wanted status of 0 also takes 1 and 3); nil when none.
  PackageFontRecord* FindRecordByName(const QRString& name, uint32 wantedStatus) const;
  // The first record of status 0, 1, 3 or 5 of that family whose style is the given one (or both are
  // regular styles); nil when none.
  PackageFontRecord* FindRecordByFamily(UID family, const QRString& styleName) const;
  // A new default record at the end of the list.
  PackageFontRecord* AppendNewRecord();

  // The font of a document family and style: a new record with its counters, or, for a font already
  // recorded, a first use on a shown layer in place of one on a hidden layer. The components of a
  // composite font are recorded with it, each composite once (a composite that names itself, even
  // through others, ends there).
  void AddFontRecord(UID family, const QRString& styleName, const IQRFont* font, UID firstUse);
  // A font looked up by name that the document's font list does not name: a new record unless one of
  // `wantedStatus` exists (counted incomplete when it is). Answers the record made, or nil.
  PackageFontRecord* RecordInstalledName(const QRString& name, UID firstUse);
  // A font looked up by name that is missing: a new record unless a missing one exists, counted.
  PackageFontRecord* RecordMissingName(const QRString& name, UID firstUse);
  // A font a graphic supplies: a new record unless one of status 2 or 4 exists, counted.
  PackageFontRecord* RecordSuppliedName(const QRString& name, UID firstUse);
  // A PDF's font: embedded, or looked up by name.
  void RecordPDFEmbedded(const QRString& name, const QRString& typeText, UID firstUse);
  void RecordPDFName(const QRString& name, const QRString& typeText, UID firstUse, bool countMissing);

  IDocument* GetDocument() const;
  QRString DocumentName() const;

 private:
  friend class InventoryWalk;
  friend class ColourInventory;

  void AddFontRecordOnce(UID family, const QRString& styleName, const IQRFont* font, UID firstUse,
                         std::unordered_set<uint32>* composites);
  void CountIncomplete(const PackageFontRecord& r);

  bool16 fPreflighted = kFalse;
  bool16 fFontsOk = kTrue, fLinksOk = kTrue, fColourOk = kTrue;
  bool16 fRecordsAdded = kFalse;
  std::vector<std::unique_ptr<PackageFontRecord>> fFontRecords;
  uint32 fTotalFonts = 0, fMissingFonts = 0, fEmbeddedFonts = 0, fIncompleteFonts = 0, fProtectedFonts = 0,
         fFlaggedIncompleteFonts = 0;
  UIDList fLinks;
  uint32 fLinkStateA = 0, fLinkStateZero = 0, fLinkStateFour = 0;
  UIDList fEmbeddedItems;
  uint32 fRGBImages = 0, fMissingImageProfiles = 0;
  UIDList fInks;
  std::vector<uint32> fInkStates;
  uint32 fProcessInks = 0, fSpotInks = 0, fDuplicateSpots = 0;
  uint32 fColourState = kColourInOrder;
};

// The inventory of a document (its IPreflightData); nil for nil or a document without one.
InterfacePtr<PreflightData> InventoryOf(const IQRUnknown* document);

}  // namespace package

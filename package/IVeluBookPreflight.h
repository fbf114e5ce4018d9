// The read side of a book's package-time inventory: merged, deduplicated and sorted font, ink and link
// lists, counts and summaries, and per-document link lists. Its switches are the book-inventory
// options of the session's package options (IVeluPrefs); everything else lives in the book
// inventory on the book's boss, which two facades of one book share.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/ZorpVector.h"
#include "package/PackageIDs.h"

class IDocument;
class IInkDesc;
class ILinkDesc;

namespace package {
class PackageFontRecord;
}

// Made with CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID), bound with SetBook (or
// SetBookAndCheckDocuments), run with Preflight while the application's preflight source data names
// the same book, then read. While the inventory is not preflighted, ink and link lists are empty and
// counts answer false with nothing written.
class IVeluBookPreflight : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluBookPreflightIID;

  using FontList = ZorpVector<package::PackageFontRecord*>;
  using LinkList = ZorpVector<ILinkDesc*>;
  using InkList = ZorpVector<IInkDesc*>;
  using EntryList = ZorpVector<uint32>;

  // The inventory's own copy of a document's record, in processing order; nil at or past the end.
  virtual package::PackageFontRecord* GetFontRecord(uint32 index) = 0;
  virtual int32 ReservedIndexQuery(uint32 index) = 0;
  // Always nil.
  virtual IQRUnknown* GetListedObject(uint32 index) = 0;
  // Stores the book (no reference is kept); 0.
  virtual ErrorCode SetBook(IQRUnknown* book) = 0;
  virtual IQRUnknown* GetBook() = 0;
  virtual int32 GetDocumentCount() = 0;
  virtual void Preflight() = 0;
  virtual bool16 IsPreflighted() = 0;
  virtual void Clear() = 0;
  virtual void SetPreflighted(bool16 value) = 0;
  virtual bool16 HasHiddenLayers() = 0;
  virtual bool16 GetIncludeHidden() = 0;
  virtual void SetIncludeHidden(bool16 on) = 0;
  virtual void DoNothing() = 0;
  // A new list (the caller deletes the list only: the descriptors stay the inventory's), sorted by
  // link name and complete name. Empty when not preflighted.
  virtual LinkList* GetSortedLinkList() = 0;
  // Binds a document facade to every open document of the book (composing its text).
  virtual void InitDocuments() = 0;
  // Stores the book; true when it has documents and none of them is known to be unavailable.
  virtual bool16 SetBookAndCheckDocuments(IQRUnknown* book) = 0;
  // Appends a copy of each plug-in name the inventory recorded.
  virtual void GetPluginList(ZorpVector<QRString>* names) = 0;
  virtual int32 ReservedQueryA() = 0;
  // GetSortedLinkList without a descriptor whose complete name equals the one before it (the first
  // is compared with an empty name).
  virtual LinkList* GetUniqueLinkList() = 0;
  virtual int32 ReservedQueryB() = 0;
  virtual bool16 GetLinksOK() = 0;
  virtual bool16 GetLinksProblemsOnly() = 0;
  virtual void SetLinksProblemsOnly(bool16 on) = 0;
  // Counted over the merged list without the problems-only filter; marks the book preflighted.
  virtual bool16 GetLinkCounts(bool16* allOk, uint32* linked, uint32* missing, uint32* outOfDate,
                               uint32* inaccessible, uint32* embedded, uint32* usingRgb, uint32* ospMissing,
                               uint32* layerOverrides) = 0;
  // Appends the translated "non-opaque objects" summary: the documents that hold any; always true.
  virtual bool16 GetTransparencySummary(QRString* text) = 0;
  // A new list (the caller deletes the list only), one record per font name and first document,
  // sorted in the font order of the reports.
  virtual FontList* GetSortedFontList() = 0;
  virtual uint32 GetTotalFontCount() = 0;
  virtual bool16 GetFontsOK() = 0;
  virtual bool16 GetFontsProblemsOnly() = 0;
  virtual void SetFontsProblemsOnly(bool16 on) = 0;
  // Counted over the merged list without the problems-only filter; marks the book preflighted.
  virtual bool16 GetFontCounts(bool16* allOk, uint32* total, uint32* missing, uint32* embedded,
                               uint32* incomplete, uint32* protectedFonts, uint32* flaggedIncomplete) = 0;
  // A new list (the caller deletes the list only), one ink per name, sorted by name.
  virtual InkList* GetSortedInkList() = 0;
  virtual int32 ReservedQueryC() = 0;
  virtual int32 ReservedQueryD() = 0;
  virtual bool16 GetInksOK() = 0;
  virtual bool16 GetInkCounts(bool16* inksOk, uint32* processInks, uint32* spotInks, uint32* duplicateSpots,
                              uint32* colourState) = 0;
  virtual bool16 IsAllClean() = 0;
  virtual void GetRecordName(package::PackageFontRecord* r, QRString* out) = 0;
  virtual void GetRecordFullName(package::PackageFontRecord* r, QRString* out) = 0;
  virtual bool16 GetOwnContentListMode() = 0;
  virtual void SetOwnContentListMode(bool16 on) = 0;
  // A new array of the files the inventory found for the font (the caller deletes it) and their
  // count; nil and 0 for none.
  virtual void GetRecordFiles(package::PackageFontRecord* r, QLFile** files, int32* count) = 0;
  virtual uint32 GetRecordStatus(package::PackageFontRecord* r) = 0;
  // The document's links as its own inventory holds them, filtered by the book options and sorted; a
  // new list of one reference per descriptor for the caller.
  virtual LinkList* GetDocumentLinkList(IDocument* document) = 0;
  // Every link of the document, fresh descriptors in the document's order, filtered by visibility
  // unless include-hidden is on; a new list of one reference per descriptor for the caller.
  virtual LinkList* GetDocumentLinkDescs(IDocument* document) = 0;
  // The book entries (UIDs) whose documents have a link out of date or missing; the inventory's list.
  virtual const EntryList* GetProblemEntries() = 0;

 protected:
  ~IVeluBookPreflight() = default;
};

// The read side of a book's package-time inventory: merged, deduplicated and sorted font, ink and
// link lists over the book's documents, the counts and summaries of the book sections of the
// reports, and per-document link lists. Its switches are the book options of IVeluPrefs.
#pragma once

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

constexpr ClassID kVeluBookPreflightBoss{80399};
constexpr IID kVeluBookPreflightIID{80399};

// Made with CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID), bound with SetBook and run
// with Preflight. The sorted lists are new vectors of borrowed pointers (the book inventory owns
// the records and descriptors: the caller deletes the vector only); the per-document link lists
// hold one reference per descriptor for the caller.
class IVeluBookPreflight : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluBookPreflightIID;

  using FontList = ZorpVector<package::PackageFontRecord*>;
  using LinkList = ZorpVector<ILinkDesc*>;
  using InkList = ZorpVector<IInkDesc*>;

  virtual package::PackageFontRecord* GetFontRecord(uint32 index) = 0;
  virtual int32 ReservedIndexQuery(uint32 index) = 0;
  virtual IQRUnknown* GetListedObject(uint32 index) = 0;
  // 0.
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
  virtual LinkList* GetSortedLinkList() = 0;
  virtual void InitDocuments() = 0;
  virtual bool16 SetBookAndCheckDocuments(IQRUnknown* book) = 0;
  // Appends a copy of each plug-in name the book's documents record.
  virtual void GetPluginList(ZorpVector<QRString>* names) = 0;
  virtual int32 ReservedQueryA() = 0;
  virtual LinkList* GetUniqueLinkList() = 0;
  virtual int32 ReservedQueryB() = 0;
  virtual bool16 GetLinksOK() = 0;
  virtual bool16 GetLinksProblemsOnly() = 0;
  virtual void SetLinksProblemsOnly(bool16 on) = 0;
  // False, nothing written, while the book inventory is not taken.
  virtual bool16 GetLinkCounts(bool16* allOk, uint32* linked, uint32* missing, uint32* outOfDate,
                               uint32* inaccessible, uint32* embedded, uint32* usingRgb, uint32* ospMissing,
                               uint32* layerOverrides) = 0;
  // Always true.
  virtual bool16 GetTransparencySummary(QRString* text) = 0;
  // Always a list.
  virtual FontList* GetSortedFontList() = 0;
  virtual uint32 GetTotalFontCount() = 0;
  virtual bool16 GetFontsOK() = 0;
  virtual bool16 GetFontsProblemsOnly() = 0;
  virtual void SetFontsProblemsOnly(bool16 on) = 0;
  virtual bool16 GetFontCounts(bool16* allOk, uint32* total, uint32* missing, uint32* embedded,
                               uint32* incomplete, uint32* protectedFonts, uint32* flaggedIncomplete) = 0;
  // Always a list (empty while the inventory is not taken).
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
  // A new array of the record's files (the caller deletes it) and their count.
  virtual void GetRecordFiles(package::PackageFontRecord* r, QLFile** files, int32* count) = 0;
  virtual uint32 GetRecordStatus(package::PackageFontRecord* r) = 0;
  virtual LinkList* GetDocumentLinkList(IDocument* document) = 0;
  virtual LinkList* GetDocumentLinkDescs(IDocument* document) = 0;
  virtual const UIDList& GetProblemEntries() = 0;

 protected:
  ~IVeluBookPreflight() = default;
};

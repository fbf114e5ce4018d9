// The book inventory: every document of a book inventoried through its own document facade (opened
// for the run and closed again when it was not open), and what they report merged into book-wide
// flags, counters and lists. One per book boss. Everything it keeps is its own: copies of the font
// records and descriptors detached from their documents, so that nothing it holds points into a
// document that has been closed since.
#pragma once

#include <memory>
#include <vector>

#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/ZorpVector.h"
#include "package/IVeluPreflightBookData.h"
#include "package/PackageFontRecord.h"

class IDocument;
class IInkDesc;
class ILinkDesc;
class IVeluPreflight;

namespace package {

class BookInventory : public PackageUnknown<IVeluPreflightBookData> {
 public:
  using FontList = ZorpVector<PackageFontRecord*>;
  using InkList = ZorpVector<IInkDesc*>;
  using LinkList = ZorpVector<ILinkDesc*>;
  using EntryList = ZorpVector<uint32>;
  using NameList = ZorpVector<QRString>;

  explicit BookInventory(IQRBoss* boss);
  ~BookInventory();

  // The run over the book that the application's preflight source data names (its value non-zero).
  // Failures travel through the host's global error code: kCancel when the user cancelled, 1 when an
  // entry that is not known to be unavailable gave no document to inventory.
  void Preflight();
  // Empties the inventory, and clears the inventories of the book's open documents.
  void Reset();
  // Sets the preflighted flag of every open document's inventory, and this one's when there was one.
  void SetPreflighted(bool16 value);

  bool16 IsPreflighted() const { return fPreflighted; }
  bool16 GetFontsOK() const { return fFontsOk; }
  bool16 GetLinksOK() const { return fLinksOk; }
  bool16 GetInksOK() const { return fColourOk; }
  bool16 HasHiddenLayers() const { return fHiddenLayers; }
  uint32 GetTotalFontCount() const { return fFontCounts[kTotal]; }
  void GetInkTotals(uint32* process, uint32* spot, uint32* duplicateSpots) const;
  uint32 GetColourState() const { return fColourState; }
  // The visible count, plus the hidden count when the book include-hidden option is on.
  int32 GetNonOpaqueDocumentCount() const;

  // The inventory's own copy of the index-th document record, in processing order; nil at or past
  // the end. It stays valid until the next Reset, whatever happens to its document.
  PackageFontRecord* GetSourceFontRecord(uint32 index) const;
  // The book entry the index-th source record came from; kInvalidUID at or past the end.
  UID GetSourceFontEntry(uint32 index) const;
  uint32 GetSourceFontCount() const { return uint32(fSourceFonts.size()); }
  // The lists themselves: the inventory owns what they hold.
  const FontList& GetVisibleFonts() const { return fVisibleFonts; }
  const FontList& GetHiddenFonts() const { return fHiddenFonts; }
  const InkList& GetVisibleInks() const { return fVisibleInks; }
  const InkList& GetHiddenInks() const { return fHiddenInks; }
  const LinkList& GetVisibleLinks() const { return fVisibleLinks; }
  const LinkList& GetHiddenLinks() const { return fHiddenLinks; }
  const EntryList& GetProblemEntries() const { return fProblemEntries; }
  const NameList& GetPluginNames() const { return fPluginNames; }
  const EntryList& GetPluginIDs() const { return fPluginIDs; }
  IQRUnknown* GetListedObject(uint32) const { return nullptr; }

 private:
  enum FontCounter {
    kTotal,
    kMissing,
    kEmbedded,
    kIncomplete,
    kProtected,
    kFlaggedIncomplete,
    kFontCounters
  };

  void Empty();
  bool16 QueryOwnContentList() const;
  void ProcessDocument(IDocument* document, UID entry);
  void MergeFonts(IVeluPreflight* facade, UID entry);
  void MergeDescriptors(IVeluPreflight* facade, IDocument* document, UID entry);
  void CountNonOpaque(IDocument* document);
  void MergePlugins(IDocument* document);

  bool16 fPreflighted = kFalse;
  bool16 fFontsOk = kTrue, fLinksOk = kTrue, fColourOk = kTrue;
  std::vector<std::unique_ptr<PackageFontRecord>> fSourceFonts;
  UIDList fSourceEntries;
  uint32 fFontCounts[kFontCounters] = {};
  uint32 fProcessInks = 0, fSpotInks = 0, fDuplicateSpots = 0;
  uint32 fColourState = 1;
  FontList fVisibleFonts, fHiddenFonts;
  InkList fVisibleInks, fHiddenInks;
  LinkList fVisibleLinks, fHiddenLinks;
  EntryList fProblemEntries;
  EntryList fPluginIDs;
  NameList fPluginNames;
  uint32 fNonOpaqueVisible = 0, fNonOpaqueHidden = 0;
  bool16 fHiddenLayers = kFalse;
};

// The inventory of a book (its IVeluPreflightBookData); nil for nil or a book without one.
InterfacePtr<BookInventory> BookInventoryOf(const IQRUnknown* book);

// The book's documents as the book inventory and its facade list them: through the host's book
// utility unless `ownContentList` is set (or there is no such utility), else the package utilities'
// content list. Answers the count; `out` is filled in the book's database.
int32 ListBookDocuments(IQRUnknown* book, bool ownContentList, UIDList* out);

// A book document opened for a run: the entry's document when it was open, else the document the
// run opened from the entry's file (closed again by Close, or when this goes).
class BookDocument {
 public:
  BookDocument() = default;
  ~BookDocument() { Close(); }
  BookDocument(const BookDocument&) = delete;
  BookDocument& operator=(const BookDocument&) = delete;

  // Resolves the entry through the target-file utility: its file, its document when that is open,
  // and the utility's flag in `*skip`.
  void Resolve(IDataBase* bookDB, UID entry, bool16* skip);
  // Opens the entry's file when no document was open for it; `*skip` becomes set only for a document
  // the target-file utility's document test refuses.
  void OpenIfClosed(bool16* skip);
  IDocument* Get() const { return fDocument.get(); }
  bool OpenedByRun() const { return fDocument && !fWasOpen; }
  const QLFile& File() const { return fFile; }
  // Closes the document when the run opened it (without saving); lets go of it in any case.
  void Close();

 private:
  InterfacePtr<IDocument> fDocument;
  QLFile fFile;
  bool fWasOpen = true;
};

// Opens a document file as a book run does; nil when the file does not exist or does not open (the
// global error code the open left is cleared), or the target-file utility's document test refuses
// the document (then `*refused` is set and the document closed again).
InterfacePtr<IDocument> OpenBookDocumentFile(const QLFile& file, bool16* refused);
// Closes a document a run opened, through the session's file handler (without saving).
void CloseRunDocument(IDocument* document);

}  // namespace package

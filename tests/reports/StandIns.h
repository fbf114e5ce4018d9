// Test stand-ins for what the report writers read but this branch does not build: the book
// inventory facade (merging the open documents' inventories) and a book engine after its run.
#pragma once

#include <memory>
#include <vector>

#include "host/IBookContentMgr.h"
#include "host/IDocument.h"
#include "host/ITargetFileUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IPackageBookData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/PackageFontRecord.h"

namespace reportstest::standins {

using package::PackageFontRecord;

// Gives report writers a book to read without a real merge or packaging run. TestBookFacade does
// its collecting in SetBook: it walks the book's entries, preflights each document that is open
// and keeps the results, from which later getters build lists and counts. BookRun does no
// packaging; its public lists are filled from outside and handed back by reference. Options that
// are not fixed go through Prefs to the workspace, so both classes and any other reader of those
// preferences share one state.
constexpr ImplementationID kTestBookFacadeImpl{70598};

// Queries the workspace anew on each call. Callers dereference the result at once, so the
// session's workspace must carry IVeluPrefs before an option is read or set.
inline InterfacePtr<IVeluPrefs> Prefs() {
  InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
  return InterfacePtr<IVeluPrefs>(ws.get(), kVeluPrefsIID);
}

// The book's inventory as the merge of its open documents' inventories: fonts and inks once by
// name (the first document's), every link.
class TestBookFacade final : public CQRUnknown<IVeluBookPreflight> {
 public:
  using CQRUnknown::CQRUnknown;
  // Gives back the one reference held for each stored ink and link. Font records need no step
  // here, since their unique_ptrs delete them.
  ~TestBookFacade() {
    for (IInkDesc* d : fInks) d->Release();
    for (ILinkDesc* d : fLinks) d->Release();
  }

  ErrorCode SetBook(IQRUnknown* book) override {
    // Stored as a plain pointer without a reference, so the caller must keep the book alive while
    // GetBook may be used.
    fBook = book;
    InterfacePtr<IBookContentMgr> entries(book, kBookContentMgrIID);
    InterfacePtr<ITargetFileUtils> targets(UtilsBoss::QueryUtils<ITargetFileUtils>());
    // Counts the book's entries, including those skipped below because they are not open: three
    // entries with one closed still give 3. A book without a content manager gives 0, and SetBook
    // succeeds with nothing merged.
    fDocuments = entries ? entries->GetEntryCount() : 0;
    for (int32 i = 0; i < fDocuments; ++i) {
      QLFile file;
      bool16 skip = kFalse;
      InterfacePtr<IDocument> doc(
          targets->QueryOpenDocument(::GetDataBase(book), entries->GetEntryUID(i), &file, &skip, 0));
      if (!doc) continue;
      QRString docName;
      doc->GetName(&docName);
      InterfacePtr<IVeluPreflight> f(
          static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
      // Init and Preflight must come before the lists are requested. The preflight object lasts
      // for one pass of the loop, so what the facade keeps needs its own copy or reference.
      f->Init(doc);
      f->Preflight();
      std::unique_ptr<IVeluPreflight::FontList> fonts(f->GetFontList());
      // The unique_ptr deletes the list but not the records in it. A null list is replaced by an
      // empty one, and the loop then runs zero times.
      for (PackageFontRecord* r : fonts ? *fonts : IVeluPreflight::FontList()) {
        // Because the search covers what is already merged, it drops a name repeated within one
        // document as well as one seen in an earlier document.
        if (HasFont(r->GetName())) continue;
        // The facade makes its own record, which outlives the preflight object, and marks it with
        // the document that first brought the font in.
        auto copy = std::make_unique<PackageFontRecord>();
        copy->CopyFrom(*r);
        copy->AddFiles(r->GetPackageFiles());
        copy->SetFirstUseDocName(docName);
        fFonts.push_back(std::move(copy));
      }
      std::unique_ptr<IVeluPreflight::InkList> inks(f->GetSortedInkList());
      // Each ink in the list arrives with a reference that this loop must settle: a new name keeps
      // it until the destructor, a repeated name gives it back at once. With Cyan in two
      // documents, the first descriptor is stored and the second released.
      for (IInkDesc* d : inks ? *inks : IVeluPreflight::InkList()) {
        QRString n;
        d->GetName(&n);
        if (HasInk(n)) {
          d->Release();
          continue;
        }
        fInks.push_back(d);
      }
      std::unique_ptr<IVeluPreflight::LinkList> links(f->GetSortedLinkList());
      // Links take over their references in the same way but are not compared, so a file placed in
      // two documents is listed twice.
      for (ILinkDesc* d : links ? *links : IVeluPreflight::LinkList()) fLinks.push_back(d);
      // A null summary means that no document has supplied one yet. Once it is set, later
      // documents leave it alone, so the text comes from the first open document and is not a
      // merge.
      if (fSummary.IsNull()) {
        fSummary = QRString("");
        f->GetTransparencySummary(&fSummary);
      }
    }
    return kSuccess;
  }
  IQRUnknown* GetBook() override { return fBook; }
  int32 GetDocumentCount() override { return fDocuments; }
  // The caller gets a new list to delete, but the descriptors in it gain no reference and remain
  // the facade's. They come in merge order, document by document, with no sorting across
  // documents.
  LinkList* GetSortedLinkList() override { return new LinkList(fLinks.begin(), fLinks.end()); }
  // The pointers lead to records owned by fFonts and are valid only while the facade lives.
  FontList* GetSortedFontList() override {
    auto* list = new FontList;
    for (auto& r : fFonts) list->push_back(r.get());
    return list;
  }
  InkList* GetSortedInkList() override { return new InkList(fInks.begin(), fInks.end()); }
  bool16 GetFontCounts(bool16* ok, uint32* total, uint32* missing, uint32* embedded, uint32* incomplete,
                       uint32* protectedFonts, uint32* flagged) override {
    *ok = kTrue, *total = uint32(fFonts.size()),
    *missing = *embedded = *incomplete = *protectedFonts = *flagged = 0;
    // Only the missing and embedded counts are derived; the others stay 0. Embedded takes in two
    // statuses, so one missing font, one supplied in a graphic and one embedded in a PDF give
    // total 3, missing 1, embedded 2.
    for (auto& r : fFonts) {
      if (r->GetStatus() == package::kFontMissing) ++*missing;
      if (r->GetStatus() == package::kFontSuppliedInGraphic || r->GetStatus() == package::kFontEmbeddedInPDF)
        ++*embedded;
    }
    return kTrue;
  }
  bool16 GetLinkCounts(bool16* ok, uint32* linked, uint32* missing, uint32* outOfDate, uint32* inaccessible,
                       uint32* embedded, uint32* rgb, uint32* osp, uint32* overrides) override {
    *ok = kTrue, *linked = uint32(fLinks.size());
    *missing = *outOfDate = *inaccessible = *embedded = *rgb = *osp = *overrides = 0;
    // Only these two statuses are counted. A link with another status shows up in the linked total
    // alone.
    for (ILinkDesc* d : fLinks) {
      if (d->GetStatus() == ILinkDesc::kMissing) ++*missing;
      if (d->GetStatus() == ILinkDesc::kOutOfDate) ++*outOfDate;
    }
    return kTrue;
  }
  bool16 GetInkCounts(bool16* ok, uint32* process, uint32* spot, uint32* duplicates, uint32* state) override {
    *ok = kTrue, *process = *spot = *duplicates = *state = 0;
    // The conditional picks which counter to raise: kind 2 is spot and every other kind is
    // process, so kinds 1, 1 and 2 give process 2 and spot 1.
    for (IInkDesc* d : fInks) (d->GetKind() == 2 ? *spot : *process) += 1;
    return kTrue;
  }
  // Appends, so text already in the caller's string stays in front of the summary.
  bool16 GetTransparencySummary(QRString* text) override {
    text->Append(fSummary);
    return kTrue;
  }
  void GetPluginList(ZorpVector<QRString>* names) override { names->push_back(QRString("Preflight")); }
  bool16 GetIncludeHidden() override { return Prefs()->GetBookPreflightIncludeHidden(); }
  void SetIncludeHidden(bool16 on) override { Prefs()->SetBookPreflightIncludeHidden(on); }
  bool16 GetLinksProblemsOnly() override { return Prefs()->GetBookPreflightLinksProblemsOnly(); }
  void SetLinksProblemsOnly(bool16 on) override { Prefs()->SetBookPreflightLinksProblemsOnly(on); }
  bool16 GetFontsProblemsOnly() override { return Prefs()->GetBookPreflightFontsProblemsOnly(); }
  void SetFontsProblemsOnly(bool16 on) override { Prefs()->SetBookPreflightFontsProblemsOnly(on); }

  // Not read by the report writers.
  PackageFontRecord* GetFontRecord(uint32) override { return nullptr; }
  int32 ReservedIndexQuery(uint32) override { return 0; }
  IQRUnknown* GetListedObject(uint32) override { return nullptr; }
  void Preflight() override {}
  bool16 IsPreflighted() override { return kTrue; }
  void Clear() override {}
  void SetPreflighted(bool16) override {}
  bool16 HasHiddenLayers() override { return kFalse; }
  void DoNothing() override {}
  void InitDocuments() override {}
  // Performs the full merge through SetBook, not just a check.
  bool16 SetBookAndCheckDocuments(IQRUnknown* book) override { return SetBook(book) == kSuccess; }
  int32 ReservedQueryA() override { return 0; }
  LinkList* GetUniqueLinkList() override { return GetSortedLinkList(); }
  int32 ReservedQueryB() override { return 0; }
  bool16 GetLinksOK() override { return kTrue; }
  uint32 GetTotalFontCount() override { return uint32(fFonts.size()); }
  // The OK answers are constants and do not follow the counts: this stays true even when
  // GetFontCounts reports missing fonts.
  bool16 GetFontsOK() override { return kTrue; }
  int32 ReservedQueryC() override { return 0; }
  int32 ReservedQueryD() override { return 0; }
  bool16 GetInksOK() override { return kTrue; }
  bool16 IsAllClean() override { return kTrue; }
  void GetRecordName(PackageFontRecord* r, QRString* out) override { *out = r->GetName(); }
  void GetRecordFullName(PackageFontRecord* r, QRString* out) override { *out = r->GetFullName(); }
  bool16 GetOwnContentListMode() override { return kFalse; }
  void SetOwnContentListMode(bool16) override {}
  void GetRecordFiles(PackageFontRecord*, QLFile** files, int32* count) override {
    *files = nullptr, *count = 0;
  }
  uint32 GetRecordStatus(PackageFontRecord* r) override { return r->GetStatus(); }
  LinkList* GetDocumentLinkList(IDocument*) override { return new LinkList; }
  LinkList* GetDocumentLinkDescs(IDocument*) override { return new LinkList; }
  const UIDList& GetProblemEntries() override { return fNoEntries; }

 private:
  bool HasFont(const QRString& name) const {
    for (auto& r : fFonts)
      if (r->GetName() == name) return true;
    return false;
  }
  bool HasInk(const QRString& name) const {
    for (IInkDesc* d : fInks) {
      QRString n;
      d->GetName(&n);
      if (n == name) return true;
    }
    return false;
  }
  IQRUnknown* fBook = nullptr;
  int32 fDocuments = 0;
  std::vector<std::unique_ptr<PackageFontRecord>> fFonts;
  std::vector<IInkDesc*> fInks;
  std::vector<ILinkDesc*> fLinks;
  QRString fSummary;
  // Exists so that GetProblemEntries has an object to return by reference.
  UIDList fNoEntries;
};

// The book engine after a run that copied both documents.
class BookRun final : public IVeluPackageBook {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  // Reference counting does nothing here, so the object's lifetime is that of its owner, and a
  // Release from a smart pointer does not destroy it.
  void AddRef() const override {}
  void Release() const override {}
  ErrorCode SetBook(IQRUnknown* book) override {
    fBook = book;
    return kSuccess;
  }
  IQRUnknown* GetBook() override { return fBook; }
  bool16 GetBookCopyFonts() override { return Prefs()->GetBookCopyFonts(); }
  void SetBookCopyFonts(bool16 on) override { Prefs()->SetBookCopyFonts(on); }
  bool16 GetBookCopyLinkedGraphics() override { return Prefs()->GetBookCopyLinkedGraphics(); }
  void SetBookCopyLinkedGraphics(bool16 on) override { Prefs()->SetBookCopyLinkedGraphics(on); }
  bool16 GetBookUpdateGraphicLinks() override { return Prefs()->GetBookUpdateGraphicLinks(); }
  void SetBookUpdateGraphicLinks(bool16 on) override { Prefs()->SetBookUpdateGraphicLinks(on); }
  bool16 GetBookIncludeHiddenContent() override { return Prefs()->GetBookIncludeHiddenContent(); }
  void SetBookIncludeHiddenContent(bool16 on) override { Prefs()->SetBookIncludeHiddenContent(on); }
  bool16 GetBookViewReport() override { return kFalse; }
  void SetBookViewReport(bool16) override {}
  bool16 GetIncludeQLML() override { return Prefs()->GetIncludeQLML(); }
  void SetIncludeQLML(bool16 on) override { Prefs()->SetIncludeQLML(on); }
  bool16 GetIncludePDF() override { return Prefs()->GetIncludePDF(); }
  void SetIncludePDF(bool16 on) override { Prefs()->SetIncludePDF(on); }
  bool16 GetBookOverrideHostPreference() override { return kFalse; }
  void SetBookOverrideHostPreference(bool16) override {}
  const QLFile& GetPackageFolder() override { return fFolder; }
  void SetPackageFolder(const QLFile& f) override { fFolder = f; }
  // Copies nothing and leaves the lists as they are; the state after a run has to be put into the
  // public fields.
  int32 Package() override { return 0; }
  void ShowReport() override {}
  const IPackageBookData::FileList& GetPackagedFonts() override { return fFonts; }
  const IPackageBookData::FileList& GetPackagedLinks() override { return fNone; }
  const IPackageBookData::FileList& GetPackagedProfiles() override { return fNone; }
  const IPackageBookData::FileList& GetPackagedDocuments() override { return fDocuments; }
  const ZorpVector<uint32>& GetPackagedFileSizes() override { return fSizes; }
  bool16 GetOwnContentListMode() override { return kFalse; }
  void SetOwnContentListMode(bool16) override {}
  IDocument* GetCurrentDocument() override { return nullptr; }

  // The getters return references to these fields, so a later change shows through a reference
  // already taken. fNone serves both links and profiles and must stay empty for both.
  IPackageBookData::FileList fFonts, fNone, fDocuments;
  ZorpVector<uint32> fSizes;

 private:
  IQRUnknown* fBook = nullptr;
  QLFile fFolder;
};

}  // namespace reportstest::standins

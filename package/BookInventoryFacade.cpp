// The book inventory facade: the book inventory's lists merged across documents (a font once per
// name and first document, an ink once per name), filtered by the book options and sorted, their
// counts, the non-opaque documents summary, and per-document link lists.
#include <algorithm>
#include <memory>

#include "host/IDataBase.h"
#include "host/IDocLinkQuery.h"
#include "host/IDocument.h"
#include "host/IIntData.h"
#include "host/IPackageSessionState.h"
#include "host/ITargetFileUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/BookInventory.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/InventoryLists.h"
#include "package/PackageFileUtils.h"
#include "package/PackageStrings.h"
#include "package/PreflightData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using package::BookInventory;
using package::PackageFontRecord;
using package::Translated;

constexpr const char* kNonOpaqueObjectsKey = "VuNonOpaqueObjects";
// The trailing space is part of the lookup key, so trimming it would ask Translated for a
// different string.
constexpr const char* kBookOnKey = "VuBookOn ";
constexpr const char* kDocumentsKey = "VuDocuments";
// The link query's flags: the document's order, child links too.
constexpr uint16 kLinkQueryFlags = 257;
// Entry states that say the entry is known to be unavailable.
constexpr int32 kUnavailableStatusA = 1;
constexpr int32 kUnavailableStatusB = 3;

template <class T>
void FreeList(ZorpVector<T*>* list) {
  if (!list) return;
  for (T* d : *list) d->Release();
  delete list;
}

// Keeps no results of its own. Besides the book pointer and the list mode it holds nothing, and
// each query looks up the book's inventory afresh through Data(), so SetBook has to come first.
// Without an inventory, queries fall back to defaults such as 0, nil or an empty list.
class VeluBookPreflight : public PackageUnknown<IVeluBookPreflight> {
 public:
  using PackageUnknown::PackageUnknown;

  // The state belongs to the session, not to the book, so destroying one facade resets it for
  // whatever else in the session uses it.
  ~VeluBookPreflight() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPackageSessionState> state(session, kPackageSessionStateIID);
    if (state) state->Reset(0, 0, 0);
  }

  // The index follows the inventory's processing order, not the order of GetSortedFontList. The
  // inventory keeps ownership of the record, which must not be used after Clear.
  PackageFontRecord* GetFontRecord(uint32 index) override {
    auto d = Data();
    return d ? d->GetSourceFontRecord(index) : nullptr;
  }
  int32 ReservedIndexQuery(uint32) override { return 0; }
  IQRUnknown* GetListedObject(uint32) override { return nullptr; }
  ErrorCode SetBook(IQRUnknown* book) override {
    fBook = book;
    return kSuccess;
  }
  IQRUnknown* GetBook() override { return fBook; }
  int32 GetDocumentCount() override {
    UIDList entries;
    return package::ListBookDocuments(fBook, fOwnContentList != kFalse, &entries);
  }
  // Nothing is returned: a cancelled or failed run shows in the host's global error code. Without
  // an inventory the call does nothing and leaves that code as it was.
  void Preflight() override {
    auto d = Data();
    if (!d) return;
    // BookInventory::Preflight takes no argument, so the list mode is handed over as 1 or 0 on the
    // inventory's own object, and it has to be there before the run starts.
    if (InterfacePtr<IIntData> own(d.get(), kPackageSrcDataIID); own) own->Set(fOwnContentList ? 1 : 0);
    d->Preflight();
  }
  bool16 IsPreflighted() override {
    auto d = Data();
    return d ? d->IsPreflighted() : kFalse;
  }
  // Lists handed out earlier point at objects the inventory owns, so their entries must not be
  // touched once this has run.
  void Clear() override {
    if (auto d = Data()) d->Reset();
  }
  void SetPreflighted(bool16 value) override {
    if (auto d = Data()) d->SetPreflighted(value);
  }
  bool16 HasHiddenLayers() override {
    auto d = Data();
    return d ? d->HasHiddenLayers() : kFalse;
  }
  // Hidden items are left out when there is no workspace or no preferences to ask.
  bool16 GetIncludeHidden() override { return Prefs() ? Prefs()->GetBookPreflightIncludeHidden() : kFalse; }
  void SetIncludeHidden(bool16 on) override {
    if (auto p = Prefs()) p->SetBookPreflightIncludeHidden(on);
  }
  void DoNothing() override {}

  // The caller deletes the returned list but must not release the descriptors in it, which stay
  // the inventory's.
  LinkList* GetSortedLinkList() override { return MergedLinks(GetLinksProblemsOnly() != kFalse); }

  // Reaches only documents that are open already: an entry without an open document is skipped,
  // and no file is opened for it.
  void InitDocuments() override {
    UIDList entries;
    package::ListBookDocuments(fBook, fOwnContentList != kFalse, &entries);
    InterfacePtr<ITargetFileUtils> files(UtilsBoss::QueryUtils<ITargetFileUtils>());
    for (int32 i = 0; files && i < entries.Length(); ++i) {
      InterfacePtr<IDocument> document(
          files->QueryOpenDocument(entries.GetDataBase(), entries.At(i), nullptr, nullptr, 0));
      if (!document) continue;
      InterfacePtr<IVeluPreflight> facade(
          static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
      if (facade) facade->Init(document);
    }
  }

  // The book is stored even when the answer is kFalse, so later calls work on it either way. A
  // book with no documents, or a missing target-file utility, also answers kFalse.
  bool16 SetBookAndCheckDocuments(IQRUnknown* book) override {
    fBook = book;
    UIDList entries;
    if (package::ListBookDocuments(fBook, fOwnContentList != kFalse, &entries) == 0) return kFalse;
    InterfacePtr<ITargetFileUtils> files(UtilsBoss::QueryUtils<ITargetFileUtils>());
    if (!files) return kFalse;
    for (int32 i = 0; i < entries.Length(); ++i) {
      const int32 status = files->GetEntryStatus(entries.GetDataBase(), entries.At(i));
      // One unavailable entry settles the answer: with statuses 0, 3, 0 the loop returns at the
      // second entry and never asks for the third.
      if (status == kUnavailableStatusA || status == kUnavailableStatusB) return kFalse;
    }
    return kTrue;
  }

  // Names are appended, so whatever the caller's list held before stays in front.
  void GetPluginList(ZorpVector<QRString>* names) override {
    auto d = Data();
    if (!d || !names) return;
    for (const QRString& n : d->GetPluginNames()) names->push_back(n);
  }
  int32 ReservedQueryA() override { return 0; }

  LinkList* GetUniqueLinkList() override {
    LinkList* sorted = GetSortedLinkList();
    auto* unique = new LinkList;
    QRString previous;
    for (ILinkDesc* d : *sorted) {
      QRString name;
      d->GetCompleteName(&name);
      // Each link is compared only with the one just before it, so equal names collapse only where
      // the sort made them neighbours: A, A, B gives A, B, while A, B, A would keep all three.
      if (name.Compare(false, previous) != 0) unique->push_back(d);
      previous = name;
    }
    // Frees the list alone. The descriptors are the inventory's, and `unique` still points at
    // them.
    delete sorted;
    return unique;
  }
  int32 ReservedQueryB() override { return 0; }
  bool16 GetLinksOK() override {
    auto d = Data();
    return d ? d->GetLinksOK() : kTrue;
  }
  bool16 GetLinksProblemsOnly() override {
    return Prefs() ? Prefs()->GetBookPreflightLinksProblemsOnly() : kFalse;
  }
  void SetLinksProblemsOnly(bool16 on) override {
    if (auto p = Prefs()) p->SetBookPreflightLinksProblemsOnly(on);
  }

  // Answers kFalse and leaves the outputs untouched when the book has not been preflighted.
  bool16 GetLinkCounts(bool16* allOk, uint32* linked, uint32* missing, uint32* outOfDate,
                       uint32* inaccessible, uint32* embedded, uint32* usingRgb, uint32* ospMissing,
                       uint32* layerOverrides) override {
    if (!IsPreflighted()) return kFalse;
    // Counted without the problems-only filter: the stored option is left as it is.
    std::unique_ptr<LinkList> list(MergedLinks(false));
    // The book's own flag is already set at this point, so what the call adds is the flag on the
    // inventories of the open documents.
    SetPreflighted(kTrue);
    const package::LinkCounts c = package::CountLinks(*list);
    package::CopyCounts(c, allOk, linked, missing, outOfDate, inaccessible, embedded, usingRgb, ospMissing,
                        layerOverrides);
    return kTrue;
  }

  // Text is appended to what the caller's string already holds. A count of 3 gives the objects
  // label, the "book on" text, 3, a space and the documents label; a count of 0, or no inventory,
  // gives the "none" text instead.
  bool16 GetTransparencySummary(QRString* text) override {
    if (!text) return kTrue;
    // The pieces are translated before they are appended, so the assembled string must not be
    // looked up as a key again.
    text->SetTranslatable(false);
    text->Append(Translated(kNonOpaqueObjectsKey));
    auto d = Data();
    const int32 count = d ? d->GetNonOpaqueDocumentCount() : 0;
    if (count > 0) {
      text->Append(Translated(kBookOnKey));
      text->AppendNumber(int64(count));
      text->Append(std::string_view(" "));
      text->Append(Translated(kDocumentsKey));
    } else {
      text->Append(Translated(package::kVuNone));
    }
    text->SetTranslatable(false);
    return kTrue;
  }

  FontList* GetSortedFontList() override { return MergedFonts(GetFontsProblemsOnly() != kFalse); }
  uint32 GetTotalFontCount() override {
    auto d = Data();
    return d ? d->GetTotalFontCount() : 0;
  }
  bool16 GetFontsOK() override {
    auto d = Data();
    return d ? d->GetFontsOK() : kTrue;
  }
  bool16 GetFontsProblemsOnly() override {
    return Prefs() ? Prefs()->GetBookPreflightFontsProblemsOnly() : kFalse;
  }
  void SetFontsProblemsOnly(bool16 on) override {
    if (auto p = Prefs()) p->SetBookPreflightFontsProblemsOnly(on);
  }

  bool16 GetFontCounts(bool16* allOk, uint32* total, uint32* missing, uint32* embedded, uint32* incomplete,
                       uint32* protectedFonts, uint32* flaggedIncomplete) override {
    if (!IsPreflighted()) return kFalse;
    // Always recounted over the merged list, without the problems-only filter.
    std::unique_ptr<FontList> list(MergedFonts(false));
    SetPreflighted(kTrue);
    const package::FontCounts c = package::CountFonts(*list);
    package::CopyCounts(c, allOk, total, missing, embedded, incomplete, protectedFonts, flaggedIncomplete);
    return kTrue;
  }

  // Visible inks are added before hidden ones, so when both lists hold an ink of the same name,
  // the visible descriptor is the one kept. The caller deletes the list, not the inks.
  InkList* GetSortedInkList() override {
    auto* list = new InkList;
    auto d = Data();
    if (!d || !d->IsPreflighted()) return list;
    auto add = [&](const BookInventory::InkList& from) {
      for (IInkDesc* ink : from) {
        QRString name;
        ink->GetName(&name);
        const bool known = std::any_of(list->begin(), list->end(), [&](IInkDesc* other) {
          QRString otherName;
          other->GetName(&otherName);
          return otherName.Compare(true, name) == 0;
        });
        if (!known) list->push_back(ink);
      }
    };
    add(d->GetVisibleInks());
    if (GetIncludeHidden()) add(d->GetHiddenInks());
    // Each name is fetched once and sorted together with its ink, so the comparisons need no
    // further GetName calls.
    std::vector<std::pair<QRString, IInkDesc*>> named;
    named.reserve(list->size());
    for (IInkDesc* ink : *list) {
      QRString name;
      ink->GetName(&name);
      named.emplace_back(std::move(name), ink);
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // `named` was built from this same list, entry for entry, so both have the same length and the
    // sorted order can be written back in place.
    for (size_t i = 0; i < named.size(); ++i) (*list)[i] = named[i].second;
    return list;
  }
  int32 ReservedQueryC() override { return 0; }
  int32 ReservedQueryD() override { return 0; }
  bool16 GetInksOK() override {
    auto d = Data();
    return d ? d->GetInksOK() : kTrue;
  }
  bool16 GetInkCounts(bool16* inksOk, uint32* processInks, uint32* spotInks, uint32* duplicateSpots,
                      uint32* colourState) override {
    auto d = Data();
    if (!d || !d->IsPreflighted()) return kFalse;
    // The inventory's totals come first because only they supply the duplicate spots. The process
    // and spot counts then go through CountInkKinds over the merged list; in the reverse order the
    // unmerged totals would replace them.
    d->GetInkTotals(processInks, spotInks, duplicateSpots);
    if (inksOk) *inksOk = d->GetInksOK();
    std::unique_ptr<InkList> list(GetSortedInkList());
    package::CountInkKinds(*list, processInks, spotInks);
    if (colourState) *colourState = package::CountsColourState(d->GetColourState());
    return kTrue;
  }
  // Also answers kTrue for a book without an inventory, since all three checks default to kTrue.
  // Ask IsPreflighted first to tell the two cases apart.
  bool16 IsAllClean() override { return GetLinksOK() && GetFontsOK() && GetInksOK() ? kTrue : kFalse; }

  void GetRecordName(PackageFontRecord* r, QRString* out) override {
    if (r && out) *out = r->GetName();
  }
  void GetRecordFullName(PackageFontRecord* r, QRString* out) override {
    if (r && out) *out = r->GetFullName();
  }
  bool16 GetOwnContentListMode() override { return fOwnContentList; }
  void SetOwnContentListMode(bool16 on) override { fOwnContentList = on ? kTrue : kFalse; }
  // Either output may be nil, so passing only `count` gets the number without an allocation. The
  // array in `*files` comes from new[], and the caller must free it with delete[].
  void GetRecordFiles(PackageFontRecord* r, QLFile** files, int32* count) override {
    // Both outputs are cleared before the early return, so a nil record or one without files reads
    // as nil and 0.
    if (files) *files = nullptr;
    if (count) *count = 0;
    if (!r || r->GetFiles().empty()) return;
    const std::vector<QLFile>& list = r->GetFiles();
    if (files) {
      *files = new QLFile[list.size()];
      std::copy(list.begin(), list.end(), *files);
    }
    if (count) *count = int32(list.size());
  }
  uint32 GetRecordStatus(PackageFontRecord* r) override { return r ? r->GetStatus() : package::kFontMissing; }

  // Unlike the book-wide lists, this one holds descriptors created for the caller, who must
  // release each of them as well as delete the list. It stays empty unless the document's own
  // inventory has been preflighted.
  LinkList* GetDocumentLinkList(IDocument* document) override {
    auto* list = new LinkList;
    InterfacePtr<IVeluPreflight> facade(
        static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    if (!facade || !document || !facade->Init(document)) return list;
    InterfacePtr<package::PreflightData> data = package::InventoryOf(document);
    if (!data || !data->IsPreflighted()) return list;
    const bool problemsOnly = GetLinksProblemsOnly() != kFalse;
    const bool includeHidden = GetIncludeHidden() != kFalse;
    for (int32 i = 0; i < facade->GetLinkCount(); ++i) {
      ILinkDesc* d = facade->CreateLinkDesc(uint32(i));
      if (!d) continue;
      // A link not placed in the document survives only when it has an owner of the class and
      // hidden items are included. With the option on, the last test is true && (false || false),
      // so it stays; with the option off it becomes true && (false || true), so it goes.
      const bool drop = (problemsOnly && !d->IsProblem()) || (!includeHidden && !d->IsVisible()) ||
                        (!d->IsPlacedInDocument(document) && (!d->HasOwnerOfClass() || !includeHidden));
      if (drop) {
        // The descriptor was created for this loop, so a dropped one has to be released here or it
        // would leak.
        d->Release();
        continue;
      }
      list->push_back(d);
    }
    package::SortByLinkOrder(list);
    return list;
  }

  // Reads the links straight from the document's database, so no preflight is needed. The result
  // keeps the query's order and ignores the problems-only option; the caller releases the
  // descriptors.
  LinkList* GetDocumentLinkDescs(IDocument* document) override {
    auto* list = new LinkList;
    IDataBase* db = document ? document->GetDocDataBase() : nullptr;
    InterfacePtr<IDocLinkQuery> links(
        db ? static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)) : nullptr);
    if (!links) return list;
    std::vector<UID> uids;
    links->QueryLinks(LinkQuery(), &uids, kLinkQueryFlags);
    const bool includeHidden = GetIncludeHidden() != kFalse;
    if (!includeHidden) package::SetHiddenLayersFlag(document);
    for (UID uid : uids) {
      InterfacePtr<ILinkDesc> d(static_cast<ILinkDesc*>(CreateObject(kLinkDescBoss, kLinkDescIID)));
      if (!d || !d->Init(UIDRef(db, uid))) continue;
      if (!includeHidden && (!d->IsVisible() || d->HasOwnerOfClass())) continue;
      // Hands the reference over to the list. Without forget() the descriptor would be released at
      // the end of this pass while the list still pointed at it.
      list->push_back(d.forget());
    }
    return list;
  }

  // Points at the inventory's own list, not a copy, so the caller must not delete it, and clearing
  // the inventory changes what it shows.
  const EntryList* GetProblemEntries() override {
    auto d = Data();
    return d ? &d->GetProblemEntries() : nullptr;
  }

 private:
  InterfacePtr<BookInventory> Data() const { return package::BookInventoryOf(fBook); }
  static InterfacePtr<IVeluPrefs> Prefs() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
    return InterfacePtr<IVeluPrefs>(ws.get(), kVeluPrefsIID);
  }

  // One record per font name and first document: a record is left out when the list holds one of
  // the same name from another document; records of one name from one document all stay.
  FontList* MergedFonts(bool problemsOnly) {
    auto* list = new FontList;
    auto d = Data();
    if (!d) return list;
    auto add = [&](const BookInventory::FontList& from) {
      for (PackageFontRecord* r : from) {
        // The filter runs before the duplicate test, so a record it skips cannot displace another.
        // If a font is fine in chapter 1 but missing in chapter 2, the problems-only list shows
        // the chapter 2 record, while the full list keeps chapter 1's and drops chapter 2's.
        if (problemsOnly && r->GetStatus() != package::kFontMissing &&
            r->GetStatus() != package::kFontIncomplete)
          continue;
        // For records of one name from documents 1, 1 and 2, the first two stay and the third is
        // left out.
        const bool fromAnotherDocument =
            std::any_of(list->begin(), list->end(), [&](PackageFontRecord* other) {
              return other->GetName().Compare(true, r->GetName()) == 0 &&
                     other->GetFirstUseDocName().Compare(true, r->GetFirstUseDocName()) != 0;
            });
        if (!fromAnotherDocument) list->push_back(r);
      }
    };
    // Visible records go in first, so a hidden record of the same name from another document gives
    // way to the visible one.
    add(d->GetVisibleFonts());
    if (GetIncludeHidden()) add(d->GetHiddenFonts());
    package::SortByFontOrder(list);
    return list;
  }

  // No duplicates are removed here, so a file linked from two documents appears twice;
  // GetUniqueLinkList is where neighbours of equal name are collapsed.
  LinkList* MergedLinks(bool problemsOnly) {
    auto* list = new LinkList;
    auto d = Data();
    if (!d || !d->IsPreflighted()) return list;
    auto add = [&](const BookInventory::LinkList& from) {
      for (ILinkDesc* link : from)
        if (!problemsOnly || link->IsProblem()) list->push_back(link);
    };
    add(d->GetVisibleLinks());
    if (GetIncludeHidden()) add(d->GetHiddenLinks());
    package::SortByLinkOrder(list);
    return list;
  }

  // A plain pointer with no reference taken: the caller must keep the book alive for as long as
  // this facade is used.
  IQRUnknown* fBook = nullptr;
  // Read whenever the documents are listed and copied to the inventory at the start of Preflight,
  // so a change does not affect results already gathered.
  bool16 fOwnContentList = kFalse;
};

// The class sits in an unnamed namespace, so other files cannot name it; this record ties it to
// its implementation ID.
const preflight::FactoryRecord<VeluBookPreflight> gVeluBookPreflightRecord{kVeluBookPreflightImpl};

}  // namespace

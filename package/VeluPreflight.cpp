// The document inventory facade: the inventory's lists filtered by the package options, sorted
// (stably), its counts, descriptors, recorded plug-ins and the non-opaque objects summary.
#include <algorithm>
#include <memory>
#include <set>

#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IFontFamily.h"
#include "host/IFontUtils.h"
#include "host/IItemAttributes.h"
#include "host/IPageItem.h"
#include "host/IPlugInDataList.h"
#include "host/IQRFont.h"
#include "host/ITextComposer.h"
#include "host/ITransparencyUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IICCProfileDesc.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/IVeluUtils.h"
#include "package/InventoryLists.h"
#include "package/PackageFileUtils.h"
#include "package/PackageStrings.h"
#include "package/PreflightData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using package::PackageFontRecord;
using package::PreflightData;
using package::Translated;

constexpr const char* kNonOpaqueObjectsKey = "VuNonOpaqueObjects";
constexpr const char* kOnPageKey = "VuOnpage";
// Objects at this opacity or above count as opaque.
constexpr QRReal kOpaque = 99.99999999;
// The starting value for an object's opacity. It lies above kOpaque, so an object that reports
// nothing is not listed for its opacity.
constexpr QRReal kFullOpacity = 100.0;
// Page numbers of the summary that are no page: the pasteboard, and an object on no page.
constexpr int32 kPasteboardNumber = -1;
// Both markers are negative, so the ordered set puts them ahead of real pages: pages 3 and 1 plus
// both markers come out as -2, -1, 1, 3.
constexpr int32 kNoPageNumber = -2;
// Arguments of the page-name query: not abbreviated, absolute numbers, with the section prefix.
constexpr bool16 kAbbreviate = kFalse, kAbsolute = kTrue, kWithPrefix = kTrue;
constexpr int32 kNamingStyle = 0;

// Releases every descriptor of a list and deletes it.
template <class T>
void FreeList(T* list) {
  // A null list is legal here: LinkListOf and GetSortedInkList return null when there is no
  // inventory or it has no entries.
  if (!list) return;
  // The list holds one reference for each descriptor, and deleting the vector alone would leak
  // them.
  for (auto* d : *list) d->Release();
  delete list;
}

// Answers questions about one document from its stored inventory, which Data() looks up again on
// each call, while the filter options come from the session workspace through Prefs(). Init must
// come first, because the other methods work on the document it sets. The lists exist once
// IsPreflighted() is true; before that the list builders and descriptor factories return null and
// the count methods return kFalse. Links and inks are handed out as counted descriptors that the
// caller releases, fonts as plain pointers to the inventory's own records.
class VeluPreflight : public PackageUnknown<IVeluPreflight> {
 public:
  using PackageUnknown::PackageUnknown;

  // The result tells whether the document already has a finished inventory, not whether the set-up
  // worked. Init does not run the preflight itself, so kFalse for a document without one is
  // normal.
  bool16 Init(IDocument* document) override {
    fDocument = document;
    package::SetHiddenLayersFlag(document);
    InterfacePtr<ITextComposer> composer(document, kTextComposerIID);
    if (composer) composer->ComposeDocument();
    return IsPreflighted();
  }
  IDocument* GetDocument() override { return fDocument; }
  void Preflight() override {
    if (auto d = Data()) d->Preflight();
  }
  bool16 IsPreflighted() override {
    auto d = Data();
    return d ? d->IsPreflighted() : kFalse;
  }
  void Clear() override {
    if (auto d = Data()) d->Clear();
  }
  void MarkPreflighted() override {
    if (auto d = Data()) d->SetPreflighted();
  }
  void ClearFontRecords() override {
    if (auto d = Data()) d->ClearFontRecords();
  }
  bool16 HasHiddenLayers() override { return package::HasHiddenLayers(fDocument) ? kTrue : kFalse; }
  // Without session options nothing is filtered: hidden content is included here, and the two
  // problems-only getters fall back to kFalse.
  bool16 GetIncludeHidden() override { return Prefs() ? Prefs()->GetPreflightIncludeHidden() : kTrue; }
  void SetIncludeHidden(bool16 on) override {
    if (auto p = Prefs()) p->SetPreflightIncludeHidden(on);
  }

  // Lists the plug-ins recorded in the document that the session has not loaded. Each id is
  // inserted at the front, so recorded ids 5, 7, 9 come out as 9, 7, 5, ahead of whatever the
  // vector held before. With no session list to ask, each recorded id is reported.
  void GetPluginList(ZorpVector<uint32>* ids) override {
    InterfacePtr<IPlugInDataList> list(fDocument, kPlugInDataListIID);
    InterfacePtr<ISessionPlugInList> session(GetExecutionContextSession(), kSessionPlugInListIID);
    if (!list || !ids) return;
    const int32 count = list->GetPlugInCount();
    PluginID id = list->GetFirstPlugIn();
    // Both conditions bound the walk: it ends at the recorded count, or earlier if the chain of
    // ids runs out.
    for (int32 i = 0; i < count && id.IsValid(); ++i, id = list->GetNextPlugIn(id))
      if (!session || !session->IsPlugInLoaded(id)) ids->insert(ids->begin(), id.Get());
  }
  void DoNothing() override {}

  // The caller owns the result and each descriptor in it, and has to free both as FreeList does.
  // Null means no inventory or no links, while an empty list means the filters rejected each link.
  LinkList* GetSortedLinkList() override {
    return LinkListOf(GetLinksProblemsOnly() != kFalse, GetIncludeHidden() != kFalse);
  }
  // The index counts the inventory's links in their stored order, not positions in the sorted
  // list. An index past the end gives null, as does a descriptor whose Init fails.
  ILinkDesc* CreateLinkDesc(uint32 index) override {
    auto d = Data();
    if (!d || !d->IsPreflighted() || index >= uint32(d->GetLinkCount())) return nullptr;
    InterfacePtr<ILinkDesc> desc(static_cast<ILinkDesc*>(CreateObject(kLinkDescBoss, kLinkDescIID)));
    if (!desc || !desc->Init(d->GetLinkRef(int32(index)))) return nullptr;
    // Gives the reference to the caller, who must release it.
    return desc.forget();
  }
  int32 GetLinkCount() override {
    auto d = Data();
    return d ? d->GetLinkCount() : 0;
  }
  bool16 GetLinksOK() override {
    auto d = Data();
    // Without inventory data the links count as fine, so kTrue alone does not show that a
    // preflight ran.
    return d ? d->GetLinksOK() : kTrue;
  }
  bool16 GetLinksProblemsOnly() override {
    return Prefs() ? Prefs()->GetPreflightLinksProblemsOnly() : kFalse;
  }
  void SetLinksProblemsOnly(bool16 on) override {
    if (auto p = Prefs()) p->SetPreflightLinksProblemsOnly(on);
  }

  // On kFalse none of the output arguments has been written. The hidden-content option still
  // applies, so the figures can be lower than GetLinkCount(), which counts the whole inventory.
  bool16 GetLinkCounts(bool16* allOk, uint32* linked, uint32* missing, uint32* outOfDate,
                       uint32* inaccessible, uint32* embedded, uint32* usingRgb, uint32* ospMissing,
                       uint32* layerOverrides) override {
    if (!IsPreflighted()) return kFalse;
    // Counted without the problems-only filter, and without touching the stored option.
    LinkList* list = LinkListOf(false, GetIncludeHidden() != kFalse);
    // LinkListOf gives null for a document without links; counting an empty list instead lets the
    // outputs be filled in that case too.
    const package::LinkCounts c = package::CountLinks(list ? *list : LinkList());
    // The counts are held by value, so the descriptors can go before the figures are copied out.
    FreeList(list);
    package::CopyCounts(c, allOk, linked, missing, outOfDate, inaccessible, embedded, usingRgb, ospMissing,
                        layerOverrides);
    return kTrue;
  }

  // Walks each object of the database, keeps those that are not opaque, and reduces them to the
  // pages they are on. Pages with a number go into one ordered set and pages with other names into
  // a separate list, and the text is built from both at the end. The text is appended to, so what
  // the caller had in it stays in front.
  bool16 GetTransparencySummary(QRString* text) override {
    if (!text) return kTrue;
    text->SetTranslatable(false);
    text->Append(Translated(kNonOpaqueObjectsKey));
    // The set both sorts and removes duplicates: ten objects on page 4 add a single 4.
    std::set<int32> numbers;
    std::vector<QRString> names;
    IDataBase* db = fDocument ? fDocument->GetDocDataBase() : nullptr;
    InterfacePtr<ITransparencyUtils> transparency(UtilsBoss::QueryUtils<ITransparencyUtils>());
    InterfacePtr<INonOpacityTest> test(fDocument, kNonOpacityTestIID);
    InterfacePtr<IVeluUtils> utils(UtilsBoss::QueryUtils<IVeluUtils>());
    InterfacePtr<IDocItemList> pages(fDocument, kDocItemListIID);
    const bool includeHidden = GetIncludeHidden() != kFalse;
    // Without a database the loop has nothing to visit and the summary ends in the "none" text.
    for (UID uid : db ? db->GetAllUIDs() : std::vector<UID>()) {
      if (!db->GetClass(uid).IsValid()) continue;
      InterfacePtr<IItemAttributes> source(
          static_cast<IItemAttributes*>(db->Instantiate(uid, kItemAttributesIID)));
      // Objects without item attributes are passed over before the costlier opacity and layer
      // tests.
      if (!source) continue;
      // Each object starts opaque: one that gives no opacity of its own never takes the last one's.
      QRReal opacity = kFullOpacity;
      if (transparency) transparency->GetOpacity(UIDRef(db, uid), &opacity);
      InterfacePtr<IPageItem> item(static_cast<IPageItem*>(db->Instantiate(uid, kPageItemIID)));
      // A second way onto the list: the document's own test can mark an object whose opacity is a
      // full 100.
      const bool marked = item && test && test->TestItem(item, 0, 0) != 0;
      // An opacity of 99.5 is listed, while exactly 99.99999999 is not. Written as a negated
      // less-than, the test also treats a NaN opacity as opaque.
      if (!marked && !(opacity < kOpaque)) continue;
      // With hidden content excluded, an object must be shown to be on a visible layer; if the
      // utilities are not available, nothing is listed.
      if (!includeHidden && !(utils && utils->IsItemOnVisibleLayer(db, uid))) continue;
      UID page;
      package::GetItemPageUID(&page, db, uid);
      // Kept when the object has no valid page, so it still appears in the summary as "not
      // available".
      int32 number = kNoPageNumber;
      if (page.IsValid()) {
        QRString name;
        if (pages) pages->GetPageName(page, &name, kAbbreviate, kAbsolute, kNamingStyle, kWithPrefix);
        const QRString pasteboard = Translated(kPasteboardPageName);
        // The pasteboard is recognised by its translated name, so this has to be the same string
        // that the page list uses. It is tested before the name is read as a number.
        if (name == pasteboard) {
          number = kPasteboardNumber;
        } else {
          // Zero stands for "no number": a page named 12 gives 12 and goes into the set, while a
          // name that yields no number gives 0 and is kept as text.
          number = name.GetAsNumber().value_or(0);
          const bool known = std::any_of(names.begin(), names.end(),
                                         [&](const QRString& n) { return n.Compare(true, name) == 0; });
          if (number == 0 && !known) names.push_back(name);
        }
      }
      // Zero is left out because that page has already been recorded by name.
      if (number != 0) numbers.insert(number);
    }
    // Names were gathered in database order; sorting makes the text independent of it.
    std::sort(names.begin(), names.end());
    text->Append(Translated(numbers.empty() && names.empty() ? package::kVuNone : kOnPageKey));
    bool firstNumber = true;
    for (int32 n : numbers) {
      if (!firstNumber) text->Append(std::string_view(", "));
      firstNumber = false;
      if (n == kPasteboardNumber)
        text->Append(Translated(kPasteboardPageName));
      else if (n == kNoPageNumber)
        text->Append(Translated(package::kVuNotAvail));
      else
        text->AppendNumber(int64(n));
    }
    for (const QRString& n : names) {
      text->Append(std::string_view(", "));
      text->Append(n);
    }
    text->SetTranslatable(false);
    return kTrue;
  }

  // The caller deletes the list but not the records, which stay with the inventory. The pointers
  // must therefore not be used once the font records have been cleared.
  FontList* GetFontList() override {
    return FontListOf(GetFontsProblemsOnly() != kFalse, GetIncludeHidden() != kFalse);
  }
  // The index is the record's place in the inventory, before filtering and sorting, so it does not
  // match positions in GetFontList().
  PackageFontRecord* GetFontRecord(uint32 index) override {
    auto d = Data();
    return d ? d->GetFontRecord(index) : nullptr;
  }
  uint32 GetFontRecordCount() override {
    auto d = Data();
    return d ? d->GetFontRecordCount() : 0;
  }
  bool16 GetFontsOK() override {
    auto d = Data();
    return d ? d->GetFontsOK() : kTrue;
  }
  bool16 GetFontsProblemsOnly() override {
    return Prefs() ? Prefs()->GetPreflightFontsProblemsOnly() : kFalse;
  }
  void SetFontsProblemsOnly(bool16 on) override {
    if (auto p = Prefs()) p->SetPreflightFontsProblemsOnly(on);
  }

  // Takes the totals from the inventory when hidden content is included, and otherwise counts the
  // visible records again. On kFalse no output has been written.
  bool16 GetFontCounts(bool16* allOk, uint32* total, uint32* missing, uint32* embedded, uint32* incomplete,
                       uint32* protectedFonts, uint32* flaggedIncomplete) override {
    auto d = Data();
    if (!d || !d->IsPreflighted()) return kFalse;
    // The stored totals cover the whole inventory, so they are right just when nothing is filtered
    // out.
    if (GetIncludeHidden()) {
      package::FontCounts stored;
      stored.total = d->GetTotalFonts(), stored.missing = d->GetMissingFonts();
      stored.embedded = d->GetEmbeddedFonts(), stored.incomplete = d->GetIncompleteFonts();
      stored.protectedFonts = d->GetProtectedFonts(),
      stored.flaggedIncomplete = d->GetFlaggedIncompleteFonts();
      stored.allOk = d->GetFontsOK();
      package::CopyCounts(stored, allOk, total, missing, embedded, incomplete, protectedFonts,
                          flaggedIncomplete);
      return kTrue;
    }
    // Counted over the visible records, without the problems-only filter and without touching the
    // stored option.
    std::unique_ptr<FontList> list(FontListOf(false, false));
    // A null list, from an inventory without font records, is counted as empty, so the outputs are
    // still set.
    const package::FontCounts c = package::CountFonts(list ? *list : FontList());
    package::CopyCounts(c, allOk, total, missing, embedded, incomplete, protectedFonts, flaggedIncomplete);
    return kTrue;
  }

  // Builds descriptors for the inks the hidden-content option admits and sorts them by name. The
  // caller owns the list and a reference to each descriptor; null means no inventory or no inks.
  InkList* GetSortedInkList() override {
    auto d = Data();
    if (!d || !d->IsPreflighted() || d->GetInkCount() == 0) return nullptr;
    auto* list = new InkList;
    list->reserve(size_t(d->GetInkCount()));
    const bool includeHidden = GetIncludeHidden() != kFalse;
    for (int32 i = 0; i < d->GetInkCount(); ++i) {
      IInkDesc* desc = CreateInkDesc(uint32(i));
      // An ink whose descriptor cannot be made is dropped, so the list can be shorter than
      // GetInkCount().
      if (!desc) continue;
      if (!includeHidden && !desc->IsStateOne()) {
        // A rejected descriptor never reaches the list, so its reference has to be given up here.
        desc->Release();
        continue;
      }
      list->push_back(desc);
    }
    // Names are fetched once and indices are sorted in place of descriptors, which spares a
    // GetName call in each comparison. Names Red, Blue, Red give the order 1, 0, 2.
    std::vector<QRString> names(list->size());
    std::vector<size_t> order(list->size());
    for (size_t i = 0; i < list->size(); ++i) (*list)[i]->GetName(&names[i]), order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
    InkList sorted;
    // Only pointers change place; each descriptor keeps the one reference it had, so nothing is
    // added or released.
    for (size_t i : order) sorted.push_back((*list)[i]);
    *list = std::move(sorted);
    return list;
  }
  IInkDesc* CreateInkDesc(uint32 index) override {
    auto d = Data();
    if (!d || !d->IsPreflighted()) return nullptr;
    const UIDRef ink = d->GetInkRef(int32(index));
    // An inventory entry that no longer names an object in a database gives no descriptor.
    if (!ink.GetDataBase() || !ink.GetUID().IsValid()) return nullptr;
    InterfacePtr<IInkDesc> desc(static_cast<IInkDesc*>(CreateObject(kInkDescBoss, kInkDescIID)));
    if (!desc || !desc->Init(ink, fDocument, d->GetInkState(int32(index)), kFalse)) return nullptr;
    return desc.forget();
  }
  int32 GetInkCount() override {
    auto d = Data();
    return d ? d->GetInkCount() : 0;
  }
  bool16 GetInksOK() override {
    auto d = Data();
    return d ? d->GetColourOK() : kTrue;
  }
  // Mixes two sources: the OK flag, duplicate spots and colour state describe the whole inventory,
  // while the process and spot counts follow the hidden-content option. With hidden inks left out,
  // the figures need not add up to the inventory's ink count.
  bool16 GetInkCounts(bool16* inksOk, uint32* processInks, uint32* spotInks, uint32* duplicateSpots,
                      uint32* colourState) override {
    auto d = Data();
    if (!d || !d->IsPreflighted()) return kFalse;
    if (duplicateSpots) *duplicateSpots = d->GetDuplicateSpots();
    if (inksOk) *inksOk = d->GetColourOK();
    // Null when there are no inks, which is why an empty list stands in for it below and FreeList
    // accepts null.
    InkList* list = GetSortedInkList();
    package::CountInkKinds(list ? *list : InkList(), processInks, spotInks);
    FreeList(list);
    if (colourState) *colourState = package::CountsColourState(d->GetColourState());
    return kTrue;
  }
  // Unlike the link and ink factories this does not consult the inventory: the descriptor's Init
  // alone decides whether the index is valid, so it does not depend on a preflight.
  IICCProfileDesc* CreateProfileDesc(uint32 index) override {
    InterfacePtr<IICCProfileDesc> desc(
        static_cast<IICCProfileDesc*>(CreateObject(kICCProfileDescBoss, kICCProfileDescIID)));
    if (!desc || !desc->Init(index, fDocument)) return nullptr;
    return desc.forget();
  }
  // Each of the three parts answers kTrue without inventory data, so check IsPreflighted() before
  // relying on this.
  bool16 IsAllClean() override { return GetLinksOK() && GetFontsOK() && GetInksOK() ? kTrue : kFalse; }

  // A null record reads as a missing font, whereas GetRecordEmbeddable answers kTrue for one. The
  // getters that write to a string or reference leave it untouched.
  uint32 GetRecordStatus(PackageFontRecord* r) override { return r ? r->GetStatus() : package::kFontMissing; }
  bool16 GetRecordEmbeddable(PackageFontRecord* r) override { return r ? r->IsEmbeddable() : kTrue; }
  void GetRecordStyleName(PackageFontRecord* r, QRString* out) override {
    if (r && out) *out = r->GetStyleName();
  }
  void GetRecordName(PackageFontRecord* r, QRString* out) override {
    if (r && out) *out = r->GetName();
  }
  uint32 GetRecordScriptValue(PackageFontRecord* r) override {
    return r ? r->GetScriptValue() : package::kNoScriptValue;
  }
  void GetRecordFullName(PackageFontRecord* r, QRString* out) override {
    if (r && out) *out = r->GetFullName();
  }
  void GetRecordFontRef(PackageFontRecord* r, UIDRef* out) override {
    if (r && out) *out = r->GetFamilyRef();
  }
  // The array comes from new[] and belongs to the caller, who frees it with delete[]. Either
  // output may be null, so passing no array asks for the count alone.
  void GetRecordPackageFiles(PackageFontRecord* r, QLFile** files, int32* count) override {
    // Cleared before the early returns, so a null record or one without files yields null and 0.
    if (files) *files = nullptr;
    if (count) *count = 0;
    if (!r) return;
    const std::vector<QLFile> list = r->GetPackageFiles();
    if (list.empty()) return;
    if (files) {
      *files = new QLFile[list.size()];
      std::copy(list.begin(), list.end(), *files);
    }
    if (count) *count = int32(list.size());
  }
  void GetRecordFirstUseDocName(PackageFontRecord* r, QRString* out) override {
    if (r && out) *out = r->GetFirstUseDocName();
  }
  UID GetRecordFirstUsePage(PackageFontRecord* r) override { return r ? r->GetFirstUsePage() : kInvalidUID; }
  UID GetRecordFirstUseItem(PackageFontRecord* r) override { return r ? r->GetFirstUseItem() : kInvalidUID; }
  // Joins family and style with a space, so family "Sample" and style "Bold" give "Sample Bold".
  // If the family object cannot be reached, the record's own name takes its place.
  void GetRecordFamilyName(PackageFontRecord* r, QRString* out) override {
    if (!r || !out) return;
    InterfacePtr<IFontFamily> family(
        static_cast<IFontFamily*>(r->GetFamilyRef().Instantiate(kFontFamilyIID)));
    *out = family ? family->GetFamilyName() : r->GetName();
    if (!r->GetStyleName().IsEmpty()) {
      out->Append(std::string_view(" "));
      out->Append(r->GetStyleName());
    }
    out->SetTranslatable(false);
  }
  uint32 GetRecordFontType(PackageFontRecord* r) override {
    return r ? r->GetType() : package::kFontTypeUnknown;
  }

 private:
  // Looked up again each time and possibly null, so callers test the result before using it.
  InterfacePtr<PreflightData> Data() const { return package::InventoryOf(fDocument); }
  // Null when there is no session or workspace; callers then use their own defaults, and setters
  // do nothing.
  InterfacePtr<IVeluPrefs> Prefs() const {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
    return InterfacePtr<IVeluPrefs>(ws.get(), kVeluPrefsIID);
  }

  // The records the filters admit, sorted: the fonts that need no permission test first, then by
  // name; records equal under that order keep the walk's order.
  FontList* FontListOf(bool problemsOnly, bool includeHidden) const {
    auto d = Data();
    if (!d || !d->IsPreflighted() || d->GetFontRecordCount() == 0) return nullptr;
    auto* list = new FontList;
    list->reserve(d->GetFontRecordCount());
    for (uint32 i = 0; i < d->GetFontRecordCount(); ++i) {
      PackageFontRecord* r = d->GetFontRecord(i);
      // Missing and incomplete are the two statuses that count as problems here; a record with
      // another status is filtered out.
      if (problemsOnly && r->GetStatus() != package::kFontMissing &&
          r->GetStatus() != package::kFontIncomplete)
        continue;
      // Visibility is judged by the first use stored in the record. A record without a valid
      // first-use item cannot be shown to be visible and is left out as well.
      if (!includeHidden && !(r->GetFirstUseItem().IsValid() && r->IsFirstUseVisible())) continue;
      list->push_back(r);
    }
    package::SortByFontOrder(list);
    return list;
  }

  // The links the filters admit, in page order, then sorted by name and complete name (stably, so
  // links of equal names keep page order).
  LinkList* LinkListOf(bool problemsOnly, bool includeHidden) {
    auto d = Data();
    if (!d || !d->IsPreflighted() || d->GetLinkCount() == 0) return nullptr;
    InterfacePtr<IDocItemList> pages(fDocument, kDocItemListIID);
    // Without a page list no page can be located, so the links are simply appended in inventory
    // order.
    const UIDList all = pages ? pages->GetPages() : UIDList();
    std::vector<std::pair<int32, ILinkDesc*>> placed;  // page index (-1 unknown) and descriptor
    placed.reserve(size_t(d->GetLinkCount()));
    for (int32 i = 0; i < d->GetLinkCount(); ++i) {
      ILinkDesc* desc = CreateLinkDesc(uint32(i));
      if (!desc) continue;
      bool keep = (!problemsOnly || desc->IsProblem()) && (includeHidden || desc->IsVisible());
      // A link must be placed in this document; one that is not can still enter through its
      // owner's class, but just when hidden content is included.
      keep = keep && (desc->IsPlacedInDocument(fDocument) || (desc->HasOwnerOfClass() && includeHidden));
      if (!keep) {
        desc->Release();
        continue;
      }
      UID page;
      desc->GetPageUID(&page);
      const int32 index = page.IsValid() ? all.Location(page) : -1;
      // Before the first link of a later (or unknown) page; a link of an unknown page goes last.
      auto at = index < 0 ? placed.end() : std::find_if(placed.begin(), placed.end(), [&](const auto& e) {
        // The strict comparison keeps links of one page in inventory order. With pages 0, 2 and -1
        // already placed, a link of page 1 goes before the 2, and another of page 2 goes between
        // the 2 and the -1.
        return e.first < 0 || e.first > index;
      });
      placed.insert(at, {index, desc});
    }
    auto* list = new LinkList;
    list->reserve(placed.size());
    // The references pass from the temporary pairs to the list, so none is released here.
    for (const auto& entry : placed) list->push_back(entry.second);
    package::SortByLinkOrder(list);
    return list;
  }

  // A plain pointer that holds no reference: the document has to outlive this object. It is null
  // until Init.
  IDocument* fDocument = nullptr;
};

// Ties the class to its implementation ID when the program loads; the class is otherwise not
// referred to in this unnamed namespace.
const preflight::FactoryRecord<VeluPreflight> gVeluPreflightRecord{kVeluPreflightImpl};

}  // namespace
